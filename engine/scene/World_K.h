#pragma once
// One level's scene as a loaded resource: the root of its node tree, the
// nodes outside the tree, the display and collision grids, the level's
// animations, path graphs, camera zones and occluders, the table of streamed
// sub-worlds and the scene-draw manipulators. Once loaded it registers with
// the world manager, which gives it its world id.
#include <cstdint>

#include "engine/animation/AnimFrame_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/BitArray_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/StaticArray_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/geometry/ClingLineResult_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/OccludedSeadHandle_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/scene/CameraZone_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Graph_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Occluder_K.h"
#include "engine/scene/SubWorld_K.h"
#include "engine/scene/Warp_K.h"

class ManipulatorSceneDraw_K;
class World_K;
struct RecordCursor_K;

class World_KHdl : public BaseObject_KHdl {
 public:
  World_KHdl() = default;
  World_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  World_K* GetPtr() const;
};

class ManipulatorSceneDraw_KHdl : public BaseObject_KHdl {
 public:
  ManipulatorSceneDraw_KHdl() = default;
  ManipulatorSceneDraw_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  ManipulatorSceneDraw_K* GetPtr() const;
};

// One entry of the sub-world table: a piece of the level streamed in and out.
struct SubWorldData_K {
  enum : uint8_t { STATE_LOADING = 0x1, STATE_LOADED = 0x2, STATE_REMOVING = 0x4 };
  static constexpr unsigned long kNameSize = 256;

  uint32_t kind = 0;  // 1 a sub-level, 2 a sub-data piece
  uint32_t reserved0 = 0xFFFFFFFF;
  uint32_t id = 0;
  uint32_t reserved1[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  SubWorldRange_K range;
  char name[kNameSize] = {};
  DynArray_K<long> linked;    // entries streamed in with this one
  DynArray_K<long> excludes;  // entries not chosen while this one loads or is loaded
  DynArray_K<long> related;   // ids marked beside this one on the debug map
  uint8_t state = 0;
  SubWorld_KHdl subWorld;
};

// The world's per-frame debug primitives, drawn after its objects.
struct DebugTriangle_K {
  Vec3f pts[3];
  Color color;
};
struct DebugLine_K {
  Vec3f start, end;
  Color color;
};
struct DebugLabel3D_K {
  Vec3f pos;
  char text[256];
  Color color;
};
struct PosName2D_K {
  Vec2f pos;
  char text[256];
  Color color;
};

class DrawInfo_K;

class World_K : public ResourceObject_K, public SeadWorld_K {
 public:
  enum : uint32_t { WF_NOT_DRAWN = 0x1 };
  static constexpr long kMaxFixed = 8;
  static constexpr long kNbViewports = 4;

  static BaseObject_K* NewObject();
  World_K();
  ~World_K() override;

  // Loading.
  void Load(void** cursor) override;
  void EndLoad() override;
  void AfterEndLoad() override;
  void LoadDone() override;
  bool MarkHandles() override;

  // One frame of the world, called by its game.
  void Update(float dt);
  void Reset();
  void ActionOnActivate();
  void ActionOnDeactivate();
  void Assume();
  void AddManipulatorSceneDraw(const ManipulatorSceneDraw_KHdl& m);

  // Searches.
  Node_KHdl GetNodeByName(const Name_K& name) const;
  Node_KHdl GetNodeByObjectName(const Name_K& name) const;
  long GetNodesByObjectType(NodeArray_K& out, long type) const;
  long GetObjectByType(DynArray_K<Object_KHdl>& out, long type) const;

  // Nodes drawn without the frustum test, or without the occlusion of the grid.
  void NoFrustrumClipping(const Node_KHdl& node, bool add);
  void NoOccluderClipping(const Node_KHdl& node, bool add);
  void NoClippingRoot(const Node_KHdl& node, bool add);
  // A node leaves the world: its animation and its no-clipping entries go.
  virtual void UnRef(const Node_KHdl& node);

  // Camera zones.
  bool GetCameraZone(const Vec3f& pos, CameraZoneData_K& data, long index);
  CameraZone_KHdl GetCameraZoneSphere(Sphere_K& sphere);
  bool GetCameraFromNode(const Node_KHdl& node, const Vec3f& offset, CameraZoneInterpolData_K& out);

  // Animation and lighting.
  void UpdateAnims(float dt);
  void ResetAnimFrames();
  void AddAnimation(const AnimFrame_KHdl& anim);
  bool RemoveAnimation(const AnimFrame_KHdl& anim);
  AnimFrame_KHdl GetAnimationOnNode(const Node_KHdl& node, bool unused) const;
  bool StartAnimationOnNode(const Node_KHdl& node);
  void UpdateLighting(bool initial);
  void UpdateLodData();

  // What the nodes and the grid zones use.
  OccludedSeadHandle_K& DisplayGrid() { return displayGrid_; }
  SeadHandle_K& CollisionGrid() { return collisionGrid_; }
  // The node every collision zone of this world lists first: the first
  // background object when it is a node; null otherwise.
  Node_K* GetPermanentNode() override;

  // Collision queries. The zone forms ask the objects of a caller's zone,
  // filled here from the collision grid; the whole-world forms gather their
  // own zone of collidable, visible nodes not carrying the exclusion bit.
  static constexpr long kQueryZoneSize = 1024;
  void GetCollisionZone(SeadZone_K& zone, const Vec2f& min, const Vec2f& max, unsigned long required,
                        unsigned long excluded);
  bool GetCollisionLines(SeadZone_K& zone, const Segment_K& segment, ColLineResult_K& result, uint64_t wanted,
                         uint64_t excluded);
  bool GetCollisionLines(const Segment_K& segment, ColLineResult_K& result, uint64_t wanted, uint64_t excluded);
  bool GetCollisionSphere(SeadZone_K& zone, const Sphere_K& sphere, ColSphereResultArray_K& out, uint64_t wanted,
                          uint64_t excluded);
  bool GetCollisionSphere(const Sphere_K& sphere, ColSphereResultArray_K& out, uint64_t wanted, uint64_t excluded);
  bool GetCollisionMovingSphere(SeadZone_K& zone, const Capsule_K& capsule, ColLineResult_K& result,
                                uint64_t wanted, uint64_t excluded);
  bool GetClingLines(SeadZone_K& zone, const Segment_K& segment, ClingLineResult_K& result);
  bool GetClingLines(const Segment_K& segment, ClingLineResult_K& result);
  long GetCollisions(SeadZone_K& zone, const Sphere_K& sphere, const Vec3f& direction, float distance,
                     ColLineResult_K* results, long max, uint64_t wanted, uint64_t excluded);
  long GetCollisions(const Sphere_K& sphere, const Vec3f& direction, float distance, ColLineResult_K* results,
                     long max, uint64_t wanted, uint64_t excluded);
  // Merges the raw contacts of a sphere into a few representative ones.
  static void FilterSphereResult(const Sphere_K& sphere, ColSphereResultArray_K& raw, ColSphereResultArray_K& out);
  // The node flags a whole-world query leaves out.
  unsigned long GetQueryExcludedFlags() const;

  // Drawing, once per viewport and frame; EndDraw after every viewport drew.
  static constexpr long kDrawZoneSize = 3072;
  void Draw(DrawInfo_K& info);
  void DrawObjects(DrawInfo_K& info);
  void EndDraw();
  void AddDebugTriangle(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Color& color);
  void AddDebugLine(const Vec3f& start, const Vec3f& end, const Color& color);
  void AddDebugLabel(const Vec3f& pos, const char* text, const Color& color);
  void AddDebugLabel2D(const Vec2f& pos, const char* text, const Color& color);
  long GetNbDebugPrimitives() const {
    return debugTriangles_.GetSize() + debugLines_.GetSize() + debugLabels_.GetSize() + debugLabels2D_.GetSize();
  }
  const DynArray_K<PosName2D_K, 32, 0, 0, 4>& GetDebugLabels2D() const { return debugLabels2D_; }

  // Fields.
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t f) { flags_ = f; }
  int32_t GetExclusionBit() const { return exclusionBit_; }
  void SetExclusionBit(int32_t n) { exclusionBit_ = n; }
  const Warp_KHdl& GetWarp() const { return warp_; }
  void SetWarp(const Warp_KHdl& w) { warp_ = w; }
  const BaseObject_KHdl& GetBackground(int i) const { return background_[i & 1]; }
  void SetBackground(int i, const BaseObject_KHdl& h) { background_[i & 1] = h; }
  const GameObj_KHdl& GetGameObj() const { return gameObj_; }
  const Node_KHdl& GetRoot() const { return root_; }
  // True when the world's nodes did not form trees at loading: it keeps
  // nothing of its record, and no game is played on it.
  bool IsRefused() const { return refused_; }
  void SetRoot(const Node_KHdl& root) { root_ = root; }
  const BaseObject_KHdl& GetDrawContext() const { return drawContext_; }
  void SetDrawContext(const BaseObject_KHdl& h) { drawContext_ = h; }
  // What the world's viewports keep of it: the draw context's object (null
  // when there is none), and the second of the two words copied into each of
  // its draws (the first is the exclusion bit).
  BaseObject_K* GetDrawData() const;
  int32_t GetDrawWord() const { return unused_; }
  DynArray_K<AnimFrame_KHdl, 32>& GetAnimations() { return anims_; }
  DynArray_K<Graph_KHdl, 8>& GetGraphs() { return graphs_; }
  NodeArray_K& GetNodeList() { return nodes_; }
  const NodeArray_K& GetNoFrustrumList() const { return noFrustrum_; }
  const NodeArray_K& GetNoOccluderList() const { return noOccluder_; }
  DynArray_K<SubWorldData_K, 8>& GetSubWorlds() { return subWorlds_; }
  const DynArray_K<ManipulatorSceneDraw_KHdl, 16>& GetSceneDraws() const { return sceneDraws_; }
  long GetNbCameraZones() const { return nbCameraZones_; }
  const CameraZone_KHdl& GetCameraZoneHdl(long i) const { return cameraZones_[i]; }
  // Appends a camera zone; false when the 8 places are taken.
  bool AddCameraZone(const CameraZone_KHdl& zone);
  long GetNbOccluders() const { return nbOccluders_; }
  const Occluder_KHdl& GetOccluder(long i) const { return occluders_[i]; }
  long GetNbThird() const { return nbThird_; }
  const BaseObject_KHdl& GetThird(long i) const { return third_[i]; }
  // The viewports of the game that shows the world (0 and 0 while none does).
  void SetViewports(long nbVp, long firstVp) {
    nbVp_ = nbVp;
    firstVp_ = firstVp;
  }
  long GetNbVp() const { return nbVp_; }
  long GetFirstVp() const { return firstVp_; }

 private:
  bool LoadFixedList(RecordCursor_K& in, BaseObject_KHdl* list, long& count, const char* what);
  bool LoadSubWorld(RecordCursor_K& in, SubWorldData_K& entry);
  static bool RemoveFirst(NodeArray_K& list, const Node_KHdl& node);
  // Forgets everything the record gave: the world is left empty.
  void DropRecord();
  // Whether the root's tree and the listed nodes outside it are sound trees;
  // when not, the fault is reported with the file and the node.
  bool CheckNodes();
  // A refused world's nodes go with it: their names are withdrawn, so that
  // nothing finds them by name, and the collection takes them.
  void WithdrawNodes();
  bool refused_ = false;

  uint32_t flags_ = 0;
  int32_t exclusionBit_ = 0;
  int32_t unused_ = -1;
  Warp_KHdl warp_;
  BaseObject_KHdl background_[2];
  GameObj_KHdl gameObj_;
  Node_KHdl root_;
  BaseObject_KHdl drawContext_;
  OccludedSeadHandle_K displayGrid_;
  SeadHandle_K collisionGrid_;
  DynArray_K<AnimFrame_KHdl, 32> anims_;
  DynArray_K<Graph_KHdl, 8> graphs_;
  NodeArray_K nodes_;
  NodeArray_K noFrustrum_;
  NodeArray_K noOccluder_;
  DynArray_K<SubWorldData_K, 8> subWorlds_;
  DynArray_K<ManipulatorSceneDraw_KHdl, 16> sceneDraws_;
  CameraZone_KHdl cameraZones_[kMaxFixed];
  long nbCameraZones_ = 0;
  Occluder_KHdl occluders_[kMaxFixed];
  long nbOccluders_ = 0;
  BaseObject_KHdl third_[kMaxFixed];
  long nbThird_ = 0;
  long nbVp_ = 0;
  long firstVp_ = 0;
  // Per viewport: what the freeze-culling switch keeps.
  DynArray_K<SeadZoneData_K, 32> savedZones_[kNbViewports];
  BitArray_K savedOccluded_[kNbViewports];
  Camera_K savedCameras_[kNbViewports];
  // Per-frame debug primitives, emptied after every viewport has drawn.
  DynArray_K<DebugTriangle_K, 32, 0, 0, 4> debugTriangles_;
  DynArray_K<DebugLine_K, 32, 0, 0, 4> debugLines_;
  DynArray_K<DebugLabel3D_K, 32, 0, 0, 4> debugLabels_;
  DynArray_K<PosName2D_K, 32, 0, 0, 4> debugLabels2D_;
  void DrawNodePass(DrawInfo_K& info, const NodeArray_K& list, bool sphereTest, const void* omnis, long nbOmnis);
  void DrawSubWorldMap(DrawInfo_K& info);
};
