#pragma once
// An agent that plays the animations of its class on its node's skeleton.
// When it takes an animated node it makes an animation player for the
// skeleton and, when its class asks, a sequence player that queues the
// requests; behaviours then choose animations by their number within the
// agent's animation class. It also names the message it sends to an agent
// whose skeleton touches its own.
#include <cstdint>

#include "engine/agents/AnimatedMsgAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/animation/SequenceAnim_K.h"
#include "engine/core/Math3D_K.h"

class AnimatedAgent_K : public AnimatedMsgAgent_K {
  ABC_AGENT_CLASS(AnimatedMsgAgent_K)

 public:
  // Class flags of the animated agents.
  enum : uint32_t {
    AF_PLAYS_ANIMATIONS = 0x80,
    AF_MIX_SEQUENCE = 0x100,
    AF_SEQUENCE = 0x200,
    AF_SKEL_COLLISION = 0x400,
    AF_KEEP_PLAYER_ON_SUSPEND = 0x20000,
    AF_NO_PLAYER_ON_RESTORE = 0x40000,
  };
  // Set on a node whose object can be animated.
  static constexpr uint32_t kAnimatedNode = 0x4000;
  // What a skeleton contact sends when the agent names no message.
  static constexpr int kDefaultCollisionAction = 29;

  static BaseObject_K* NewObject();
  static void InitClass();

  AnimatedAgent_K();
  ~AnimatedAgent_K() override;

  void Init() override;
  bool MarkHandles() override;
  void Suspend() override;
  void Restore() override;
  void Reset() override;
  void UseNode(Node_KHdl& node) override;
  void RegisterWithGame(Game_KHdl& game) override;
  void UnRegisterFromGame(Game_KHdl& game) override;
  bool GetCollisionMessageAction(int& id) override;
  void SetCollisionMessageAction(int id) override { collisionAction_ = id; }
  const PlayAnim_KHdl& GetPlayAnim() const override { return playAnim_; }
  virtual void Drop() {}

  Animation_KHdl GetAnimation(long index) const;
  void SetAnim(long index, long slot);
  void SetAnimNoSmooth(long index, long slot);
  long SetAnimAndMsg(long index, long msgId, long slot, float param);
  long SetAnimHdlAndMsg(const Animation_KHdl& anim, long msgId, long slot, float param);
  void AddAnim(long index, long slot);
  long AddAnimAndMsg(long index, long msgId, long slot, float param);
  long SetNextAnim(long index, long slot);
  long SetSeq(const SeqAnim_K& request, long slot);
  void ClearAnim(long slot, bool flag);
  void ClearAllAnims(bool flag);
  void SetMaterialDefColor(const Vec3f& color, long index);

  const SequenceAnim_KHdl& GetSequence() const { return sequence_; }
  long GetAnimClass() const { return animClass_; }
  void SetAnimClass(long row) { animClass_ = row; }

 private:
  // The request this agent builds for an animation of its class.
  static SeqAnim_K Request(const Animation_KHdl& anim, long msgId, float param, bool blend);
  void PlayDefault();
  void Play(long index, long slot, bool blend);

  SequenceAnim_KHdl sequence_;
  PlayAnim_KHdl playAnim_;
  long animClass_ = -1;
  int collisionAction_ = 0;
};

using AnimatedAgent_KHdl = AgentHdl_K<AnimatedAgent_K>;
