/*
 * Wraps a SceneScope in an animation manager that is installed before the scene and removed after
 * it. Skeletons come in by two routes: Load reads them as a resource of an in-memory big file,
 * while LoadDirect hands the bytes straight to the skeleton's own Load. Either way the handle is
 * rooted, so the skeleton lives until the scene is torn down.
 */
#include "tests/support/SkelScope.h"

#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"
#include "tools/bigfile/BigFileWriter.h"

SkelScope::SkelScope() : oldAnim_(gData.AnimationMgr) {
  anim_ = std::make_unique<AnimationManager_K>();
  gData.AnimationMgr = anim_.get();
  scene_ = std::make_unique<SceneScope>();
  cm().RegisterClass("Skel_K", "ObjectData_K", Skel_K::NewObject);
  cm().RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
  cm().RegisterClass("Material_K", "ResourceObject_K", Material_K::NewObject);
  Skel_K::SetMaterialCloner(Material_K::CloneHandle);
}

SkelScope::~SkelScope() {
  // The skeletons go first, giving their registry entries back to the live
  // manager; then the manager.
  scene_.reset();
  gData.AnimationMgr = oldAnim_;
  // gData already names the old manager, so it does not point at a deleted one.
  anim_.reset();
  // The cloner is static state of Skel_K and would otherwise outlast the scope; it is cleared, not
  // set back to an earlier value.
  Skel_K::SetMaterialCloner(nullptr);
}

Skel_K* SkelScope::Load(const char* name, const std::vector<uint8_t>& data, bool endLoad) {
  BigFileWriter w;
  w.AddRecord("Skel_K", name, {}, data);
  BigFileWriter::Layout layout;
  // The bytes are kept as long as the scope. The destructor resets the scene in its body, before
  // members are destroyed, so skeletons die while their bytes still exist.
  files_.push_back(w.Build(&layout));
  const std::vector<uint8_t>& file = files_.back();
  BigFileRsc_K rsc;
  rsc.header = file.data() + layout.blocks[0].records[0];
  rsc.end = file.data() + file.size();
  rsc.fileName = "SKELS.DRV";
  if (!cm().LoadResource(rsc) || !rsc.object) return nullptr;
  ObjectSystemScope::Roots().push_back(rsc.object->GetHandle());
  // With endLoad false the caller gets the skeleton as the load left it and must run EndLoad
  // itself.
  if (endLoad) rsc.object->EndLoad();
  return dynamic_cast<Skel_K*>(rsc.object);
}

Skel_K* SkelScope::LoadDirect(const char* name, const std::vector<uint8_t>& data, long* consumed) {
  Skel_K* skel = NewSkel(name);
  if (!skel) return nullptr;
  void* cursor = const_cast<uint8_t*>(data.data());
  // The class manager's load limit is shared state, so it is narrowed to this record for the one
  // call and then put back.
  const void* oldLimit = cm().GetLoadLimit();
  cm().SetLoadLimit(data.data() + data.size());
  skel->Load(&cursor);
  cm().SetLoadLimit(oldLimit);
  // Load moves the cursor past what it read: a cursor 40 bytes beyond the start gives 40. It is
  // measured before EndLoad, and is not written when no skeleton could be made.
  if (consumed) *consumed = static_cast<const uint8_t*>(cursor) - data.data();
  skel->EndLoad();
  return skel;
}

BaseObject_K* SkelScope::Resource(const char* className, const char* name) {
  const BaseObject_KHdl h = cm().NewResource(Name_K(className), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  return cm().GetPtr(h);
}

Skel_K* SkelScope::NewSkel(const char* name) {
  const BaseObject_KHdl h = cm().NewObject(Name_K("Skel_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  return dynamic_cast<Skel_K*>(cm().GetPtr(h));
}
