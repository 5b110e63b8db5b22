#pragma once
// The animation player of an agent's skeleton. This least form holds what
// the agents and movers ask of it: the node and skeleton it is bound to, the
// animation asked on each of its three slots, and the spherical force a
// mover's push puts on the skeleton's dynamic bones. Stand-in: the animation
// player fills in the playing itself (transitions, evaluation, messages);
// until then an animation asked is only kept.
#include <cstdint>

#include "engine/animation/Animation_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/scene/Node_K.h"

class RegMessage_K;

// A play request: what a player starts on a slot, and what a sequence queue
// keeps of each animation it chains.
struct SeqAnim_K {
  Animation_KHdl anim;
  int32_t msgId = 0;
  float msgParam = 0.0f;
  float blendTime = 0.1f;
  float blendSpeed = 1.0f;
  float startTime = 0.0f;
  uint8_t blend = 1;
  uint8_t playOnce = 0;
  float speed = 1.0f;
};

class PlayAnim_K : public Manipulator_K {
 public:
  static constexpr long kSlots = 3;
  static BaseObject_K* NewObject();

  void Init() override;
  void Reset() override;
  void Update(float) override {}
  bool MarkHandles() override;

  // Binds the player to the node's skeleton; false when none is found.
  bool SetNode(const Node_KHdl& node);
  void SetAnim(const Animation_KHdl& anim, long slot, bool blend, float start);
  void SetAnim(const SeqAnim_K& request, long slot);
  virtual void SetSequenceManager(const BaseObject_KHdl& sequence) { sequence_ = sequence; }
  // The sphere, the power and a value that has no effect; false when no
  // force was taken.
  virtual bool AddSphericForce(const Sphere_K& sphere, float power, float unused);
  bool GetLocalMatFromMessage(const RegMessage_K&, Mat4x4&) { return true; }

  const Node_KHdl& GetNode() const { return node_; }
  const BaseObject_KHdl& GetSkel() const { return skel_; }
  const BaseObject_KHdl& GetSequenceManager() const { return sequence_; }
  // The animation the slot was last asked to play (null when idle).
  const Animation_KHdl& GetAnim(long slot) const;

 private:
  Animation_KHdl slots_[kSlots];
  BaseObject_KHdl skel_;
  Node_KHdl node_;
  BaseObject_KHdl sequence_;
};

class PlayAnim_KHdl : public BaseObject_KHdl {
 public:
  PlayAnim_KHdl() = default;
  PlayAnim_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  PlayAnim_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
