#pragma once
// One skeletal animation as a resource: the timeline of a character's bones,
// materials, mesh pieces and morph weights, with the messages it raises.
// The keys of each kind lie in one data record; each track is a small record
// naming its target and its ranges of keys. Once loaded, its tracks are bound
// to the animation manager's ids, so that a track drives the bone of its name
// in any skeleton. It poses a skeleton at a time, builds the two-key
// transition from a skeleton's current pose to its own pose, and answers the
// player's message queries.
#include <cstdint>

#include "engine/animation/AnimationMaterial_K.h"
#include "engine/animation/AnimationMesh_K.h"
#include "engine/animation/AnimationMorph_K.h"
#include "engine/animation/AnimationNode_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"

class Animation_K;

class Animation_KHdl : public BaseObject_KHdl {
 public:
  Animation_KHdl() = default;
  Animation_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Animation_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Animation_K : public ResourceObject_K {
 public:
  enum : uint16_t {
    AF_LOOP = 1,           // the animation loops
    AF_NO_TRANSITION = 2,  // it never starts with a transition
  };
  // Stored sizes of the track records.
  static constexpr unsigned long kNodeRecord = 28;
  static constexpr unsigned long kMtlRecord = 28;
  static constexpr unsigned long kMeshRecord = 12;

  using NodeTracks = DynArray_K<AnimationConcatNode_K, 32, 0, 0, 4>;
  using MtlTracks = DynArray_K<AnimationConcatMtl_K, 32, 0, 0, 4>;
  using MeshTracks = DynArray_K<AnimationConcat_K, 32, 0, 0, 4>;
  using Modifiers = DynArray_K<AnimationNodeModifier_K, 1, 0, 0, 4>;

  static BaseObject_K* NewObject();
  Animation_K();
  ~Animation_K() override;

  // The stream: duration, blend factor, flags, the four data records, then
  // the four track arrays. A record whose counts or ranges do not hold
  // together is reported and the animation is left empty.
  void Load(void** cursor) override;
  // Resolves the links, then the message track's resources among all loaded.
  void EndLoad() override;
  // Binds every track to the animation manager's id of its name.
  void AfterEndLoad() override;
  // Resolves the message track's resources among the animation's own links.
  void EndLoadLinks() override;
  // Frees every track and key; the animation stays usable and empty.
  void Clean() override;
  bool MarkHandles() override;

  float GetDuration() const { return duration_; }
  float GetBlendFactor() const { return blendFactor_; }
  uint16_t GetFlags() const { return flags_; }
  long GetNbAnimationNode() const { return nodeTracks_.GetSize(); }
  const NodeTracks& GetNodeTracks() const { return nodeTracks_; }
  const MtlTracks& GetMtlTracks() const { return mtlTracks_; }
  const MeshTracks& GetMeshTracks() const { return meshTracks_; }
  const MeshTracks& GetMorphTracks() const { return morphTracks_; }
  const AnimationNodeData_K& GetNodeData() const { return nodeData_; }
  const AnimationMeshData_K& GetMeshData() const { return meshData_; }
  const AnimationMtlData_K& GetMtlData() const { return mtlData_; }
  const AnimationMorphData_K& GetMorphData() const { return morphData_; }

  // Poses the skeleton's bones (its bone list by node id) at the times' y
  // with this animation's node tracks; the bind-pose bones of the same ids
  // give the fallbacks. The modifiers are not applied and no message is
  // gathered; the caller updates the world matrices afterwards.
  void GetNodeCct(const Vec3f& times, const BindPoseList_K* original, const BoneArray_K& bones,
                  const Modifiers& modifiers) const;
  // The same with the given tracks and data (a transition's).
  static void GetExtNodeCct(const Vec3f& times, const BindPoseList_K* original, const BoneArray_K& bones,
                            const Modifiers& modifiers, const NodeTracks& tracks, const AnimationNodeData_K& data);
  // A transition over `length` seconds from the bones' current pose to this
  // animation's pose at time `target`: one output track per node track, two
  // keys each of translation, scale and rotation. A track whose bone is
  // missing keeps only its node id.
  void BuildSmooth(float target, float length, const BindPoseList_K* original, const BoneArray_K& bones,
                   const Modifiers& modifiers, NodeTracks& outTracks, AnimationNodeData_K& outData) const;

  // Appends the messages of the node's track over the stretch t0 .. t1 on a
  // timeline of the given length into out, which holds `capacity` records;
  // true when the count is not zero after, false (nothing added) when no
  // track has that node id.
  bool GetMessageFromNode(long nodeId, float t0, float t1, float length, RegMessage_K* out, long& count,
                          long capacity = AnimationManager_K::MAX_REGMSG_ARRAY_SIZE) const;
  // The time of the first message key at or after `time` holding a message
  // of that id, from the node's track on (every track for a negative node
  // id); -1.0 when there is none.
  float GetTimeFromMessage(long messageId, long nodeId, float time) const;

 private:
  bool LoadRecord(void** cursor, const char* me);
  bool CheckRanges(const char* me) const;
  void Drop();

  float duration_ = 0.0f;
  float blendFactor_ = 0.0f;
  uint16_t flags_ = 0;
  NodeTracks nodeTracks_;
  MtlTracks mtlTracks_;
  MeshTracks meshTracks_;
  MeshTracks morphTracks_;
  AnimationNodeData_K nodeData_;
  AnimationMeshData_K meshData_;
  AnimationMtlData_K mtlData_;
  AnimationMorphData_K morphData_;
};
