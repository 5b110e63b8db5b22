#pragma once
// A real-time cut-scene as one resource: the scene nodes that take part
// (nodes of the level found by name, and nodes the cut-scene brings and
// clones), a track per animated node, the animated cameras and omni lights,
// the characters with the skeletal animation each plays, the animations and
// sounds its script refers to, a global message track that drives its events
// (camera cuts, sounds, bars, loop sections, messages to the game) and its
// duration. It only holds data: the cut-scene player binds it to a world and
// plays it.
#include <cstdint>

#include "engine/animation/AnimationCamera_K.h"
#include "engine/animation/AnimationOmni_K.h"
#include "engine/animation/Animation_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/animation/RtcAnimationNode_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/platform/Sound_K.h"
#include "engine/scene/Node_K.h"

class Rtc_K;

class Rtc_KHdl : public BaseObject_KHdl {
 public:
  Rtc_KHdl() = default;
  Rtc_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Rtc_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

// One node taking part in the cut-scene.
class RtcNode {
 public:
  Name_K parentName;  // created nodes: attach under this node when the parent index is negative; 0 = default parent
  Name_K name;        // the node's name in the cut-scene; cameras aimed at a node of this name aim at the bound node
  int32_t parentIndex = -1;  // created nodes: index in the node list of the parent
  Node_KHdl node;            // created nodes: the node resource cloned; in a player's bindings, the bound node
  Node_KHdl secondNode;      // linked, copied into the bindings, not used otherwise
  uint8_t fromMap = 0;       // non-zero: a node of the level found by its map name
  Name_K mapName;
};

// One character: its node, the object that node carries meanwhile, and the
// skeletal animation it plays.
class RtcPerso {
 public:
  int32_t nodeIndex = -1;
  Name_K name;  // not read by the engine
  Animation_KHdl animation;
  BaseObject_KHdl object;
};

class Rtc_K : public ResourceObject_K {
 public:
  using NodeTracks = DynArray_K<RtcAnimationNode_K, 16, 1, 1, 4>;
  using Cameras = DynArray_K<AnimationCamera_K, 32, 1, 1, 4>;
  using Omnis = DynArray_K<AnimationOmni_K, 32, 1, 1, 4>;
  using Nodes = DynArray_K<RtcNode, 16, 1, 1, 4>;
  using Persos = DynArray_K<RtcPerso, 16, 1, 1, 4>;
  using Animations = DynArray_K<Animation_KHdl, 32, 1, 1, 4>;
  using Sounds = DynArray_K<Sound_KHdl, 32, 1, 1, 4>;
  // Bytes of one node record and one character record in the stream.
  static constexpr unsigned long kNodeRecord = 25;
  static constexpr unsigned long kPersoRecord = 16;

  static BaseObject_K* NewObject();

  // The stream form; a record that does not hold together (a count beyond
  // the bytes left, a track, node, camera, omni or character index outside
  // the node list, a parent that is not in the list or a loop of parents) is
  // reported with the file and resource name and dropped: every array empty.
  void Load(void** cursor) override;
  void EndLoad() override;
  void AfterEndLoad() override {}
  bool MarkHandles() override;

  // The node index of the first camera of that name, or -1.
  long GetCameraByName(const Name_K& name) const;

  float GetDuration() const { return duration_; }
  const NodeTracks& GetNodeTracks() const { return nodeTracks_; }
  const Cameras& GetCameras() const { return cameras_; }
  const Omnis& GetOmnis() const { return omnis_; }
  const Nodes& GetNodes() const { return nodes_; }
  const Persos& GetPersos() const { return persos_; }
  const KeyframerMessage_K& GetMessages() const { return messages_; }
  long GetNbAnimation() const { return animations_.GetSize(); }
  long GetNbSound() const { return sounds_.GetSize(); }
  // Null handles for an index out of range.
  Animation_KHdl GetAnimation(long i) const;
  Sound_KHdl GetSound(long i) const;

 private:
  void Drop();
  bool LoadRecord(void** cursor, const char* me);
  bool CheckIndices(const char* me) const;

  NodeTracks nodeTracks_;
  Cameras cameras_;
  Omnis omnis_;
  Nodes nodes_;
  Persos persos_;
  KeyframerMessage_K messages_;
  float duration_ = 0.0f;
  Animations animations_;
  Sounds sounds_;
};
