#pragma once
// The agent of a node that carries a particle effect. It owns the effect's
// player, declares it to the game, and gives the game, the animation notes
// and the cut-scenes a small interface: pause, resume and replay the effect,
// place it, or make it follow another node or a bone of a skeleton (the
// player asks it to follow before each frame's emission).
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/Name_K.h"
#include "engine/render/PlayParticles_K.h"

class Skel_K;

class ParticlesAgent_K : public Agent_K, public ParticlesFollower_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  enum : uint32_t {
    PAF_MAKES_PLAYER = 0x1000,
    PAF_KEEP_PLAYER_ON_SUSPEND = 0x20000,
    PAF_NO_PLAYER_ON_RESTORE = 0x40000,
    PAF_NEVER_SUSPENDED = 0x2000000,
  };

  static BaseObject_K* NewObject();
  static void InitClass();

  ParticlesAgent_K();
  ~ParticlesAgent_K() override;

  void Init() override;
  bool MarkHandles() override;
  void Suspend() override;
  void Restore() override;
  // The player's reset leaves it inactive until Resume, Replay or Restore.
  void Reset() override;
  void UseNode(Node_KHdl& node) override;
  void RegisterWithGame(Game_KHdl& game) override;
  void UnRegisterFromGame(Game_KHdl& game) override;
  // Places the node on the followed node, or on its bone.
  void DoFollow() override;

  virtual void Replay();
  virtual void Pause();
  virtual void Resume();
  bool IsPaused() const;
  float GetEmitRange(long emitter) const;
  // The name of the particle object on the node (an empty name without one).
  const Name_K& GetParticlesName() const;
  // Follows the node, or its skeleton's bone when the index names one; a
  // null node stops following.
  void Follow(Node_K* node, Skel_K* skel, long bone);
  void SetPos(const Vec3f& position);
  void SetPosAndRot(const Vec3f& position, const Quat& rotation);

  PlayParticles_K* GetPlayer() const { return player_.GetPtr(); }
  const Node_KHdl& GetFollowNode() const { return FollowNode; }
  const Skel_KHdl& GetFollowSkel() const { return FollowSkel; }
  long GetFollowBone() const { return FollowBone; }

 private:
  AgentHdl_K<PlayParticles_K> player_;
  Node_KHdl FollowNode;
  Skel_KHdl FollowSkel;
  long FollowBone = 0;
};
