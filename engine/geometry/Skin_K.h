#pragma once
// A skinned character's shared shape: the vertex sets its bones deform, with
// the weights of each bone on the vertices and normals of each set, bound to
// bones by name through the animation manager's node ids so that any
// skeleton with bones of those names drives it. Each node showing a skin has
// a skeleton of its own as its data; the skin's collision is that
// skeleton's bone volumes, and the renderer's skin class draws it. A skin may
// carry its character's animation and sound tables, which it registers with
// those managers under its own names.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/geometry/Object_K.h"

struct BoundedCursor_K;
class ClassNameResManager_K;

struct BlendVtx_K {
  int32_t vertex = 0;  // or normal, within the vertex set
  float weight = 0.0f;
};

// What one bone does to one vertex set.
struct ObjectBlend {
  int16_t vertexSet = 0;  // index into the skin's vertex-set list
  DynArray_K<BlendVtx_K, 32, 0, 1, 4> vertices;
  DynArray_K<BlendVtx_K, 32, 0, 1, 4> normals;
};

struct Bone_K {
  // The bone's name id as stored; after loading, the animation manager's
  // node id of that name (the index into a skeleton's bone list).
  int32_t node = 0;
  DynArray_K<ObjectBlend, 32, 1, 1, 4> blends;
};

// One stored 8-byte record that the skin keeps and nothing reads.
struct SkinReserved_K {
  uint8_t bytes[8];
};

class Skin_K : public Object_K {
 public:
  static BaseObject_K* NewObject();

  Skin_K();
  ~Skin_K() override;
  // A stream that does not fit its record is reported and the skin left
  // empty; a class table whose manager does not exist is stepped over.
  void Load(void** cursor) override;
  // Resolves the vertex sets and the class tables, turns the bones' names
  // into node ids, and drops (with a report) a skin whose weights name a
  // vertex set, vertex or normal that is not there.
  void EndLoad() override;
  void AfterEndLoad() override {}
  void Clean() override;
  bool MarkHandles() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;

  // Forwarded to the node's skeleton when the wanted mask's high word asks
  // for its boxes (0x800) or named spheres (0x1000); contact spheres alone
  // (0x2000) find nothing through a skin. The line query first needs the
  // segment to meet the node's world bounding sphere.
  long GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                         uint64_t wanted, uint64_t excluded) override;
  long GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                          ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) override;
  // Skins never stop a moving sphere.
  long GetCollisionMovingSphere(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                ColLineResult_K& result, uint64_t wanted, uint64_t excluded) override;
  // The renderer's skin class recomputes the bounding sphere; here nothing.
  virtual void UpdateBSphere(const ObjectDatas_KHdl& datas);

  DynArray_K<Bone_K, 32, 1, 1, 4>& GetBones() { return bones_; }
  const DynArray_K<Bone_K, 32, 1, 1, 4>& GetBones() const { return bones_; }
  DynArray_K<BaseObject_KHdl, 8, 1, 1, 4>& GetVertexSets() { return vertexSets_; }
  const DynArray_K<SkinReserved_K, 8, 0, 0, 4>& GetReserved() const { return reserved_; }
  // Whether the skin registered class tables with the managers.
  bool HasClassTables() const { return tables_; }
  // The resource name its class tables are filed under beside its own name:
  // its handle record's, taken when it loads.
  const Name_K& GetResourceName() const { return resource_; }

 private:
  bool LoadSkin(BoundedCursor_K& in, const char*& why);
  bool LoadTable(ClassNameResManager_K* mgr, void** cursor);
  // Why the weights do not fit the resolved vertex sets, or null.
  const char* CheckWeights() const;
  void FreeWeights();

  DynArray_K<Bone_K, 32, 1, 1, 4> bones_;
  DynArray_K<BaseObject_KHdl, 8, 1, 1, 4> vertexSets_;
  DynArray_K<SkinReserved_K, 8, 0, 0, 4> reserved_;
  bool tables_ = false;
  Name_K resource_;
};
