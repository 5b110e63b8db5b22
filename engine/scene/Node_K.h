#pragma once
// A scene-graph node: a local transform (translation, rotation, one uniform
// scale) under its parent, the derived world transform in a pooled world
// matrix, the object it carries, and its place in its world's two grids.
//
// Changes are lazy: setters mark the node (0x10) and its ancestors (0x1) and
// the world's per-frame Update recomputes only the marked branches. Tree walks
// follow brother chains in loops and recurse only into sons, so a long list of
// brothers costs no stack.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/BitArray_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/SpatialNode_K.h"
#include "engine/scene/NodeSeams_K.h"

// A handle that resolves to a live Node_K; a handle of an object of another
// class resolves to null.
class Bitmap_K;

class Node_KHdl : public BaseObject_KHdl {
 public:
  Node_KHdl() = default;
  Node_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Node_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

using NodeArray_K = DynArray_K<Node_KHdl, 32, 1, 1, 4>;

class Node_K : public SpatialNode_K {
 public:
  // Flag bits.
  enum : uint32_t {
    NF_SON_CHANGED = 0x1,
    NF_CHANGED = 0x10,
    NF_LIGHTING_CHANGED = 0x20,
    NF_UPDATE_OBJECT = 0x40,
    NF_INV_STALE = 0x80,
    NF_INV_ROT_STALE = 0x100,
    NF_WORLD_ANIMATED = 0x200,
    NF_NO_CLIPPING = 0x800,
    NF_NO_COLLISION_GRID = 0x10000,
    NF_NO_DISPLAY_GRID = 0x20000,
    NF_HIDDEN = 0x40000,
    NF_SHARED_DATA = 0x1000000,
    NF_COLLIDABLE = 0x4000000,
  };
  // Size of a node record on disc.
  static constexpr unsigned long kRecordSize = 386;

  // The class factory: null when the pool could not give the node a matrix.
  static BaseObject_K* NewObject();
  Node_K();
  ~Node_K() override;
  Node_K* AsNode() override { return this; }

  // Hierarchy.
  Node_K* GetParent() const { return parent_; }
  Node_K* GetHeadSon() const { return headSon_; }
  Node_K* GetNext() const { return next_; }
  Node_K* GetPrev() const { return prev_; }
  Node_KHdl GetNodeHdl() const { return Node_KHdl(GetHandle()); }
  Node_KHdl GetRoot();
  // True when the node is an ancestor of this one.
  bool IsSon(const Node_KHdl& node) const;
  void AddSon(const Node_KHdl& son, bool keepWorld, bool markChanged);
  void Remove(bool withSons, bool worldUnref);
  void SetWorldId(short id, bool recursive);
  short GetWorldId() const { return worldId_; }

  // Searches; with brothers, the later brothers and their subtrees too.
  void GetByName(const Name_K& name, Node_KHdl& result, bool withBrothers);
  void GetByObjectName(const Name_K& name, Node_KHdl& result, bool withBrothers);
  Node_KHdl FindNodeByName(const Name_K& name);
  Node_KHdl FindNodeByName(const char* name);
  void GetByObjectType(NodeArray_K& out, long type, bool withBrothers);
  void GetNodesFromFlag(NodeArray_K& out, unsigned long wanted, unsigned long excluded, bool withBrothers);
  void GetAllSons(NodeArray_K& out, bool withBrothers);
  void GetAllNodes(NodeArray_K& out) { GetAllSons(out, false); }
  void GetSonsCount(long& count, bool withBrothers);

  // Local transform; the caller marks the node with Changed().
  void SetTranslation(const Vec3f& t) { translation_ = t; }
  void SetRotation(const Quat& q) { rotation_ = q; }
  void SetScale(float s) { scale_ = s; }
  const Vec3f& GetTranslation() const { return translation_; }
  const Quat& GetRotation() const { return rotation_; }
  float GetScale() const { return scale_; }
  void Changed() { Changed(NF_CHANGED); }
  void Changed(long bits);

  // Local values that give the wanted world values; a root works against
  // the identity.
  void SetFromWorldTrans(const Vec3f& p);
  void SetFromWorldRot(const Quat& q);
  void SetFromWorldScale(float s);
  void SetFromWorldTransRot(const Vec3f& p, const Quat& q);
  void SetFromWorldTransScale(const Vec3f& p, float s);
  void SetFromWorldTransRotScale(const Vec3f& p, const Quat& q, const float& s);

  Mat4x4* GetWorldMatrixPtr() { return worldMatrix_; }
  Vec3f GetWorldTranslation() const { return worldMatrix_->GetRow3(3); }
  const Quat& GetRotInWorld() const { return worldRotation_; }
  const Mat4x4& GetInverseWorldMatrix();
  const Mat3x3& GetInverseMatRotInWorld();
  float GetInvWorldScale() const { return invWorldScale_; }
  unsigned short GetMatrixSlot() const { return slot_; }
  bool HasMatrix() const;
  // For an object that sets its node's world transform itself (a camera):
  // the world matrix becomes m (when given), the world rotation follows the
  // world matrix and the inverse is marked stale.
  void SetWorldFromMatrix(const Mat4x4* m);

  void UpdateTM(Node_K* parent);
  void UpdateRootTM();
  void GetLocal(const Sphere_K& in, Sphere_K& out);
  void GetLocal(const Segment_K& in, Segment_K& out);
  void GetLocal(const Capsule_K& in, Capsule_K& out);

  // Per-frame update of the marked branches.
  void Update(World_K* world, Node_K* parent);
  void Update();
  // Computes the world transform of the node and its sons whatever their flags.
  void InitNode(bool withBrothers);
  void BuildNonShared(bool recursive, bool withBrothers);
  // A copy of this node alone (no sons, in no world).
  void Clone(Node_KHdl& result, bool ownData);

  // Grid membership.
  void Hide(bool subtree);
  void HideSons();
  void UnHide(bool subtree);
  void Ref(World_K* world, Object_K* object);
  void UnRef();

  using SpatialNode_K::DisableFlag;
  using SpatialNode_K::EnableFlag;
  void EnableFlag(unsigned long bits, bool subtree);
  void DisableFlag(unsigned long bits, bool subtree);

  // Lighting.
  void SetLighting(LightData_K* light, HFogData_K* fog, bool onlyIfUnset);
  // The same for this node and its sons only, leaving its brothers alone.
  void SetSubtreeLighting(LightData_K* light, HFogData_K* fog, bool onlyIfUnset);
  void LightingChanged();
  LightData_K* GetUpperDLight();
  HFogData_K* GetUpperHFog();
  LightData_K* GetFirstDLight();
  HFogData_K* GetFirstHFog();
  void SetLight(LightData_K* light) { light_ = light; }
  void SetHFog(HFogData_K* fog) { fog_ = fog; }
  LightData_K* GetLight() const { return light_; }
  HFogData_K* GetHFog() const { return fog_; }
  // The light-map texture the node is drawn with (none by default; not owned).
  void SetLightMap(Bitmap_K* map) { lightMap_ = map; }
  Bitmap_K* GetLightMap() const { return lightMap_; }

  // What the node carries.
  void SetObject(Object_K* object);
  void SetObjectDatas(const ObjectDatas_KHdl& datas);
  UserDefine_K* GetUserDefine() const { return userDefine_; }
  // Not owned: the text is a resource of the node's file.
  void SetUserDefine(UserDefine_K* text) { userDefine_ = text; }
  const Agent_KHdl& GetAgent() const { return agent_; }
  void SetAgent(const Agent_KHdl& agent) { agent_ = agent; }
  const Color& GetDfltColor() const { return color_; }
  void SetDfltColor(const Color& c) { color_ = c; }
  BaseObject_K* GetFurtherLink(int i) const { return further_[i]; }

  float GetReserved(int i) const { return reserved_[i]; }
  // The two reserved floats are the node's sound distances (near, far; 0 when
  // not set), read by the sound manager's attenuation.
  float GetSoundNear() const { return reserved_[0]; }
  float GetSoundFar() const { return reserved_[1]; }
  void SetSoundDistances(float nearDistance, float farDistance) {
    reserved_[0] = nearDistance;
    reserved_[1] = farDistance;
  }

  bool MarkHandles() override;
  void VisitLinks(LinkVisitor_K& visitor) override;
  // Reads the 386-byte node record; link ids are kept until EndLoad.
  void Load(void** cursor) override;
  void EndLoad() override;
  void AfterEndLoad() override { BuildNonShared(false, false); }

  // Live nodes and the matrix entries of their slots.
  static void GetMatrixUsage(long& nodes, long& entries);

  // Trees from a file are checked before anything walks them: every node is
  // reached once, its parent and previous-brother links agree with the son
  // lists, and no tree is deeper than this. Every walk over the nodes then
  // ends, and none goes deeper than this many calls.
  static constexpr long kMaxTreeDepth = 1024;
  // What breaks a tree, and at which node.
  struct TreeFault_K {
    const char* what = nullptr;
    const Node_K* node = nullptr;
  };
  // Checks the tree of top (and of its later brothers, with the flag), taking
  // in seen (indexed by handle) the nodes it reaches; a node already in seen
  // counts as reached twice, so that several trees can be checked not to
  // share nodes. A top with a parent keeps it, provided the chain of its
  // ancestors ends. False with the fault filled in when the links do not
  // form trees.
  static bool CheckTree(Node_K* top, bool withBrothers, BitArray_K& seen, TreeFault_K& fault);
  // Reports a fault with the file being loaded: "<owner> (<file>): node <id>
  // <what>; <owner> refused".
  static void ReportTreeFault(const char* ownerClass, const BaseObject_K* owner, const TreeFault_K& fault);

 private:

  bool EnsureMatrix();
  void ReferenceGrids(World_K* world);
  void LeaveWorld(bool worldUnref);
  void MakeRootInWorld();
  void SetWorldValues(float worldScale);
  void PropagateUp();
  void MarkOwnLinks();

  Agent_KHdl agent_;
  Mat4x4 invWorld_;
  Mat3x3 invRotInWorld_;
  Quat worldRotation_{0, 0, 0, 1};
  Vec3f translation_{0, 0, 0};
  Quat rotation_{0, 0, 0, 1};
  float scale_ = 1.0f;
  float invWorldScale_ = 1.0f;
  Color color_{1, 1, 1, 1};
  UserDefine_K* userDefine_ = nullptr;
  Node_K* parent_ = nullptr;
  Node_K* headSon_ = nullptr;
  Node_K* prev_ = nullptr;
  Node_K* next_ = nullptr;
  LightData_K* light_ = nullptr;
  HFogData_K* fog_ = nullptr;
  Bitmap_K* lightMap_ = nullptr;
  BaseObject_K* further_[2] = {nullptr, nullptr};

  float reserved_[2] = {0.0f, 0.0f};
  short worldId_ = -1;
  unsigned short slot_ = 0;
  // Link ids of a loaded record, resolved by EndLoad.
  BaseObject_KHdl linkIds_[8];
};
