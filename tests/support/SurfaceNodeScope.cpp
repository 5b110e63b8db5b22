/*
 * Adds collision caches and surface classes to a test scene, and puts surfaces on nodes. Load
 * turns a record into a surface resource; Place gives a surface its own datas and node, sets the
 * transform and updates the node; AddMaterial makes a named material with chosen collision flags.
 * The caches in gData are swapped for the life of the scope.
 */
#include "tests/support/SurfaceNodeScope.h"

#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"

SurfaceNodeScope::SurfaceNodeScope() : oldCache_(gData.ColSurfaceCache), oldTriangles_(gData.ColTriangleCache) {
  // The two Points classes are registered without a factory: they only serve as parent names for
  // the surface classes below.
  cm().RegisterClass("Points_K", "Object_K", nullptr);
  cm().RegisterClass("PointsData_K", "ObjectData_K", nullptr);
  cm().RegisterClass("Surface_K", "Points_K", Surface_K::NewObject);
  cm().RegisterClass("SurfaceDatas_K", "PointsData_K", SurfaceDatas_K::NewObject);
  cm().RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
  cm().RegisterClass("MaterialAnim_K", "Material_K", MaterialAnim_K::NewObject);
  cache_ = new ColSurfaceCache_K();
  gData.ColSurfaceCache = cache_;
  triangles_ = new ColTriangleCache_K();
  // Flushed before gData names it, so no other code meets the cache in its unflushed state.
  triangles_->Flush();
  gData.ColTriangleCache = triangles_;
}

SurfaceNodeScope::~SurfaceNodeScope() {
  // The surfaces still alive go with the object system, after the caches.
  gData.ColSurfaceCache = oldCache_;
  gData.ColTriangleCache = oldTriangles_;
  // gData already names the old caches, so surfaces that die later do not reach these through it.
  delete cache_;
  delete triangles_;
}

Surface_K* SurfaceNodeScope::Load(const SurfaceRecord& record, const char* name) {
  const BaseObject_KHdl h = cm().NewResource(Name_K("Surface_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  auto* s = dynamic_cast<Surface_K*>(cm().GetPtr(h));
  if (!s) return nullptr;
  // These bytes last only until Load returns, unlike a big file kept by a fixture.
  const std::vector<uint8_t> data = WriteSurfaceRecord(record);
  void* cursor = const_cast<uint8_t*>(data.data());
  // The limit tells the class manager where this record ends. It is cleared once the read is done,
  // so it does not go on pointing into bytes that are about to be freed.
  cm().SetLoadLimit(data.data() + data.size());
  s->Load(&cursor);
  cm().SetLoadLimit(nullptr);
  s->EndLoad();
  s->AfterEndLoad();
  // The bounding sphere is taken from the record's header and set by hand after loading: the first
  // three numbers are the centre and the fourth is the radius, so {0, 2, 0, 5} is a sphere of
  // radius 5 around (0, 2, 0).
  const ObjectHeaderRecord header = SurfaceHeader(record, Name_K(name).id);
  s->SetBSphere(Sphere_K(Vec3f(header.sphere[0], header.sphere[1], header.sphere[2]), header.sphere[3]));
  return s;
}

PlacedSurface SurfaceNodeScope::Place(const SurfaceRecord& record, const char* name, const Vec3f& at,
                                      const Quat& rotation, float scale) {
  return Place(Load(record, name), name, at, rotation, scale);
}

// Takes a surface already loaded, so one surface can stand in several places, each with its own
// datas and node. The name "FLOOR" gives "FLOOR_data" and "FLOOR_node".
PlacedSurface SurfaceNodeScope::Place(Surface_K* surface, const char* name, const Vec3f& at, const Quat& rotation,
                                      float scale) {
  PlacedSurface out;
  out.surface = surface;
  const BaseObject_KHdl h = cm().NewObject(Name_K("SurfaceDatas_K"), Name_K((std::string(name) + "_data").c_str()));
  ObjectSystemScope::Roots().push_back(h);
  out.datas = dynamic_cast<SurfaceDatas_K*>(cm().GetPtr(h));
  out.node = NewNode((std::string(name) + "_node").c_str());
  out.node->SetObject(surface);
  out.node->SetObjectDatas(h);
  out.node->SetTranslation(at);
  out.node->SetRotation(rotation);
  out.node->SetScale(scale);
  // Everything is attached and the transform set before the node is marked, so the single Update
  // below works from the final state. Both flags are passed, to mark the node as changed and its
  // object as due for an update.
  out.node->Changed(Node_K::NF_CHANGED | Node_K::NF_UPDATE_OBJECT);
  out.node->Update(nullptr, nullptr);
  return out;
}

MaterialAnim_K* SurfaceNodeScope::AddMaterial(const char* name, uint32_t flags) {
  const BaseObject_KHdl ah = cm().NewResource(Name_K("MaterialAnim_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(ah);
  auto* anim = dynamic_cast<MaterialAnim_K*>(cm().GetPtr(ah));
  const BaseObject_KHdl h = cm().NewObject("Material_K");
  ObjectSystemScope::Roots().push_back(h);
  auto* material = dynamic_cast<Material_K*>(cm().GetPtr(h));
  // Both objects are checked before the flags are written through the material's pointer. The
  // flags belong to the inner Material_K; the returned animation only refers to it.
  if (!anim || !material) return nullptr;
  *material->GetCollisionFlag() = flags;
  anim->SetMaterial(Material_KHdl(h));
  return anim;
}
