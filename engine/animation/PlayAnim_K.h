#pragma once
// The animation player of one node's skeleton. Three slots play at once:
// slot 0 the base animation, slots 1 and 2 overlays whose tracks overwrite
// the bones they drive. A new animation may start with a short transition
// from the current pose; loops, play-once requests and repeat sections marked
// by messages shape a slot's time. Each update poses the bones, raises the
// messages of the stretch played into the animation manager's current array,
// runs the built-in actions of some ids (bone flags, material colour, sounds)
// and sends every message to the node's agent. It owns the dynamic bones of
// its skeleton and may be driven by a sequence queue.
#include <cstdint>

#include "engine/animation/Animation_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/Node_K.h"

class DynamicAnim2_K;
class SequenceAnim_K;

class Skel_KHdl : public BaseObject_KHdl {
 public:
  Skel_KHdl() = default;
  Skel_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Skel_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class SequenceAnim_KHdl : public BaseObject_KHdl {
 public:
  SequenceAnim_KHdl() = default;
  SequenceAnim_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  SequenceAnim_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

// A play request; the sequence queues keep whole copies of it.
struct SeqAnim_K {
  Animation_KHdl animation;
  int32_t endMessage = 0;  // sent to the queue's agent when the animation ends; 0 for none
  float endParam = 0.0f;
  float blendTime = 0.1f;  // seconds, times the animation's blend factor
  float blendSpeed = 1.0f;
  float startTime = 0.0f;
  uint8_t blend = 1;  // start with a transition from the current pose
  uint8_t playOnce = 0;
  float speed = 1.0f;
};

// One slot of the player.
struct MixAnim_K {
  enum : uint16_t {
    STARTED = 0x001,
    IN_REPEAT = 0x002,
    REPEAT_LOADED = 0x004,
    IN_BLEND = 0x008,
    TIME_DRIVEN = 0x010,
    RESET_STATE = 0x020,
    PLAY_ONCE = 0x040,
    OVERLAY = 0x080,
    EVAL_FULL_ONCE = 0x100,
  };
  using NodeCursors = DynArray_K<AnimationNodeKeyId_K, 4, 0, 0, 4>;
  using MtlCursors = DynArray_K<AnimationMaterialKeyId_K, 4, 0, 0, 4>;
  using MeshCursors = DynArray_K<AnimationMeshKeyId_K, 4, 0, 0, 4>;
  using MorphCursors = DynArray_K<AnimationMorphKeyId_K, 4, 0, 0, 4>;

  Animation_KHdl animation;
  float time = 0.0f;
  float speed = 1.0f;
  float repeatStart = 0.0f;
  float blendDuration = 0.1f;
  float blendTime = 0.0f;
  float blendSpeed = 1.0f;
  uint16_t repeatCount = 0;
  uint16_t flags = RESET_STATE;
  float blendEnd = 0.0f;
  Animation_K::NodeTracks blendTracks;
  AnimationNodeData_K blendKeys;
  NodeCursors nodeCursors;
  MtlCursors mtlCursors;
  MeshCursors meshCursors;
  MorphCursors morphCursors;

  // Every search hint back to 1.
  void ResetCursors();
};

class PlayAnim_K : public Manipulator_K {
 public:
  static constexpr long kNbSlots = 3;
  // Records of the repeat-section scan, shared by all players.
  static constexpr long kRepeatScan = 64;
  // Message ids with a meaning of their own here.
  enum : int32_t {
    MSG_BONE_FLAG_ON = 5,
    MSG_BONE_FLAG_OFF = 6,
    MSG_REPEAT_START = 12,
    MSG_REPEAT_END = 13,
    MSG_DYNAMIC_OFF = 14,
    MSG_DYNAMIC_ON = 15,
    MSG_MATERIAL_COLOR = 16,
    MSG_PLAY_SOUND = 33,
    MSG_STOP_SOUND = 34,
  };
  // The node id whose message track holds the repeat sections.
  static constexpr long kRepeatNode = 25;
  // Added to a record's index in the parameter of a message raised by an
  // animation cut short.
  static constexpr long kCutShortParam = 512;

  static BaseObject_K* NewObject();
  PlayAnim_K();
  ~PlayAnim_K() override;

  void Init() override;
  bool MarkHandles() override;
  void Reset() override;
  void ActionOnActivate() override;
  void ActionOnDeactivate() override;
  void Update(float dt) override;

  virtual void SetSequenceManager(const SequenceAnim_KHdl& manager) { sequence_ = manager; }
  virtual bool AddConicForce(const Vec3f& origin, const Vec3f& direction, float power, float innerCos,
                             float outerCos, float nearDist, float farDist);
  // The sphere, the power and a value that has no effect; false when no
  // force was taken.
  virtual bool AddSphericForce(const Sphere_K& sphere, float power, float unused);
  bool SetVColGroundNormal(const Vec3f& normal);

  // Binds the player to the node; whether a skeleton was found.
  bool SetNode(const Node_KHdl& node);
  void SetAnim(const Animation_KHdl& animation, long slot, bool blend, float start);
  void SetAnim(const SeqAnim_K& request, long slot);
  // The player adds each frame's time up and animates only once the sum
  // reaches the interval (0: every frame); far creatures animate less often.
  void SetMinUpdateInterval(float seconds) { period_ = seconds; }
  float GetMinUpdateInterval() const { return period_; }
  // The transition's elapsed time while the slot is in one, else its time.
  float GetCurTime(long slot) const;
  // Drives every slot's time from outside; repeat sections are then left alone.
  void SetCurTime(float t);
  bool GetLocalMatFromMessage(const RegMessage_K&, Mat4x4&) const { return true; }

  const MixAnim_K& GetSlot(long slot) const { return slots_[slot]; }
  // A cut-scene player rewinds the slots of the players it steps itself.
  MixAnim_K& GetSlot(long slot) { return slots_[slot]; }
  const Skel_KHdl& GetSkel() const { return skel_; }
  const Node_KHdl& GetNode() const { return node_; }
  const BaseObject_KHdl& GetDynamicAnim() const { return dynamic_; }
  const SequenceAnim_KHdl& GetSequenceManager() const { return sequence_; }
  DynArray_K<AnimationNodeModifier_K, 1, 0, 0, 4>& GetModifiers() { return modifiers_; }

 private:
  static bool ValidSlot(long slot) { return slot >= 0 && slot < kNbSlots; }
  DynamicAnim2_K* Dynamic() const;
  const BindPoseList_K* BindPose(const Skel_K* skel) const;
  void EndPlayAnim(long slot);
  void UpdateSlot(long slot, float step);
  void ProcessRange(long slot, float from, float duration);
  void Evaluate(long slot, float from, float to, float duration);
  // Completes the record, runs its id's action and sends it to the node's
  // agent; `cutShort` runs the reduced actions of an animation cut short.
  void Dispatch(RegMessage_K& record, long index, BoneNode_K* bone, bool cutShort);
  void PoseChanged(Skel_K* skel);

  float accumulator_ = 0.0f;
  float period_ = 0.0f;
  MixAnim_K slots_[kNbSlots];
  Skel_KHdl skel_;
  Node_KHdl node_;
  BaseObject_KHdl dynamic_;
  Animation_K::Modifiers modifiers_;
  SequenceAnim_KHdl sequence_;
};

class PlayAnim_KHdl : public BaseObject_KHdl {
 public:
  PlayAnim_KHdl() = default;
  PlayAnim_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  PlayAnim_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
