/*
 * Sets up the classes and managers that meshes need, then loads resources from byte vectors in the
 * engine's order: links, data, EndLoad, AfterEndLoad. The constructor swaps its own animation and
 * material managers into the global record, and the destructor swaps the old ones back. Material
 * helpers make named resources and write their flag word directly.
 */
#include "tests/support/MeshScope.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/MeshData_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/geometry/RotShapeData_K.h"
#include "engine/geometry/RotShape_K.h"
#include "engine/geometry/Tree_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"

MeshScope::MeshScope() : oldAnimations_(gData.AnimationMgr), oldMaterials_(gData.MaterialMgr) {
  cm().RegisterClass("Points_K", "Object_K", Points_K::NewObject);
  cm().RegisterClass("PointsData_K", "ObjectData_K", PointsDatas_K::NewObject);
  cm().RegisterClass("Mesh_K", "Points_K", Mesh_K::NewObject);
  cm().RegisterClass("MeshData_K", "ObjectData_K", MeshData_K::NewObject);
  cm().RegisterClass("RotShape_K", "Points_K", RotShape_K::NewObject);
  cm().RegisterClass("RotShapeData_K", "ObjectData_K", RotShapeData_K::NewObject);
  cm().RegisterClass("Tree_K", "Object_K", Tree_K::NewObject);
  cm().RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
  cm().RegisterClass("MaterialAnim_K", "Material_K", MaterialAnim_K::NewObject);
  animations_ = new AnimationManager_K();
  gData.AnimationMgr = animations_;
  materials_ = new MaterialManager_K();
  gData.MaterialMgr = materials_;
}

MeshScope::~MeshScope() {
  // The old pointer goes back before the delete, so the global record does not point at a
  // destroyed manager. This body runs before the base scope's destructor.
  gData.AnimationMgr = oldAnimations_;
  delete animations_;
  gData.MaterialMgr = oldMaterials_;
  delete materials_;
}

BaseObject_K* MeshScope::Load(const char* className, const char* name, const ObjectHeaderRecord* header,
                              const std::vector<uint8_t>& data, long* consumed) {
  BaseObject_K* obj = cm().GetPtr(cm().NewResource(Name_K(className), Name_K(name)));
  if (!obj) return nullptr;
  if (header) {
    const std::vector<uint8_t> links = WriteObjectHeader(*header);
    // Header and data are separate buffers, so the cursor and the limit are set anew for the
    // second one. The limit is cleared once the data is read, as both buffers are local.
    void* cursor = const_cast<uint8_t*>(links.data());
    cm().SetLoadLimit(links.data() + links.size());
    obj->LoadLinks(&cursor);
  }
  void* cursor = const_cast<uint8_t*>(data.data());
  cm().SetLoadLimit(data.data() + data.size());
  obj->Load(&cursor);
  cm().SetLoadLimit(nullptr);
  // Measured before the completion passes, straight from how far Load moved the cursor: a record
  // of 40 bytes read to its end gives 40.
  if (consumed) *consumed = static_cast<const uint8_t*>(cursor) - data.data();
  obj->EndLoad();
  obj->AfterEndLoad();
  return obj;
}

Material_K* MeshScope::AddMaterial(const char* name, uint32_t flags) {
  auto* m = dynamic_cast<Material_K*>(cm().GetPtr(cm().NewResource(Name_K("Material_K"), Name_K(name))));
  if (m) *m->GetCollisionFlag() = flags;
  return m;
}

MaterialAnim_K* MeshScope::AddMaterialAnim(const char* name, uint32_t flags, bool registered) {
  auto* anim = dynamic_cast<MaterialAnim_K*>(cm().GetPtr(cm().NewResource(Name_K("MaterialAnim_K"), Name_K(name))));
  // The driven material is a plain object without a name, unlike the animation, which is a named
  // resource. The animation's handle to it is set before the optional registration.
  const BaseObject_KHdl h = cm().NewObject("Material_K");
  auto* material = dynamic_cast<Material_K*>(cm().GetPtr(h));
  if (!anim || !material) return nullptr;
  *material->GetCollisionFlag() = flags;
  anim->SetMaterial(Material_KHdl(h));
  if (registered) materials_->AddMaterialAnim(MaterialAnim_KHdl(anim->GetHandle()));
  return anim;
}
