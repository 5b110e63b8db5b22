#pragma once
// The pooled particle effects of one game: footstep dust, slides, jumps and
// the like, played by characters and objects on their nodes and bones. Each
// effect agent, once made from the system object of its name, stays in the
// pool, paused while unused, and serves the next request for the same effect;
// a record not asked for again within three times its emission range is
// freed by itself.
#include <cstdint>

#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/agents/ParticlesAgent_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

class BoneNode_K;
class Skel_K;
struct Quat;

// One pooled effect agent and who asked for it. A record is free when node,
// skeleton, bone, random bone and message are all clear.
struct ParticlesBuffer_K {
  Node_K* node = nullptr;
  Skel_K* skel = nullptr;
  BoneNode_K* bone = nullptr;
  // Asked for a random bone: the effect hops among the limbs every frame.
  bool randomBone = false;
  ParticlesAgent_KHdl agent;
  int32_t message = 0;
  float timer = 0.0f;

  bool IsFree() const { return !node && !skel && !bone && !randomBone && message == 0; }
};

// Who asks for an effect: the words of a registration message, the effect's
// name in its name word.
struct ParticlesRequest_G {
  Node_K* node = nullptr;
  Skel_K* skel = nullptr;
  BoneNode_K* bone = nullptr;
  bool randomBone = false;
  int32_t message = 0;
  Name_K name;

  static ParticlesRequest_G From(const RegMessage_K& m, bool randomBone = false) {
    return ParticlesRequest_G{m.node, m.skel, m.bone, randomBone, m.message.id, m.message.name};
  }
};

// One entry of the effects preloaded for every game; the words after the
// name belong to whoever reads them elsewhere.
struct GameParticlesEffect_G {
  const char* name;
  uint32_t unused[7];
};
// Ended by an entry without name.
extern const GameParticlesEffect_G effects[];

class GameParticleMgr_G : public ObjectGame_K {
 public:
  // Agents made of each preloaded effect.
  static constexpr long kPreloadCopies = 3;
  // A record is freed after this many times its emission range without a request.
  static constexpr float kFreeAfterRanges = 3.0f;
  // The limbs a random-bone effect hops among, as the animation manager's node ids.
  static const long RandNodes[15];

  static BaseObject_K* NewObject();
  ~GameParticleMgr_G() override;

  void SetGame(const Game_KHdl& game) override;
  void Reset() override;
  void Update(float dt) override;

  // The new record's index, or -1 when the effect cannot be made.
  long AddParticlesAgent(const Name_K& name);
  ParticlesAgent_KHdl FindParticlesAgent(const ParticlesRequest_G& request);
  ParticlesAgent_KHdl FindParticlesAgent(const RegMessage_K& m) { return FindParticlesAgent(ParticlesRequest_G::From(m)); }
  ParticlesAgent_KHdl GetParticlesAgent(const ParticlesRequest_G& request);
  ParticlesAgent_KHdl GetParticlesAgent(const RegMessage_K& m) { return GetParticlesAgent(ParticlesRequest_G::From(m)); }

  bool PlayParticle(const Name_K& effect, Node_K* node, bool restart, const Vec3f* position = nullptr,
                    long boneIndex = -1, Skel_K* skel = nullptr);
  bool PlayParticleOriented(const Name_K& effect, Node_K* node, bool restart, const Vec3f* position = nullptr,
                            const Quat* rotation = nullptr);
  // Kill clears the particles already emitted; Stop lets them die out.
  void KillParticle(const Name_K& effect, Node_K* node, Skel_K* skel, long boneIndex);
  void StopParticle(const Name_K& effect, Node_K* node, Skel_K* skel, long boneIndex);
  void KillParticleOnNode(Node_K* node);
  void FreeParticle(long index, bool reset);
  void KillParticlesAgent(const ParticlesRequest_G& request);
  void KillParticlesAgent(const RegMessage_K& m) { KillParticlesAgent(ParticlesRequest_G::From(m)); }
  void FreeParticlesAgent(const ParticlesRequest_G& request);
  void FreeParticlesAgent(const RegMessage_K& m) { FreeParticlesAgent(ParticlesRequest_G::From(m)); }
  void FreeParticlesFrom(const RegMessage_K& m);

  long GetRecordCount() const { return records_.GetSize(); }
  const ParticlesBuffer_K& GetRecord(long i) const { return records_[i]; }
  long GetFailedCount() const { return failed_.GetSize(); }

 private:
  static bool Plays(const ParticlesBuffer_K& r, const Name_K& name);
  static bool SameAsker(const ParticlesBuffer_K& r, const ParticlesRequest_G& q);
  // The record now serves the request, its timer restarted.
  static void Take(ParticlesBuffer_K& r, const ParticlesRequest_G& q);
  // Shared start of both play forms: the running record, or null.
  ParticlesAgent_K* Running(const Name_K& effect, Node_K* node);
  ParticlesAgent_K* Start(const Name_K& effect, Node_K* node);
  void FreeMatching(const ParticlesRequest_G& request, bool reset);
  ParticlesRequest_G ByName(const Name_K& effect, Node_K* node, Skel_K* skel, long boneIndex) const;
  void FreeAll();

  DynArray_K<ParticlesBuffer_K, 8> records_;
  DynArray_K<Name_K, 32> failed_;
};
