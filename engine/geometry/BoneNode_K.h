#pragma once
// One bone of a skeleton: a light tree node with a local transform, a name
// id, bone flags, a user-define text and two matrices kept in the shared
// matrix pool (its world matrix and the inverse of it). A bone's "world" is
// the space of its skeleton; the root's world matrix is its own local
// transform. Bones are made in blocks (one array per skeleton) and linked by
// pointers: parent, head son, previous and next brother.
#include <cstdint>

#include "engine/core/DynPtrArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"

// The local transform of a bone as animation reads and writes it together.
// In a bone the first word holds the bone flags; the second is spare.
struct BoneTRS_K {
  Quat rotation;
  Vec3f scale;
  uint32_t word0;
  Vec3f translation;
  uint32_t word1;
};

// What bones ask of the layers above this folder. The animation manager fills
// it in when it is built: inserted bones register their names with it, and
// bones mark their user-define texts through the handle table it reaches.
struct BoneServices_K {
  // The node id of a name, registering names not yet known; -1 when none.
  long (*RegisterName)(const Name_K& name);
  // Marks the object of a handle for the current collection.
  void (*MarkHandle)(const BaseObject_KHdl& handle);
};

class BoneNode_K;
using BoneArray_K = DynPtrArray_K<BoneNode_K*, 4, 4>;

class BoneNode_K : public MemObject_K {
 public:
  // Bone flags the engine gives a meaning to.
  enum : uint32_t {
    INV_STALE = 0x1,      // the inverse world matrix is out of date
    ROT_UPDATED = 0x2,    // the world rotation was recomputed
    DYNAMIC_REG = 0x4,    // set with 0x40 on dynamic bones at registration
    INIT_CLEAR = 0x18,    // cleared by InitNode
    NO_COLLISION = 0x20,  // the bone's volumes take no part in queries
    DYNAMIC = 0x40,       // the bone's dynamic simulation is on
    INSERTED = 0x80,      // inserted at run time
  };

  BoneNode_K();
  ~BoneNode_K();
  BoneNode_K(const BoneNode_K&) = delete;
  // Copies everything but the four links (null) and the pool slots (kept);
  // the source's matrices are copied into this bone's own.
  BoneNode_K& operator=(const BoneNode_K& src);

  // A block of n constructed bones in one allocation (null when n < 1 or out
  // of memory), and its destruction (each bone gives its slots back).
  static BoneNode_K* NewBlock(long n);
  static void DeleteBlock(BoneNode_K* block);
  // The number of bones of a block made by NewBlock, given its first bone.
  static long GetBlockCount(const BoneNode_K* block);

  // Copies the source into the bone at the cursor (a constructed bone of a
  // block) and moves the cursor on; deep copies the sons too, which then
  // stand in the reverse order of the source's.
  BoneNode_K* Clone(BoneNode_K** cursor, bool deep) const;

  // Plain accessors; the local setters recompose nothing.
  unsigned short GetWorldMatrixId() const { return worldSlot_; }
  unsigned short GetInvWorldMatrixId() const { return invSlot_; }
  void SetWorldMatrixId(unsigned short slot) { worldSlot_ = slot; }
  void SetInvWorldMatrixId(unsigned short slot) { invSlot_ = slot; }
  Mat4x4* GetWorldMatrixPtr() const { return world_; }
  Mat4x4* GetInvWorldMatrixPtr() const { return inv_; }
  void SetWorldMatrixPtr(Mat4x4* m) { world_ = m; }
  void SetInvWorldMatrixPtr(Mat4x4* m) { inv_ = m; }
  BoneNode_K* GetParent() const { return parent_; }
  void SetParent(BoneNode_K* b) { parent_ = b; }
  BoneNode_K* GetHeadSon() const { return headSon_; }
  void SetHeadSon(BoneNode_K* b) { headSon_ = b; }
  BoneNode_K* GetNext() const { return next_; }
  void SetNext(BoneNode_K* b) { next_ = b; }
  BoneNode_K* GetPrev() const { return prev_; }
  void SetPrev(BoneNode_K* b) { prev_ = b; }
  const Name_K& GetName() const { return name_; }
  void SetName(const Name_K& name) { name_ = name; }
  const Vec3f& GetTranslation() const { return trs_.translation; }
  void SetTranslation(const Vec3f& t) { trs_.translation = t; }
  const Quat& GetRotation() const { return trs_.rotation; }
  void SetRotation(const Quat& q) { trs_.rotation = q; }
  const Vec3f& GetScale() const { return trs_.scale; }
  void SetScale(const Vec3f& s) { trs_.scale = s; }
  BoneTRS_K& GetTRS() { return trs_; }
  const BoneTRS_K& GetTRS() const { return trs_; }
  const BaseObject_KHdl& GetUserDefine() const { return userDefine_; }
  void SetUserDefine(const BaseObject_KHdl& h) { userDefine_ = h; }
  Vec3f GetWorldTranslation() const { return world_->GetRow3(3); }
  const Quat& GetRotInWorld() const { return worldRot_; }
  const Mat3x3& GetMatRotInWorld() const { return worldRotMatrix_; }
  // The inverse world matrix, recomputed first when it is stale.
  const Mat4x4& GetUpdatedInvWorldMatrix();
  uint32_t GetBoneFlag() const { return trs_.word0; }
  void SetBoneFlag(uint32_t flags) { trs_.word0 = flags; }
  void EnableBoneFlag(uint32_t bits) { trs_.word0 |= bits; }
  // The same in every descendant too when sons is true (never the brothers).
  void EnableBoneFlag(uint32_t bits, bool sons);
  void DisableBoneFlag(uint32_t bits, bool sons);
  // The three triples the skeleton resource stores and no operation reads.
  float (&Reserved())[3][3] { return reserved_; }

  // Hierarchy.
  BoneNode_K* GetRoot();
  // Links the son at the head of the son list; its old links are not undone
  // (callers Remove it first). With keepWorld its local transform is
  // recomputed so that its world transform stays.
  void AddSon(BoneNode_K* son, bool keepWorld);
  // Detaches the bone from its parent and brothers; a root stays as it is.
  void Remove(bool unused = false);
  // n plus the bones of the subtree (this one included).
  long GetNodeCount(long n) const;
  // n plus the pool entries that the subtree's world and inverse slots hold.
  long GetMatrixEntryNb(long n) const;
  // Appends this bone, its sons' subtrees in brother order and, when asked,
  // its following brothers with their subtrees: pre-order.
  void GetAllSons(BoneArray_K& out, bool brothers);
  void GetAllNodes(BoneArray_K& out) { GetAllSons(out, true); }
  static long GetNodeId(const BoneArray_K& bones, const BoneNode_K* bone);
  // The first bone of the array with the name, or null.
  static BoneNode_K* GetNode(const BoneArray_K& bones, const Name_K& name);
  // Gives dst the links, by name among the array's bones, that this bone has.
  void BuildSameLink(const BoneArray_K& bones, BoneNode_K* dst) const;
  // Puts a new bone between the bone named parentName and its sons. The
  // array lists exactly the bones of one block, the root first; on success
  // the array lists the new block (its root first) and the old block is
  // destroyed. False, with nothing changed, when the parent is missing or has
  // no son.
  static bool InsertNode(BoneArray_K& bones, const Name_K& name, const Name_K& parentName);
  // Marks the user-define texts of this bone and of its descendants.
  void MarkHandles();

  // Transforms.
  // Composes this bone against its parent (never null) through the cached
  // pointers, which it does not refresh.
  void UpdateTM(const BoneNode_K* parent);
  // UpdateTM over the subtree, parents before sons.
  void Update(const BoneNode_K* parent);
  // First composition of this bone, its subtree and its following brothers.
  void InitNode();
  void SetRotInWorld(const Quat& q);
  // Local values that put the bone at the given skeleton-space values under
  // its parent. A root has no parent to place it under: it is left as it is
  // and the call is reported.
  void SetFromWorldTrans(const Vec3f& t);
  void SetFromWorldRot(const Quat& q);
  void SetFromWorldScale(float s);
  void SetFromWorldTransRot(const Vec3f& t, const Quat& q);
  void SetFromWorldTransScale(const Vec3f& t, float s);
  void SetFromWorldTransRotScale(const Vec3f& t, const Quat& q, const float& s);

  // The skeleton's walks, which refresh each bone's world pointer and mark its
  // inverse stale. From a root: every bone below it (the root keeps its
  // matrix). From another bone: that bone and its subtree, and with brothers
  // also its following brothers and theirs.
  static void UpdateSkeleton(BoneNode_K* root);
  static void UpdateSkeleton(BoneNode_K* bone, bool brothers);

  // The services the animation manager fills in (null when none).
  static void SetServices(const BoneServices_K* services);
  static const BoneServices_K* GetServices();

 private:
  // Brings the inverse world matrix up to date when it is stale.
  void UpdateInverse();
  // False, with a report, for a root.
  bool HasParent(const char* what) const;
  void RefreshWorldPtr();
  void SetWorldRotation(const Quat& q);
  // The stack walk over a chain of brothers and their subtrees.
  static void WalkChain(BoneNode_K* chain, const BoneNode_K* parent);

  BoneTRS_K trs_;
  BoneNode_K* headSon_ = nullptr;
  Mat3x3 worldRotMatrix_;
  unsigned short worldSlot_ = 0;
  unsigned short invSlot_ = 0;
  Mat4x4* world_ = nullptr;
  Mat4x4* inv_ = nullptr;
  Quat worldRot_;
  float reserved_[3][3] = {};
  BoneNode_K* parent_ = nullptr;
  BoneNode_K* prev_ = nullptr;
  BoneNode_K* next_ = nullptr;
  BaseObject_KHdl userDefine_;
  Name_K name_;
};
