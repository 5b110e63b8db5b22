#pragma once
// An agent that plays animations on its node's skeleton. When it takes an
// animated node it makes an animation player for the skeleton and, by its
// class flags, a sequence queue (one per slot or one for slot 0) that chains
// its requests; behaviours then choose animations by number within the
// agent's animation class, and animation 0 starts when the agent registers
// with its game.
#include <cstdint>

#include "engine/agents/AnimatedMsgAgent_K.h"
#include "engine/animation/Animation_K.h"
#include "engine/animation/PlayAnim_K.h"

class AnimatedAgent_K : public AnimatedMsgAgent_K {
  ABC_AGENT_CLASS(AnimatedMsgAgent_K)

 public:
  // Class flags of animated agents.
  enum : uint32_t {
    AF_PLAYS_ANIMATIONS = 0x80,
    AF_MIX_SEQUENCE = 0x100,
    AF_SEQUENCE = 0x200,
    AF_SKEL_COLLISION = 0x400,
    AF_KEEP_PLAYER_ON_SUSPEND = 0x20000,
    AF_NO_PLAYER_ON_RESTORE = 0x40000,
  };
  // The node flag of an animated node.
  static constexpr uint32_t kAnimatedNode = 0x4000;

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
  void SetCollisionMessageAction(int id) override { collisionMessageAction_ = id; }
  virtual void Drop() {}

  const PlayAnim_KHdl& GetPlayAnim() const override { return player_; }
  const SequenceAnim_KHdl& GetSequence() const { return sequence_; }
  long GetAnimClass() const { return animClass_; }

  // Animation `index` of the agent's animation class; null when there is
  // none.
  Animation_KHdl GetAnimation(long index) const;
  // Plays animation `index` with a transition: through the sequence queue on
  // that slot, else straight on slot 0 of the player.
  void SetAnim(long index, long slot);

 private:
  void StartDefaultAnim();

  SequenceAnim_KHdl sequence_;
  PlayAnim_KHdl player_;
  long animClass_ = -1;
  int32_t collisionMessageAction_ = 0;
};
