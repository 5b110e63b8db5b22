#pragma once
// The trigger volume that the checkpoint, event, save, end-mission and
// mission volumes are built on. Its reaction is DelayedEntering, never
// Entering: an agent entering gets it at once, but a volume marked
// "INACTIVEWHILEJUMPING" holds it back for a player, who is recorded as
// pending until its companion (VolumeDelayedStartMove_G) sees him landed and
// in a state that may be interrupted.
#include <cstdint>

#include "engine/agents/VolumeAgent_K.h"
#include "engine/core/Manipulator_K.h"

class VolumeDelayedStartMove_G;

class VolumeDelayedStart_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)

 public:
  static constexpr long kMaxPlayers = 4;
  // The kind bit of a player agent.
  static constexpr uint32_t kKindPlayer = 0x8;

  static BaseObject_K* NewObject();
  static void InitClass();

  ~VolumeDelayedStart_G() override;
  // Clears the settings and makes the companion, linked back to the volume.
  void Init() override;
  bool MarkHandles() override;
  void Reset() override;
  // Reads "INACTIVEWHILEJUMPING" from the node's keyword lines.
  void RegisterWithGame(Game_KHdl& game) override;

  void Entering(const Agent_KHdl& agent) override;
  // The engine reports an agent inside when it is placed there: that counts
  // as entering. Subclasses that must react once override it.
  void Inside(const Agent_KHdl& agent) override { Entering(agent); }
  void Exiting(const Agent_KHdl& agent) override;

  // The volume's reaction; nothing here.
  virtual void DelayedEntering(const Agent_KHdl&) {}

  VolumeDelayedStartMove_G* GetDelayedStartMove() const;

  // One byte per player index: entered, and waiting for the reaction.
  uint8_t Pending[kMaxPlayers] = {0, 0, 0, 0};
  Manipulator_KHdl DelayedStartMove;
  uint8_t InactiveWhileJumping = 0;
};
