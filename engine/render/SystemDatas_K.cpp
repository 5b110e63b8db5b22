/*
 * Builds the engine's default materials, bitmaps and lights and keeps the lists of loaded
 * libraries. A library record is read in two steps: loading fills a list with name ids, and the
 * end of loading turns them into handles of live objects. Console commands turn a word into a
 * data-base path, the path is resolved to an already loaded resource, and its handle joins one of
 * the lists. Name lookups then walk those lists in order and take the first match. Two handle
 * manager stages, set in the constructor, reach the same lists through gCore to mark and shrink
 * them.
 */
#include "engine/render/SystemDatas_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Path_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/MaterialManager_K.h"

namespace {

// Read from gCore at each call, so gCore itself must exist, while the manager may still be null;
// the entry points that can run without one test for it.
ClassManager_K* Cm() { return gCore->ClassMgr; }

// Reads a library's data: n, then n name ids into null-initialised slots.
template <class Hdl>
void LoadIdList(DynArray_K<Hdl, 32, 1, 1, 4>& list, void** cursor, const BaseObject_K& owner) {
  // Emptied first, so that a refused or failed read leaves an empty list and not the elements of
  // an earlier load.
  list.Flush();
  uint32_t n = 0;
  if (!Cm()->LoadU32(n, cursor)) return;
  // Every id takes four bytes of the record: a count beyond what it holds is refused.
  if (static_cast<unsigned long>(n) > Cm()->LoadRoom(*cursor) / 4) {
    // With 20 bytes left after the count, 20 / 4 = 5 ids fit and a count of 6 is refused. Dividing
    // the room, rather than multiplying n by four, keeps a huge count from wrapping round and
    // passing the test.
    ConsoleSink_K::PrintErrorString(~0ull, "Library %s: %u elements do not fit in its record; none read",
                                owner.GetDebugName(), static_cast<unsigned>(n));
    return;
  }
  if (!list.SetSize(static_cast<long>(n), false)) return;
  for (long i = 0; i < list.GetSize(); ++i) {
    list[i].SetNull();
    BaseObject_KHdl id;
    if (!Cm()->LoadLink(id, cursor)) {
      // The read stopped at element i: the list is cut to the i ids already read, so no null slot
      // is left at its end.
      list.SetSize(i, true);
      return;
    }
    list[i] = id;
  }
}

// Each id becomes the handle of the loaded T of that name (a library node
// and the object it carries may share one).
template <class T, class Hdl>
void ResolveIdList(DynArray_K<Hdl, 32, 1, 1, 4>& list) {
  for (long i = 0; i < list.GetSize(); ++i) {
    // The link is updated in a base handle and assigned back, so the same loop serves node and
    // material lists.
    BaseObject_KHdl h = list[i];
    Cm()->UpdateLinkAs<T>(h);
    list[i] = h;
  }
}

template <class Hdl>
void MarkIdList(const DynArray_K<Hdl, 32, 1, 1, 4>& list) {
  for (long i = 0; i < list.GetSize(); ++i) Cm()->MarkHandles(list[i]);
}

// The name id of a library path in its data-base form, whatever separators
// it was written with. Done in place rather than through the system form so
// that it holds whether or not the data-base root is set.
Name_K DBNameOf(const char* path) {
  // Works on a copy, since the caller's path is const. For example "DB:/Props.TGAMEOBJ" and
  // "DB:\Props.TGAMEOBJ" both become "DB:>Props.TGAMEOBJ" and so give the same name id. A path
  // that does not fit is cut to kPathSize - 1 characters.
  char db[kPathSize];
  std::snprintf(db, sizeof db, "%s", path);
  for (char* p = db; *p; ++p)
    if (*p == '\\' || *p == '/') *p = '>';
  return Name_K(db);
}

// Removes the first entry whose record name equals the path's. The name comes from the class
// manager, so the library object itself is not fetched here. False means that nothing was removed:
// a null path, no class manager or no match.
template <class Hdl, int G>
bool RemoveByName(DynArray_K<Hdl, G, 1, 1, 4>& list, const char* path) {
  if (!path || !Cm()) return false;
  const Name_K name = DBNameOf(path);
  for (long i = 0; i < list.GetSize(); ++i)
    if (Cm()->GetRecName(list[i]) == name) {
      list.Remove(i);
      return true;
    }
  return false;
}

// Compares handles, not names or contents; the Load methods use it to keep a library from being
// listed twice.
template <class Hdl, int G>
bool Contains(const DynArray_K<Hdl, G, 1, 1, 4>& list, const BaseObject_KHdl& h) {
  for (long i = 0; i < list.GetSize(); ++i)
    if (list[i] == h) return true;
  return false;
}

// The library of a path that resolves to an object of class T, else null
// (reported: the big file holding it was not read, or the name is another's).
template <class T>
BaseObject_KHdl Library(const char* path) {
  if (!path || !Cm()) return BaseObject_KHdl();
  const BaseObject_KHdl h = Cm()->GetResourceObject(path);
  // A cast of a null pointer gives null, so an unresolved handle and an object of another class
  // both fall through to the message.
  if (dynamic_cast<T*>(Cm()->GetPtr(h))) return h;
  ConsoleSink_K::PrintErrorString(~0ull, "No library %s loaded", path);
  return BaseObject_KHdl();
}

// The manager returns an untyped handle; Hdl must be the handle type that goes with className, as
// nothing here checks the pair.
template <class Hdl>
Hdl NewRsc(const char* className, const char* name) {
  return Hdl(Cm()->NewResource(Name_K(className), Name_K(name)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Libraries.

GameObj_K* GameObj_KHdl::GetPtr() const {
  // The object is looked up through the class manager at each call and no pointer is kept. An
  // object of another class gives null, and IsValid is built on this result.
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<GameObj_K*>(gCore->ClassMgr->GetPtr(*this));
}

MaterialObj_K* MaterialObj_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<MaterialObj_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* GameObj_K::NewObject() { return NewObjectOf<GameObj_K>(); }

// The base class reads its part first because both advance the same cursor. Afterwards the slots
// hold name ids only, and lookups by name must wait for EndLoad.
void GameObj_K::Load(void** cursor) {
  ResourceObject_K::Load(cursor);
  LoadIdList(nodes_, cursor, *this);
}

void GameObj_K::EndLoad() {
  ResourceObject_K::EndLoad();
  ResolveIdList<Node_K>(nodes_);
  // Must follow the resolving above, since GetPtr needs real handles in the slots. Without system
  // data the light is null, and that null is still passed to each node found.
  LightData_K* light = gCore->SystemDatas ? gCore->SystemDatas->GetDefaultLight() : nullptr;
  for (long i = 0; i < nodes_.GetSize(); ++i)
    if (Node_K* n = nodes_[i].GetPtr()) n->SetLight(light);
}

bool GameObj_K::MarkHandles() {
  // A false from the base class ends the marking here and is passed on, leaving the nodes
  // untouched.
  if (!ResourceObject_K::MarkHandles()) return false;
  for (long i = 0; i < nodes_.GetSize(); ++i)
    if (nodes_[i].IsValid()) Cm()->MarkHandles(nodes_[i]);
  return true;
}

// A node that has the name but no object, or an object of another type, does not end the search: a
// later node of the same name can still match.
Node_KHdl GameObj_K::GetObjectByName(const Name_K& name, short type) const {
  for (long i = 0; i < nodes_.GetSize(); ++i) {
    const Node_K* n = nodes_[i].GetPtr();
    if (!n || !(n->GetName() == name)) continue;
    if (type != 0) {
      const Object_K* o = n->GetObject();
      // The object's type is unsigned 16-bit and the argument is signed, so the argument is cast
      // before comparing: -1 is compared as 65535. Uncast, a type of 0x8000 or more would never
      // match.
      if (!o || o->GetType() != static_cast<uint16_t>(type)) continue;
    }
    return nodes_[i];
  }
  return Node_KHdl();
}

BaseObject_K* MaterialObj_K::NewObject() { return NewObjectOf<MaterialObj_K>(); }

void MaterialObj_K::Load(void** cursor) {
  ResourceObject_K::Load(cursor);
  LoadIdList(materials_, cursor, *this);
}

// The material ids become handles here, so GetMaterialByName can find materials only after this
// has run.
void MaterialObj_K::EndLoad() {
  ResourceObject_K::EndLoad();
  ResolveIdList<MaterialAnim_K>(materials_);
}

bool MaterialObj_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (long i = 0; i < materials_.GetSize(); ++i)
    if (materials_[i].IsValid()) Cm()->MarkHandles(materials_[i]);
  return true;
}

// Entries whose material cannot be fetched are skipped; with two materials of one name the earlier
// in the list wins.
MaterialAnim_KHdl MaterialObj_K::GetMaterialByName(const Name_K& name) const {
  for (long i = 0; i < materials_.GetSize(); ++i)
    if (const MaterialAnim_K* m = materials_[i].GetPtr())
      if (m->GetName() == name) return materials_[i];
  return MaterialAnim_KHdl();
}

// ---------------------------------------------------------------------------
// System data.

SystemDatas_K::SystemDatas_K() {
  // Both callbacks capture nothing and read gCore->SystemDatas when they run, so they do nothing
  // while that pointer is null. They are set before the class manager test and are therefore
  // registered even when no resource can be made.
  HandleManager_K::SetStage(HandleManager_K::kMarkSystemDatas, [] {
    if (gCore->SystemDatas) gCore->SystemDatas->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kShrinkSystemDatas, [] {
    if (gCore->SystemDatas) gCore->SystemDatas->Minimize();
  });
  if (!Cm()) return;
  // All these resources are created before any is filled in, because the set-up below links them
  // to one another. The fixed names are what a lookup by resource name would use.
  defaultMaterialAnim_ = NewRsc<MaterialAnim_KHdl>("MaterialAnim_K", "DefaultMaterialAnim");
  defaultMaterial_ = NewRsc<Material_KHdl>("Material_K", "DefaultMaterial");
  bloomMaterial_ = NewRsc<Material_KHdl>("Material_K", "BloomMaterial");
  stencilMaterial_ = NewRsc<Material_KHdl>("Material_K", "StencilMaterial");
  sonarMaterial_ = NewRsc<Material_KHdl>("Material_K", "SonarMaterial");
  radialMBlurMaterial_ = NewRsc<Material_KHdl>("Material_K", "RadialMBlurMaterial");
  flashMaterial_ = NewRsc<Material_KHdl>("Material_K", "FlashMaterial");
  blackMaterial_ = NewRsc<Material_KHdl>("Material_K", "BlackMaterial");
  whiteTexture_ = NewRsc<Bitmap_KHdl>("Bitmap_K", "WhiteTexture");
  blackTexture_ = NewRsc<Bitmap_KHdl>("Bitmap_K", "BlackTexture");
  bloomTexture_ = NewRsc<Bitmap_KHdl>("Bitmap_K", "BloomTexture");
  overdrawMaterial_ = NewRsc<Material_KHdl>("Material_K", "OverdrawMaterial");

  // The bitmaps: white and bloom are all 255, black all 0 (a fresh picture's
  // bytes are zero, so black is black rather than whatever the heap held).
  const auto initBmp = [](const Bitmap_KHdl& h, long size, int fill) {
    // A bitmap that was not created or cannot get its storage is left as it is; the fill must come
    // after InitBmap, which sets up the data it writes to.
    Bitmap_K* b = h.GetPtr();
    if (!b || !b->InitBmap(size, size, Bitmap_K::FMT_16BIT, nullptr, nullptr)) return;
    b->EnableFlag(8);
    // Fills byte by byte, which suits the 16-bit format only because both bytes of a texel are
    // equal: 255 gives 0xFFFF and 0 gives 0x0000.
    std::memset(b->GetDatas(), fill, static_cast<size_t>(b->GetDataSize()));
  };
  initBmp(whiteTexture_, 64, 255);
  initBmp(blackTexture_, 64, 0);
  initBmp(bloomTexture_, 32, 255);

  // Links the defaults in a chain: the animation uses the default material, which uses the white
  // texture in slot 0.
  if (MaterialAnim_K* a = defaultMaterialAnim_.GetPtr()) a->SetMaterial(defaultMaterial_);
  if (Material_K* m = defaultMaterial_.GetPtr()) m->SetBitmap(whiteTexture_, 0);
  if (gCore->MaterialMgr) gCore->MaterialMgr->AddMaterialAnim(defaultMaterialAnim_);
  if (Material_K* m = blackMaterial_.GetPtr()) m->SetBitmap(blackTexture_, 0);
  if (Material_K* m = stencilMaterial_.GetPtr()) {
    m->SetCode(0x10);
    m->EnableRenderFlag(0x1000);
  }
  if (Material_K* m = bloomMaterial_.GetPtr()) {
    m->SetCode(0x0C);
    m->SetDiffuse({0.35f, 0.35f, 0.35f});
    m->SetOpacity(1.0f);
  }
  if (Material_K* m = sonarMaterial_.GetPtr()) {
    m->SetCode(0x0F);
    // Shares the 32 by 32 bitmap filled with 255 above, so a change to that bitmap also shows in
    // this material.
    m->SetBitmap(bloomTexture_, 0);
    m->SetDiffuse({0.5f, 0.5f, 0.5f});
    m->SetEmissive({0.75f, 0.75f, 1.0f});
    m->GetParams() = Vec4f(96, 80, 50, 30);
  }
  if (Material_K* m = radialMBlurMaterial_.GetPtr()) {
    m->SetDiffuse({0.5f, 0.5f, 0.5f});
    m->SetEmissive({1.0f, 0.75f, 0.75f});
    m->GetParams() = Vec4f(64, 64, 64, 64);
  }
  if (Material_K* m = overdrawMaterial_.GetPtr()) {
    m->SetBitmap(whiteTexture_, 0);
    m->SetDiffuse({0.0f, 0.0f, 0.0f});
    m->SetEmissive({0.05f, 0.0f, 0.05f});
    // 0x1020 is the bits 0x1000 and 0x20; the first is the one the stencil material also enables.
    m->SetRenderFlags(0x1020);
    m->Changed();
  }

  defaultLight_ = NewRsc<LightData_KHdl>("LightData_K", "DefaultLight");
  subDefaultLight_ = NewRsc<LightData_KHdl>("LightData_K", "SubDefaultLight");
  // Unlit by default: black light from the front, and only the sub light
  // carries an ambient.
  const float ambient[2] = {0.0f, 0.3f};
  // Index 0 pairs the default light with ambient 0 and index 1 the sub light with 0.3, so both
  // arrays must keep the same order.
  const LightData_KHdl* lights[2] = {&defaultLight_, &subDefaultLight_};
  for (int i = 0; i < 2; ++i) {
    if (LightData_K* l = lights[i]->GetPtr()) {
      l->values.direction = Vec3f(0.0f, 0.0f, 1.0f);
      // Only red, green and blue are set; the alpha the light already had is written back, here
      // and for the ambient.
      l->values.color = Color{0.0f, 0.0f, 0.0f, l->values.color.a};
      l->values.ambient = Color{ambient[i], ambient[i], ambient[i], l->values.ambient.a};
    }
  }
}

// The stages set in the constructor are not withdrawn here, so gCore->SystemDatas must no longer
// point to this object when they next run.
SystemDatas_K::~SystemDatas_K() {
  extGameObjs_.Flush();
  objectLibs_.Flush();
  materialLibs_.Flush();
  fonts_.Flush();
  sysRtcs_.Flush();
}

// True means that the library is listed, whether added now or earlier; false means that the path
// gave no library of this class.
bool SystemDatas_K::LoadObjects(const char* path) {
  const GameObj_KHdl h = Library<GameObj_K>(path);
  if (h.IsNull()) return false;
  if (!Contains(objectLibs_, h)) objectLibs_.Add(h);
  return true;
}

// Only the list entry goes: the library leaves the name lookups and is no longer marked from here,
// but it is not destroyed by this call.
bool SystemDatas_K::RemoveObjects(const char* path) { return RemoveByName(objectLibs_, path); }

bool SystemDatas_K::LoadMaterialLib(const char* path) {
  const MaterialObj_KHdl h = Library<MaterialObj_K>(path);
  if (h.IsNull()) return false;
  if (!Contains(materialLibs_, h)) materialLibs_.Add(h);
  // Looks through all the listed libraries and then the material manager, not just the one named
  // by path, so the first match in load order supplies the debug material. When none is found the
  // previous one stays.
  if (const MaterialAnim_K* a = GetMaterialByName(Name_K("TextureDebugMat")).GetPtr())
    textureDebugMaterial_ = a->GetMaterial();
  return true;
}

bool SystemDatas_K::RemoveMaterialLib(const char* path) { return RemoveByName(materialLibs_, path); }

bool SystemDatas_K::LoadSysRtc(const char* path) {
  const Rtc_KHdl h = Library<Rtc_K>(path);
  // Unlike the other Load methods, this one returns false for a cut-scene that is already listed.
  if (h.IsNull() || Contains(sysRtcs_, h)) return false;
  sysRtcs_.Add(h);
  return true;
}

bool SystemDatas_K::RemoveSysRtc(const char* path) { return RemoveByName(sysRtcs_, path); }

bool SystemDatas_K::LoadFont(const char* path) {
  const Fonts_KHdl h = Library<Fonts_K>(path);
  if (h.IsNull()) return false;
  if (!Contains(fonts_, h)) fonts_.Add(h);
  return true;
}

bool SystemDatas_K::RemoveFont(const char* path) { return RemoveByName(fonts_, path); }

void SystemDatas_K::AddExtGameObj(const GameObj_KHdl& obj) { extGameObjs_.Add(obj); }

// Removes the first equal entry only, so an object added twice must be removed twice.
void SystemDatas_K::RemoveExtGameObj(const GameObj_KHdl& obj) {
  for (long i = 0; i < extGameObjs_.GetSize(); ++i)
    if (extGameObjs_[i] == obj) {
      extGameObjs_.Remove(i);
      return;
    }
}

// Returns the library that holds the node, not the node. An object library therefore hides an
// external object that has a node of the same name and type.
GameObj_KHdl SystemDatas_K::GetGameObjectByObjectName(const Name_K& name, short type) const {
  for (const GameObjList_K* list : {&objectLibs_, &extGameObjs_})
    for (long i = 0; i < list->GetSize(); ++i)
      if (const GameObj_K* lib = (*list)[i].GetPtr())
        if (lib->GetObjectByName(name, type).IsValid()) return (*list)[i];
  return GameObj_KHdl();
}

Node_KHdl SystemDatas_K::GetObjectByName(const Name_K& name, short type) const {
  // The first search picks the library and the second repeats the same test inside it, so both
  // agree on the node.
  const GameObj_K* lib = GetGameObjectByObjectName(name, type).GetPtr();
  return lib ? lib->GetObjectByName(name, type) : Node_KHdl();
}

MaterialAnim_KHdl SystemDatas_K::GetMaterialByName(const Name_K& name) const {
  for (long i = 0; i < materialLibs_.GetSize(); ++i)
    if (const MaterialObj_K* lib = materialLibs_[i].GetPtr()) {
      const MaterialAnim_KHdl m = lib->GetMaterialByName(name);
      // A library without the material does not stop the search; the manager is asked only after
      // every library has failed.
      if (m.IsValid()) return m;
    }
  return gCore->MaterialMgr ? gCore->MaterialMgr->GetMaterialByName(name) : MaterialAnim_KHdl();
}

Rtc_KHdl SystemDatas_K::GetSysRtcByObjectName(const Name_K& name) const {
  for (long i = 0; i < sysRtcs_.GetSize(); ++i)
    if (const Rtc_K* r = sysRtcs_[i].GetPtr())
      if (r->GetName() == name) return sysRtcs_[i];
  return Rtc_KHdl();
}

// The result is a position in fonts_, so an id kept by a caller may stop matching its font once a
// font is removed.
long SystemDatas_K::GetFontId(const Name_K& name) const {
  for (long i = 0; i < fonts_.GetSize(); ++i)
    if (const Fonts_K* f = fonts_[i].GetPtr())
      if (f->GetName() == name) return i;
  return -1;
}

// Run by the mark stage set in the constructor. Marking a library leads to its own MarkHandles,
// which marks its nodes or materials in turn.
void SystemDatas_K::MarkHandles() {
  if (!Cm()) return;
  for (long i = 0; i < extGameObjs_.GetSize(); ++i) Cm()->MarkHandles(extGameObjs_[i]);
  for (long i = 0; i < objectLibs_.GetSize(); ++i) Cm()->MarkHandles(objectLibs_[i]);
  for (long i = 0; i < materialLibs_.GetSize(); ++i) Cm()->MarkHandles(materialLibs_[i]);
  for (long i = 0; i < fonts_.GetSize(); ++i) Cm()->MarkHandles(fonts_[i]);
  for (long i = 0; i < sysRtcs_.GetSize(); ++i) Cm()->MarkHandles(sysRtcs_[i]);
  // Lists each single handle the class holds, including the slots the renderer fills through
  // references. A handle member added to the class must be added here too, or nothing in this
  // method will mark it.
  const BaseObject_KHdl* own[] = {&textureDebugMaterial_, &bloomMaterial_,       &stencilMaterial_,
                                  &sonarMaterial_,        &defaultMaterial_,     &defaultMaterialAnim_,
                                  &whiteTexture_,         &blackMaterial_,       &blackTexture_,
                                  &bloomTexture_,         &radialMBlurMaterial_, &overdrawMaterial_,
                                  &rendererMaterials_[0], &flashMaterial_,       &rendererMaterials_[1],
                                  &rendererMaterial2_,    &rendererBitmap_,      &defaultLight_,
                                  &subDefaultLight_};
  for (const BaseObject_KHdl* h : own)
    if (!h->IsNull()) Cm()->MarkHandles(*h);
}

// Run by the shrink stage set in the constructor.
void SystemDatas_K::Minimize() {
  extGameObjs_.Minimize();
  objectLibs_.Minimize();
  materialLibs_.Minimize();
}

// ---------------------------------------------------------------------------
// Console commands.

namespace {

using LibCall_K = bool (SystemDatas_K::*)(const char*);

// One word, the library's name: the call's result; any other count does nothing.
bool LibraryCommand(const char* suffix, LibCall_K call) {
  // The count includes the command word: parameter 0 is the command, used in the message below,
  // and parameter 1 the library's name.
  ConsoleSink_K* c = &ConsoleSink_K::Get();
  if (!c || c->GetNbParam() != 2) return true;
  if (!gCore->SystemDatas) return false;
  char path[kPathSize];
  // For example "LoadObjectLib Props" gives "DB:>Props.TGAMEOBJ".
  const int n = std::snprintf(path, sizeof path, "DB:>%s%s", c->GetParamStr(1), suffix);
  // snprintf returns the length the whole path needs, so a result of sizeof path or more means it
  // was cut. A cut path could name another library, so it is refused.
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
    ConsoleSink_K::PrintErrorString(~0ull, "%s: library name too long: %.60s", c->GetParamStr(0), c->GetParamStr(1));
    return false;
  }
  return (gCore->SystemDatas->*call)(path);
}

}  // namespace

// Each Load and Remove pair must pass the same suffix, since removal compares the full record
// name.
bool SystemDatas_K::LoadObjectLibCommand() { return LibraryCommand(".TGAMEOBJ", &SystemDatas_K::LoadObjects); }
bool SystemDatas_K::RemoveObjectLibCommand() { return LibraryCommand(".TGAMEOBJ", &SystemDatas_K::RemoveObjects); }
bool SystemDatas_K::LoadMaterialLibCommand() {
  return LibraryCommand(".TOTEMBITMAP", &SystemDatas_K::LoadMaterialLib);
}
bool SystemDatas_K::RemoveMaterialLibCommand() {
  return LibraryCommand(".TOTEMBITMAP", &SystemDatas_K::RemoveMaterialLib);
}
// The suffix adds to the name itself as well as the extension: "Intro" becomes
// "DB:>Intro_RTC.TRTC", so the user types the name without "_RTC".
bool SystemDatas_K::LoadSysRtcCommand() { return LibraryCommand("_RTC.TRTC", &SystemDatas_K::LoadSysRtc); }
bool SystemDatas_K::RemoveSysRtcCommand() { return LibraryCommand("_RTC.TRTC", &SystemDatas_K::RemoveSysRtc); }
bool SystemDatas_K::LoadFontCommand() { return LibraryCommand(".TFONT", &SystemDatas_K::LoadFont); }
bool SystemDatas_K::RemoveFontCommand() { return LibraryCommand(".TFONT", &SystemDatas_K::RemoveFont); }
