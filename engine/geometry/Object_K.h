#pragma once
// The base of everything that hangs on a scene node (meshes, skins, lights,
// cameras, ...) and of its per-node instance data. An object is a shared
// resource; each node that carries it holds its own ObjectDatas_K, cloned from
// the object's template data. The virtual protocols below are what the scene
// graph, the world's queries and the renderer call without knowing the kind;
// the base answers every query with nothing, so a kind overrides only what it
// supports.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/StaticArray_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"

class Node_K;
class SpatialNode_K;
class DrawInfo_K;
class ClingLineResult_K;
struct BoxFlag_K;
struct TriangleFlag_K;
struct SphereFlag_K;
class Object_K;
class ObjectDatas_K;

// A handle that resolves to a live object of the class; null otherwise.
class Object_KHdl : public BaseObject_KHdl {
 public:
  Object_KHdl() = default;
  Object_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Object_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class ObjectDatas_KHdl : public BaseObject_KHdl {
 public:
  ObjectDatas_KHdl() = default;
  ObjectDatas_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  ObjectDatas_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

// Kinds of object; stored in the resource header.
enum ObjectType_K : uint16_t {
  OBJ_TYPE_OBJECT = 0,  // also points
  OBJ_TYPE_SURFACE = 1,
  OBJ_TYPE_SPLINE = 2,
  OBJ_TYPE_SKIN = 3,
  OBJ_TYPE_ROTSHAPE = 4,
  OBJ_TYPE_LOD = 5,
  OBJ_TYPE_MESH = 6,
  OBJ_TYPE_CAMERA = 7,
  OBJ_TYPE_SPLINEZONE = 9,
  OBJ_TYPE_OCCLUDER = 10,
  OBJ_TYPE_CAMERAZONE = 11,
  OBJ_TYPE_LIGHT = 12,
  OBJ_TYPE_HFOG = 13,
  OBJ_TYPE_COLLISIONVOL = 14,
  OBJ_TYPE_EMITER = 15,
  OBJ_TYPE_OMNI = 16,
  OBJ_TYPE_GRAPH = 17,
  OBJ_TYPE_PARTICLES = 18,
  OBJ_TYPE_FLARE = 19,
  OBJ_TYPE_TREE = 21,
};

using BoxFlagArray_K = DynArray_K<BoxFlag_K, 8, 0, 0, 4>;
using TriangleFlagArray_K = DynArray_K<TriangleFlag_K, 8, 0, 0, 4>;
using SphereFlagArray_K = DynArray_K<SphereFlag_K, 8, 0, 0, 4>;

class Object_K : public ResourceObject_K {
 public:
  // Object flag bits; their positions are part of the resource format.
  enum : uint32_t {
    OF_BSPHERE_STATE = 0x1,
    OF_SKIN_PIECE = 0x2,
    OF_NO_DISPLAY_GRID = 0x4,
    OF_NO_COLLISION_GRID = 0x8,
    OF_TEST_BOX = 0x10,
    OF_DRAW = 0x20,
    OF_SCENE_OBJECT = 0x40,
    OF_LOD_DRAWING = 0x100,
    OF_OMNI_EXCLUSION = 0xFFE00,
    OF_KIND_ON = 0x100000,
    OF_DEFAULT = 0xFFE30,
  };
  // Bytes of the header block after the links.
  static constexpr unsigned long kHeaderBlockSize = 90;

  Object_K();
  Object_K& operator=(const Object_K& other);

  void EndLoad() override;
  // Own name id, link list, template-data link, then the 90-byte block.
  void LoadLinks(void** cursor) override;
  void Clean() override;
  bool MarkHandles() override;
  void VisitLinks(LinkVisitor_K& visitor) override;

  virtual void Draw(DrawInfo_K& info, ObjectDatas_K* datas);
  virtual void DrawReceiveShadow(DrawInfo_K& info, ObjectDatas_K* datas, long mode);
  virtual void DrawCastingShadow(DrawInfo_K& info, ObjectDatas_K* datas);
  // Keeps the node's world bounding sphere current.
  virtual void UpdateObject(SpatialNode_K* node, ObjectDatas_K* datas);
  // A downward line from (x, y, z) of length w.
  virtual long GetCollisionVLines(Node_K* node, ObjectDatas_K* datas, const Vec4f& line, ColLineResult_K& result,
                                  uint64_t wanted, uint64_t excluded);
  virtual long GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment,
                                 ColLineResult_K& result, uint64_t wanted, uint64_t excluded);
  virtual long GetClingLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ClingLineResult_K& result);
  virtual long GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                                  ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded);
  virtual long GetCollisionMovingSphere(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                        ColLineResult_K& result, uint64_t wanted, uint64_t excluded);
  virtual long GetCollisionCapsule(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                   ColCapsuleResultArray_K& results, uint64_t wanted, uint64_t excluded);
  virtual long GetCollisionBoxes(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, BoxFlagArray_K& out,
                                 uint64_t wanted, uint64_t excluded);
  virtual long GetCollisionTriangles(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                                     TriangleFlagArray_K& out, uint64_t wanted, uint64_t excluded);
  virtual long GetCollisionSpheres(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                                   SphereFlagArray_K& out, uint64_t wanted, uint64_t excluded);
  // Fills at most capacity records; returns how many.
  virtual long GetCollisions(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, const Vec3f& direction,
                             float length, ColLineResult_K* results, long capacity, uint64_t wanted,
                             uint64_t excluded);

  // The world's draw: whether a node carrying the object is passed over in
  // viewport v (hidden, hidden in v, or nothing that draws), and the calls
  // that draw it once it passed the frustum test.
  static bool SkipsDraw(const Object_K* object, const ObjectDatas_K* datas, long viewport);
  static void DrawNode(DrawInfo_K& info, Object_K* object, ObjectDatas_K* datas);

  const Sphere_K& GetBSphere() const { return bSphere_; }
  void SetBSphere(const Sphere_K& s) { bSphere_ = s; }
  const Box_K& GetBBox() const { return bBox_; }
  void SetBBox(const Box_K& b) { bBox_ = b; }
  float GetFadeDist() const { return fadeDist_; }
  void SetFadeDist(float d) { fadeDist_ = d; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t f) { flags_ = f; }
  void EnableFlags(uint32_t f) { flags_ |= f; }
  void DisableFlags(uint32_t f) { flags_ &= ~f; }
  uint16_t GetType() const { return type_; }
  void SetType(uint16_t t) { type_ = t; }
  // The template data cloned for every node that carries the object.
  const ObjectDatas_KHdl& GetNonShared() const { return template_; }
  void SetNonShared(const ObjectDatas_KHdl& h) { template_ = h; }

 protected:
  Sphere_K bSphere_{{0, 0, 0}, 0};
  Box_K bBox_{};
  float fadeDist_ = 0.0f;
  uint32_t flags_ = OF_DEFAULT;
  uint16_t type_ = OBJ_TYPE_OBJECT;
  ObjectDatas_KHdl template_;
};

// Per-node instance data of an object.
class ObjectDatas_K : public ResourceObject_K {
 public:
  // Data flag bits; kinds add their own above these.
  enum : uint32_t {
    DF_HIDDEN = 0x2,
    DF_HIDDEN_BY_REQUEST = 0x4,
    DF_CLONED = 0x8,
    DF_DRAWS_ITSELF = 0x100,
    DF_HIDDEN_IN_VIEWPORT = 0x1000,  // shifted left by the viewport index
  };
  static constexpr unsigned long kRecordSize = 20;

  // Flags, then the default colour.
  void Load(void** cursor) override;

  virtual void UpdatePointers(Object_K* object, long mode);
  // Copies this data into the target, which the kind has created.
  virtual void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object);
  virtual void Draw(DrawInfo_K& info);
  virtual void HideObject(long element);
  virtual void UnHideObject(long element);
  virtual void SetShadowData(Node_K* node, const Vec3f& direction, ColLineResult_K& ground, float blend);
  virtual void UpdateShadowData(Node_K* node, const Vec3f& direction, float blend);
  virtual void UpdateReflectData(Node_K* node, const Vec3f& direction);
  virtual void SetDfltColor(const Color& c);
  virtual void SetDfltColorNoAlpha(const Color& c);
  virtual void SetDfltColorAlpha(float a);
  virtual void FreeLightCacheEntry(uint16_t entry);

  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t f) { flags_ = f; }
  const Color& GetDfltColor() const { return dfltColor_; }

 protected:
  uint32_t flags_ = 0;
  Color dfltColor_{1, 1, 1, 1};
};
