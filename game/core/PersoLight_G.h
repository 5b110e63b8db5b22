#pragma once
// The character lights. The main player and the characters of a playing
// cut-scene (ten at most a frame) each get a pair of omni lights that follow
// them: a coloured back light behind the character as seen from the camera
// and a black light straight above it; each light carries its slot's bit and
// the character's object the other slots' bits, so that a character is lit by
// its own pair only. Characters and the level objects tagged "VOLUMELIGHT"
// also take the light of the smallest light volume around them.
#include <cstdint>

#include "engine/agents/AgentSeams_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class Lod_K;
class Omni_K;

// Switches every character light off while set ("NoBackOmniInRtc").
extern uint8_t b_NoBackOmniInRtc;

enum OMNI_TYPE : long { OMNI_BACK = 0, OMNI_TOP = 1 };

struct PersoOmni {
  uint32_t unused = 0;
  BaseObject_KHdl omni;
  Node_KHdl node;
  // The world root it was hung under: a game may go (and its world with it)
  // without telling the lights, and the node must not then be taken out of a
  // tree that is gone.
  Node_KHdl parent;
};

// A level object lit by its light volume, and where it stood when it was.
struct LodLights {
  Lod_K* lod = nullptr;
  Node_K* node = nullptr;
  Vec3f position{0, 0, 0};
};

class PersoLight_G : public Manipulator_K {
 public:
  static constexpr long kNbSlots = 10;
  // Omni flag bits.
  static constexpr uint32_t kLit = 0x100000;
  static constexpr uint32_t kSlotBit = 0x200;  // shifted left by the slot
  static constexpr uint32_t kAllSlots = 0x7FE00;
  static constexpr uint32_t kTopLight = 0x400000;
  // The character's object bit cleared with its slot's.
  static constexpr uint32_t kCharacterBit = 0x80000;

  static BaseObject_K* NewObject();
  ~PersoLight_G() override;
  void Init() override;
  void Reset() override {}
  bool MarkHandles() override;
  void Update(float dt) override;

  void CreateOmni(const Game_KHdl& game, PersoOmni& out, OMNI_TYPE type, long slot);
  // Lights the game's characters from now on; a game lit before is let go
  // first.
  void GameActivated(const Game_KHdl& game);
  void GameRemoved();
  void UseOmni(const Vec3f& from, const Vec3f& position, Node_KHdl node, long slot);
  void CheckLightForLod(LodLights* entry, bool force);
  // Hands in "NoBackOmniInRtc", which toggles b_NoBackOmniInRtc.
  static void RegisterCommands();

  const PersoOmni& GetOmni(long slot, OMNI_TYPE type) const { return slots_[slot][type]; }
  Omni_K* GetOmniPtr(long slot, OMNI_TYPE type) const;
  long GetNbVolumeLit() const { return volumeLit_.GetSize(); }
  const LodLights& GetVolumeLit(long i) const { return volumeLit_[i]; }
  const Game_KHdl& GetGame() const { return game_; }

 private:
  PersoOmni slots_[kNbSlots][2];
  DynArray_K<LodLights, 2, 1, 1, 4> volumeLit_;
  Game_KHdl game_;
};
