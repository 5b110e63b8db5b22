#pragma once
// The one animation manager of the program. It gives every bone, material and
// morph-mesh name an id that is the same in every resource, so that a track
// for bone id 7 drives the bone of that name in any skeleton; keeps the bind
// pose shared by all skeletons of one resource name; and holds the arrays in
// which the animation players of a frame register the messages they raise,
// for the agents to read in the next frame. Its base indexes the animation
// resources by animation class and resource name.
#include <cstdint>

#include "engine/animation/KeyframerMessage_K.h"
#include "engine/core/ClassNameResManager_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/DynPtrArray_K.h"
#include "engine/core/HashTableBase_K.h"
#include "engine/core/HoleArray_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/BoneNode_K.h"

class AnimatedAgent_K;

// One entry of the skeleton registry, per skeleton resource name.
struct SkelNodeArray {
  // The bind-pose bone of each node id (null where the skeleton has none).
  DynPtrArray_K<BoneNode_K*, 32, 4> SkelNodes;
  // The bind-pose copies, one block made by BoneNode_K::NewBlock (owned).
  BoneNode_K* BonesArrayPtr = nullptr;
  BoneNode_K* root = nullptr;
  Name_K name;
  int32_t refCount = 0;
};

// A hit between two skeletons' contact spheres, written by the movers'
// skeleton collision step; the manager only stores and swaps these.
class SkelMessage_K {
 public:
  int32_t next = 0;
  int32_t hitSphere = 0;
  int32_t hittingSphere = 0;
  uint8_t hitActive = 0;
  uint8_t hittingActive = 0;
  int32_t hitId = 0;
  int32_t hittingId = 0;
  Name_K hittingName;
  Skel_K* hitSkel = nullptr;
  Skel_K* hittingSkel = nullptr;
  BoneNode_K* hitBone = nullptr;
  BoneNode_K* hittingBone = nullptr;
  AnimatedAgent_K* sender = nullptr;
};

class AnimationManager_K : public ClassNameResManager_K {
 public:
  static constexpr long MAX_REGMSG_ARRAY_SIZE = 512;
  static constexpr long MAX_SKELMSG_ARRAY_SIZE = 256;
  // The fixed names registered at construction.
  static constexpr long kFixedNodes = 70;
  static constexpr long kFixedMaterials = 6;

  AnimationManager_K();
  ~AnimationManager_K() override;
  bool MarkHandles() override;
  void Minimize() override;

  // Name ids. The Get forms register a name not yet known under the next id.
  long GetNodeByName(const Name_K& name);
  // Registers a name under a fixed id, which must be the number of node names
  // so far; another id is reported and the name takes its list position.
  void SetNodeId(const Name_K& name, long id);
  long GetNodeByID(long id) const { return id; }
  long GetNbNodes() const { return nodeNames_.GetSize(); }
  long GetMaterialByName(const Name_K& name);
  void SetMaterialId(const Name_K& name, long id);
  long GetNbMaterials() const { return materialNames_.GetSize(); }
  long GetMeshByName(const Name_K& name);
  long GetNbMeshs() const { return meshNames_.GetSize(); }

  // Skeleton registry.
  long AddSkelId(const Name_K& skelName);
  void SetOriginalArray(long index, BoneNode_K* bones);
  // The entry's bind-pose list, filled by the first skeleton of the name;
  // null for an index that holds no entry.
  DynPtrArray_K<BoneNode_K*, 32, 4>* GetOriginalNode(long index);
  void RemoveSkelNodes(long index);
  const SkelNodeArray* GetSkelEntry(long index) const { return registry_.IsUsed(index) ? &registry_[index] : nullptr; }

  // Per-frame messages. Writers read the count, write from there on (never
  // at MAX_REGMSG_ARRAY_SIZE or beyond) and raise the count.
  RegMessage_K* GetRegMessage() { return curMsg_; }
  int32_t* GetRegMessageNb();
  long GetMaxRegMessage() const { return MAX_REGMSG_ARRAY_SIZE; }
  // Record i of the previous frame's array, or the empty record.
  const RegMessage_K& GetRegMessage(long i) const;
  long GetPrevRegMessageNb() const { return prevMsgNb_; }
  SkelMessage_K* GetSkelMessage() { return curSkel_; }
  int32_t* GetSkelMessageNb() { return &curSkelNb_; }
  const SkelMessage_K& GetPrevSkelMessage(long i) const;
  long GetPrevSkelMessageNb() const { return prevSkelNb_; }
  void SwapMsgArray();
  void ReserveMsgArray();
  void ReleaseMsgArray();

  // Set by a scene fragment while it replays a stretch of its timeline.
  uint32_t replayMode = 0;

 private:
  using NameTable = HashTableBase_K<Name_KHash_K>;
  using NameList = DynArray_K<Name_K, 32, 0, 0, 4>;
  static long Lookup(NameTable& table, NameList& list, const Name_K& name);
  static void SetFixedId(NameTable& table, NameList& list, const Name_K& name, long id, const char* kind);
  void DestroyEntry(SkelNodeArray& entry);

  NameTable nodeTable_;
  NameList nodeNames_;
  NameTable materialTable_;
  NameList materialNames_;
  NameTable meshTable_;
  NameList meshNames_;
  HoleArray_K<SkelNodeArray, 32> registry_;
  RegMessage_K* curMsg_ = nullptr;
  RegMessage_K* prevMsg_ = nullptr;
  int32_t curMsgNb_ = 0;
  int32_t prevMsgNb_ = 0;
  SkelMessage_K* curSkel_ = nullptr;
  SkelMessage_K* prevSkel_ = nullptr;
  int32_t curSkelNb_ = 0;
  int32_t prevSkelNb_ = 0;
  RegMessage_K emptyMsg_;
  SkelMessage_K emptySkel_;
};
