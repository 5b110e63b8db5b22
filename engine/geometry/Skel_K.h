#pragma once
// The skeleton of an animated object: a block of bones with a bone list
// indexed by the animation manager's node ids (so that a track for node id 7
// drives the bone of that name in every skeleton), the collision spheres and
// boxes carried by bones, the instance data of the mesh pieces hung on it
// (which can be hidden by name), its materials and morph targets indexed by
// the manager's ids, and a bounding sphere. A skeleton is the per-node data of
// a skinned object: each node that shows one clones the resource's template,
// so every character has its own bones, while all skeletons of one resource
// name share one bind pose kept in the manager's skeleton registry.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/DynPtrArray_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Object_K.h"

class ClassManager_K;
class DrawInfo_K;
class FrustrumPlane_K;

// A collision volume carried by a bone, in that bone's space; the bone is null
// when the bone it names does not exist.
struct SphereColBone_K {
  Sphere_K sphere{{0, 0, 0}, 0};
  uint32_t flags = 0;
  Name_K name;
  BoneNode_K* bone = nullptr;
};

struct BoxColBone_K {
  Box_K box{};
  uint32_t flags = 0;
  Name_K name;
  BoneNode_K* bone = nullptr;
};

// One morph mesh of the skeleton and its current weight.
struct MorphTarget_K {
  Name_K name;
  float weight = 0.0f;
};

// The bind-pose bone of each node id, as the skeleton registry keeps it.
using BindPoseList_K = DynPtrArray_K<BoneNode_K*, 32, 4>;

// What skeletons ask of the layers above this folder: the class manager and
// the console's error lines (which this folder does not reach by itself),
// the animation manager's name ids and skeleton registry, and the dynamic-bone
// test. The animation manager fills it in when it is built; every answer is
// "none" while there is no manager.
struct SkelServices_K {
  ClassManager_K* (*ClassMgr)();
  void (*PrintError)(const char* line);
  // The Id forms register a name met for the first time; -1 when no manager.
  long (*NodeId)(const Name_K& name);
  long (*NbNodes)();
  long (*MaterialId)(const Name_K& name);
  long (*NbMaterials)();
  long (*MeshId)(const Name_K& name);
  long (*NbMeshs)();
  long (*AddSkelId)(const Name_K& skelName);
  BindPoseList_K* (*GetOriginalNode)(long index);
  void (*SetOriginalArray)(long index, BoneNode_K* block);
  void (*RemoveSkelNodes)(long index);
  bool (*IsNodeDynamic)(BoneNode_K* bone, long nodeId);
};

// Makes a new material equal to the given one and returns its handle; the
// renderer's materials are above this folder and fill it in at start-up.
using SkelMaterialCloner_K = BaseObject_KHdl (*)(const BaseObject_KHdl& material);

class Skel_K : public ObjectDatas_K {
 public:
  // Data flags of the skeleton's own data and of its sub-objects.
  enum : uint32_t {
    DF_BSPHERE_AFRESH = 0x800,       // the next bounding-sphere update starts afresh
    DF_HIDDEN_IN_VIEWPORTS = 0xF000,  // hidden in viewports 0 to 3
  };
  // Stored sizes of the records.
  static constexpr unsigned long kBoneRecord = 248;
  static constexpr unsigned long kBoneImage = 160;
  static constexpr unsigned long kSphereRecord = 28;
  static constexpr unsigned long kBoxRecord = 76;

  using BoneList_K = DynArray_K<short, 32, 0, 0, 4>;

  static BaseObject_K* NewObject();
  Skel_K();
  ~Skel_K() override;

  // The stream of the resource (after the link stream); a record that does
  // not hold together is reported and dropped: the skeleton is left empty.
  void Load(void** cursor) override;
  // Resolves the links, then registers with the animation manager.
  void EndLoad() override;
  bool MarkHandles() override;
  void VisitLinks(LinkVisitor_K& visitor) override;
  // A new skeleton of the same class and name with its own bones, volumes,
  // sub-object data and materials, registered under the same name.
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;

  // Turns the file-ordered bone list into one indexed by node id, builds the
  // shared bind pose for the first skeleton of its name, marks the dynamic
  // bones and indexes materials and morph targets by the manager's ids.
  void RegisterAndRemap();

  // Bones.
  long GetNbNodes() const { return bones_.GetSize(); }
  BoneNode_K* GetBoneNode(long i) const { return i >= 0 && i < bones_.GetSize() ? bones_[i] : nullptr; }
  BoneNode_K* GetRoot() const { return root_; }
  const BoneArray_K& GetBones() const { return bones_; }
  BoneNode_K* FindNodeByName(const Name_K& name) const;
  long GetNodeIndex(const BoneNode_K* bone) const;
  long GetSkelId() const { return skelId_; }
  BoneNode_K* GetOrgBoneNode(long i) const;
  bool GetLocalMatrix(long i, Mat4x4& out) const;
  bool GetLocalRot(long i, Quat& out) const;
  // The skeleton walks: every bone below the root, or a bone's subtree (and
  // with brothers its following brothers').
  void Update() { BoneNode_K::UpdateSkeleton(root_); }
  void Update(BoneNode_K* bone, bool brothers) { BoneNode_K::UpdateSkeleton(bone, brothers); }
  // Puts a new bone named `name` between the bone named `parentName` and its
  // sons, in a new bone block. False, with nothing changed, when the parent is
  // missing or has no son.
  bool InsertNode(const Name_K& name, const Name_K& parentName);
  // Raised whenever the skeleton takes a new bone block, so that others who
  // hold pointers to its bones know to take them again.
  uint32_t GetBlockStamp() const { return blockStamp_; }
  void Reset();
  void ResetBoneNodes();

  // Collision against the bones' volumes: boxes (high-word family 0x800),
  // named spheres (0x1000) and contact spheres (0x2000), in that order. A
  // volume takes part when its bone lacks flag 0x20 and its flags pass the
  // masks' low words; each is tested in its bone's space. The data argument
  // is not read: the skeleton is the node's data. Distances of the line
  // query are compared in the node's space, so that bones of different
  // scales rank their hits alike.
  long GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                         uint64_t wanted, uint64_t excluded);
  long GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                          ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded);
  // A skeleton is never culled by its own sphere.
  bool IsBSphere(Node_K* node, FrustrumPlane_K& frustrum, DrawInfo_K& info);

  // Volumes.
  // The next named sphere called `name` from the cursor on (which then stands
  // just after it), or null.
  SphereColBone_K* ItSphere(long& cursor, const Name_K& name);
  // Grows the bounding sphere to hold the spheres carried by bones; false
  // when none was taken.
  bool UpdateBSphere();
  const Sphere_K& GetBSphere() const { return bSphere_; }
  void SetBSphere(const Sphere_K& s) { bSphere_ = s; }
  DynArray_K<SphereColBone_K, 8, 1, 1, 4>& GetContactSpheres() { return contactSpheres_; }
  DynArray_K<SphereColBone_K, 8, 1, 1, 4>& GetNamedSpheres() { return namedSpheres_; }
  DynArray_K<BoxColBone_K, 8, 1, 1, 4>& GetBoxes() { return boxes_; }

  // Sub-objects. A forced hide locks the piece: unforced calls no longer
  // change it, a forced unhide shows it but keeps the lock, Reset lifts it.
  long HideObjectNamed(const Name_K& name, bool forced);
  long UnhideObjectNamed(const Name_K& name, bool forced);
  // The piece named exactly `prefix`, then prefix01, prefix02 ... up to the
  // first number that names none; the number of pieces found.
  long HideObjects(const char* prefix, bool forced);
  long UnhideObjects(const char* prefix, bool forced);
  // The first sub-object whose bone list holds the node id, or -1.
  long GetOtherDatasLinkNode(short nodeId) const;
  DynArray_K<ObjectDatas_KHdl, 8, 1, 1, 4>& GetSubObjects() { return subObjects_; }
  DynArray_K<BoneList_K, 32, 1, 1, 4>& GetBoneLists() { return boneLists_; }

  // Materials, by material id after registration.
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& GetMaterials() { return materials_; }

  // Morph targets.
  long GetNbMorphTarget() const { return morphTargets_.GetSize(); }
  MorphTarget_K& GetMorphTarget(long i);
  // The target of a mesh id through the morph map; the default target
  // (weight 0) where the mesh has none.
  MorphTarget_K& GetMorphTargetObject(short meshId);
  DynArray_K<MorphTarget_K, 64, 1, 1, 4>& GetMorphTargets() { return morphTargets_; }
  const DynArray_K<short, 32, 0, 0, 4>& GetMorphMap() const { return morphMap_; }

  // The services the animation manager fills in (null when none), and the
  // material cloner the renderer fills in.
  static void SetServices(const SkelServices_K* services);
  static const SkelServices_K* GetServices();
  static void SetMaterialCloner(SkelMaterialCloner_K cloner);

  // The target of every lookup that finds no morph target.
  static MorphTarget_K DfltMorphTarget;

 private:
  bool LoadRecord(void** cursor, const char* me);
  bool LoadBones(void** cursor, const char* me);
  bool LoadVolumes(DynArray_K<SphereColBone_K, 8, 1, 1, 4>& out, void** cursor, const char* me, const char* what);
  bool LoadBoxes(void** cursor, const char* me);
  // Empties everything a load fills.
  void Drop();
  void SetBlock(BoneNode_K* block);
  long SetHidden(const Name_K& name, bool hide, bool forced);
  void ClearBoneCollisionMark(long subObject);
  // The bone list rebuilt from a pre-order list of the bones, each at its
  // node id, in a list of at least `size` entries.
  void IndexByNodeId(const BoneArray_K& order, long size);
  // The volumes bound again to the bones of the names they were bound to.
  template <class F>
  void ForEachVolume(F&& f);

  Sphere_K bSphere_{{0, 0, 0}, 1};
  BoneArray_K bones_;
  BoneNode_K* root_ = nullptr;
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> materials_;
  long skelId_ = -1;
  DynArray_K<SphereColBone_K, 8, 1, 1, 4> contactSpheres_;
  DynArray_K<SphereColBone_K, 8, 1, 1, 4> namedSpheres_;
  DynArray_K<BoxColBone_K, 8, 1, 1, 4> boxes_;
  DynArray_K<ObjectDatas_KHdl, 8, 1, 1, 4> subObjects_;
  DynArray_K<BoneList_K, 32, 1, 1, 4> boneLists_;
  DynArray_K<MorphTarget_K, 64, 1, 1, 4> morphTargets_;
  DynArray_K<short, 32, 0, 0, 4> morphMap_;
  uint32_t blockStamp_ = 0;
};
