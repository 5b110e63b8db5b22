/*
 * Builds the class table and patch cache a Surface_K needs, then takes surfaces from raw bytes to
 * completed objects by running their load passes by hand. The constructor puts its own cache in
 * gData and the destructor puts the former one back, so scopes that overlap must end in the
 * reverse order of their creation.
 */
#include "tests/support/SurfaceScope.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SurfaceDatas_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"

SurfaceScope::SurfaceScope() : old_(gData.ColSurfaceCache) {
  // Each base is registered ahead of the classes that name it as parent. Those given nullptr have
  // no creator function here and serve as links in the chain up from the surface and material
  // classes.
  cm().RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  cm().RegisterClass("Object_K", "ResourceObject_K", nullptr);
  cm().RegisterClass("ObjectData_K", "ResourceObject_K", nullptr);
  cm().RegisterClass("Points_K", "Object_K", nullptr);
  cm().RegisterClass("PointsData_K", "ObjectData_K", nullptr);
  cm().RegisterClass("Surface_K", "Points_K", Surface_K::NewObject);
  cm().RegisterClass("SurfaceDatas_K", "PointsData_K", SurfaceDatas_K::NewObject);
  cm().RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
  cm().RegisterClass("MaterialAnim_K", "Material_K", MaterialAnim_K::NewObject);
  cache_ = new ColSurfaceCache_K();
  gData.ColSurfaceCache = cache_;
}

SurfaceScope::~SurfaceScope() {
  // The surfaces still alive go with the object system, after the cache.
  gData.ColSurfaceCache = old_;
  delete cache_;
}

Surface_K* SurfaceScope::Load(const std::vector<uint8_t>& data, long* consumed, const char* name) {
  auto* s = dynamic_cast<Surface_K*>(cm().GetPtr(cm().NewResource(Name_K("Surface_K"), Name_K(name))));
  if (!s) return nullptr;
  void* cursor = const_cast<uint8_t*>(data.data());
  // The limit points into the caller's buffer, so it is set for this one read and cleared straight
  // after it.
  cm().SetLoadLimit(data.data() + data.size());
  s->Load(&cursor);
  cm().SetLoadLimit(nullptr);
  // Load has moved the cursor past what it read, so the distance from the start is the byte count.
  if (consumed) *consumed = static_cast<const uint8_t*>(cursor) - data.data();
  s->EndLoad();
  s->AfterEndLoad();
  return s;
}

MaterialAnim_K* SurfaceScope::AddMaterial(const char* name, uint32_t flags) {
  auto* anim = dynamic_cast<MaterialAnim_K*>(cm().GetPtr(cm().NewResource(Name_K("MaterialAnim_K"), Name_K(name))));
  const BaseObject_KHdl h = cm().NewObject("Material_K");
  auto* material = dynamic_cast<Material_K*>(cm().GetPtr(h));
  if (!anim || !material) return nullptr;
  *material->GetCollisionFlag() = flags;
  anim->SetMaterial(Material_KHdl(h));
  return anim;
}
