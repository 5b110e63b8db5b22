#include "engine/core/ClassManager_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/Sys_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"

ClassManager_K::ClassManager_K() {
  classTable_.Resize(16);
  nameTexts_.Resize(16);
  if (gData.Cons) gData.Cons->AddCommand("CloneClass", CloneClassCommand, " ClonedClassName ClassName");
  bfExt_[0].StrCpy(".DRV");
  bfExt_[1].StrCpy(".NRV");
  bfExt_[2].StrCpy(".STR");
  versionNumber_.Sprintf("v1.%02d%s%s", kBFVersion, ".63", ".01");
  version_.Sprintf("%s - Tyrno Studio - Unified Parallel Workflow", versionNumber_.Get());
}

ClassManager_K::~ClassManager_K() = default;

void ClassManager_K::Minimize() {
  HandleManager_K::Minimize();
  classes_.Minimize();
  classTable_.Minimize();
}

void ClassManager_K::InvalidClassSize(long) {}

const char* ClassManager_K::GetNameStrFromId(const Name_K&) {
  // Nothing fills the name-text table, so every name has the empty text.
  return emptyText_;
}

bool ClassManager_K::ExcludeFromSaving(const BaseObject_KHdl&) { return false; }

long ClassManager_K::GetClassIndex(const Name_K& className) const { return TableFind(classTable_, className.id); }

bool ClassManager_K::WouldLoop(const Name_K& className, const Name_K& parent) const {
  // The registered chains are loop-free, so the walk from the parent ends
  // within one step per descriptor unless it comes back to the new class.
  Name_K p = parent;
  for (long steps = 0; steps <= classes_.GetSize() && p.id != 0; ++steps) {
    if (p == className) return true;
    const long i = GetClassIndex(p);
    if (i < 0) return false;
    p = classes_[i].parent;
  }
  return false;
}

long ClassManager_K::NewDescriptor(const ClassDesc_K& desc) {
  const long index = classes_.GetSize();
  S32Hash_K entry;
  entry.key = static_cast<int32_t>(desc.name.id);
  entry.value = static_cast<int32_t>(index);
  // A name registered twice keeps its first descriptor for lookups.
  classTable_.Insert(entry);
  return classes_.Add(desc);
}

void ClassManager_K::RegisterClass(const char* name, const char* parent, ClassFactory_K factory) {
  ClassDesc_K desc;
  desc.name = Name_K(name);
  desc.parent = Name_K(parent);
  desc.factory = factory;
  // A name already registered keeps its first descriptor, so only a new
  // name can close a loop.
  if (desc.name.id != 0 && GetClassIndex(desc.name) < 0 && WouldLoop(desc.name, desc.parent)) {
    Console_K::PrintErrorString(0, "ClassManager_K: class %s refused: its parent %s leads back to it", name,
                                parent ? parent : "");
    return;
  }
  NewDescriptor(desc);
}

void ClassManager_K::RegisterClassType(const char* name, uint8_t set, uint8_t clear) {
  const long i = GetClassIndex(Name_K(name));
  if (i < 0) {
    ExceptionFonc_K("pResult", "ClassManager_K", __LINE__, "");
    return;
  }
  classes_[i].typeFlags = static_cast<uint8_t>((classes_[i].typeFlags | set) & ~clear);
}

bool ClassManager_K::CloneClass(const char* cloneName, const char* sourceName) {
  const Name_K clone(cloneName);
  if (GetClassIndex(clone) >= 0) return false;
  const long source = GetClassIndex(Name_K(sourceName));
  if (source < 0) return false;
  ClassDesc_K desc;
  desc.name = clone;
  desc.parent = classes_[source].parent;
  desc.factory = classes_[source].factory;
  desc.cloneOf = static_cast<int16_t>(source);
  if (WouldLoop(desc.name, desc.parent)) {
    Console_K::PrintErrorString(0, "ClassManager_K: clone %s refused: its parent leads back to it", cloneName);
    return false;
  }
  NewDescriptor(desc);
  return true;
}

bool ClassManager_K::CloneClassFromWords(long count, const char* const* words) {
  if (count != 2 || !words[0] || !words[1]) return false;
  return CloneClass(words[0], words[1]);
}

bool ClassManager_K::CloneClassCommand() {
  Console_K* cons = gData.Cons;
  ClassManager_K* cm = gData.ClassMgr;
  if (!cm) return false;
  const long count = cons ? cons->GetNbParam() : 0;
  const char* words[2] = {nullptr, nullptr};
  for (long i = 1; i < count && i <= 2; ++i) words[i - 1] = cons->GetParamStr(static_cast<int>(i));
  return cm->CloneClassFromWords(count - 1, words);
}

BaseObject_KHdl ClassManager_K::Create(long index, const Name_K& name, uint8_t flags) {
  BaseObject_K* obj = classes_[index].factory();
  if (!obj) {
    Console_K::PrintErrorString(0, "ClassManager_K: no memory for an object of class %d",
                                static_cast<int>(classes_[index].name.id));
    return nullHandle_;
  }
  return CreateNewHandle(obj, name, static_cast<int16_t>(index), flags);
}

namespace {
bool Creatable(long index, const ClassDesc_K* desc, uint32_t id) {
  if (index < 0) {
    Console_K::PrintErrorString(0, "ClassManager_K: class %d is not registered", static_cast<int>(id));
    return false;
  }
  if (!desc->factory) {
    Console_K::PrintErrorString(0, "ClassManager_K: class %d cannot be created (no factory)", static_cast<int>(id));
    return false;
  }
  return true;
}
}  // namespace

BaseObject_KHdl ClassManager_K::NewObject(const Name_K& className, const Name_K& objectName) {
  const long i = GetClassIndex(className);
  if (!Creatable(i, i >= 0 ? &classes_[i] : nullptr, className.id)) return nullHandle_;
  ++classes_[i].counter;
  return Create(i, objectName, 0);
}

BaseObject_KHdl ClassManager_K::NewObject(const Name_K& className) {
  const long i = GetClassIndex(className);
  if (!Creatable(i, i >= 0 ? &classes_[i] : nullptr, className.id)) return nullHandle_;
  char text[17];
  fsprintfID(text, static_cast<unsigned long>(i), classes_[i].counter);
  ++classes_[i].counter;
  return Create(i, Name_K(text), 0);
}

BaseObject_KHdl ClassManager_K::NewObject(const char* className) {
  const long i = GetClassIndex(Name_K(className));
  if (i < 0 || !classes_[i].factory) {
    Console_K::PrintErrorString(0, "ClassManager_K: class %s is not registered or cannot be created",
                                className ? className : "(null)");
    return nullHandle_;
  }
  return NewObject(Name_K(className));
}

BaseObject_KHdl ClassManager_K::NewResource(const Name_K& className, const Name_K& resourceName) {
  const long i = GetClassIndex(className);
  if (!Creatable(i, i >= 0 ? &classes_[i] : nullptr, className.id)) return nullHandle_;
  return Create(i, resourceName, HandleRec_K::RSC);
}

bool ClassManager_K::IsObjectInherit(const Name_K& className, const Name_K& ancestor) const {
  long i = GetClassIndex(className);
  // Registration refuses loops; the step bound keeps the walk finite regardless.
  for (long steps = 0; i >= 0 && steps <= classes_.GetSize(); ++steps) {
    if (classes_[i].parent == ancestor) return true;
    i = GetClassIndex(classes_[i].parent);
  }
  return false;
}

bool ClassManager_K::IsCloneClass(const Name_K& className, Name_K& source) const {
  const long i = GetClassIndex(className);
  if (i >= 0 && classes_[i].cloneOf >= 0) {
    source = classes_[classes_[i].cloneOf].name;
    return true;
  }
  source = className;
  return false;
}

long ClassManager_K::GetCloneClass(const Name_K& className, DynArray_K<Name_K, 32, 0, 1, 4>& out) const {
  out.Empty();
  const long source = GetClassIndex(className);
  if (source < 0) return 0;
  for (long i = 0; i < classes_.GetSize(); ++i)
    if (classes_[i].cloneOf == source) out.Add(classes_[i].name);
  return out.GetSize();
}

Name_K ClassManager_K::GetClassName(const BaseObject_KHdl& h) const {
  const HandleRec_K* rec = GetRec(h);
  if (!rec || rec->classIndex < 0 || rec->classIndex >= classes_.GetSize()) return nullName_;
  return classes_[rec->classIndex].name;
}

bool ClassManager_K::GetClassHdls(const Name_K& className, DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& out) const {
  out.Empty();
  const long cls = GetClassIndex(className);
  if (cls < 0) return false;
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    const HandleRec_K& rec = HandleRecDA[i];
    if (rec.ObjPtr && rec.classIndex == cls) out.Add(BaseObject_KHdl(static_cast<uint32_t>(i), rec.key));
  }
  return true;
}

const BaseObject_KHdl& ClassManager_K::GetObjectByName(const Name_K& name) const {
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    const HandleRec_K& rec = HandleRecDA[i];
    if (rec.ObjPtr && rec.ObjPtr->GetName() == name) return rec.ObjPtr->GetHandle();
  }
  return nullHandle_;
}

const BaseObject_KHdl& ClassManager_K::GetObjectByName(const Name_K& name, const Name_K& className) const {
  const long cls = GetClassIndex(className);
  if (cls < 0) return nullHandle_;
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    const HandleRec_K& rec = HandleRecDA[i];
    if (rec.ObjPtr && rec.classIndex == cls && rec.ObjPtr->GetName() == name) return rec.ObjPtr->GetHandle();
  }
  return nullHandle_;
}

const BaseObject_KHdl& ClassManager_K::GetHandleByName(const Name_K& name) const {
  if (name.id == 0) return nullHandle_;
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    const HandleRec_K& rec = HandleRecDA[i];
    if (rec.ObjPtr && rec.Name == name) return rec.ObjPtr->GetHandle();
  }
  return nullHandle_;
}

void ClassManager_K::CheckRemainingObjects() {}

bool ClassManager_K::LoadU32(uint32_t& out, void** cursor) {
  if (LoadRoom(*cursor) < 4) {
    Console_K::PrintErrorString(0, "ClassManager_K: a resource record ends inside a word");
    return false;
  }
  unsigned char b[4];
  *cursor = Sys_K::MemCpyFrom(b, *cursor, 4);
  out = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  return true;
}

bool ClassManager_K::LoadName(Name_K& out, void** cursor) {
  uint32_t id;
  if (!LoadU32(id, cursor)) return false;
  GetNameFromId(id, out);
  return true;
}

bool ClassManager_K::LoadLink(BaseObject_KHdl& out, void** cursor) {
  uint32_t id;
  if (!LoadU32(id, cursor)) return false;
  out.SetWord(id);
  return true;
}

void ClassManager_K::GetNameFromId(uint32_t id, Name_K& out) const { out = Name_K::FromID(id); }

bool ClassManager_K::UpdateLinkFromId(BaseObject_KHdl& out, const Name_K& id) {
  const long i = IsResourceRef(id);
  if (i < 0) {
    out.SetNull();
    return false;
  }
  const HandleRec_K& rec = HandleRecDA[i];
  if (!rec.ObjPtr) ExceptionFonc_K("HandleRecDA[result].ObjPtr", "ClassManager_K", __LINE__, "");
  if (!(id == rec.Name)) ExceptionFonc_K("Name.ID==HandleRecDA[result].Name.GetID()", "ClassManager_K", __LINE__, "");
  out = BaseObject_KHdl(static_cast<uint32_t>(i), rec.key);
  return true;
}

bool ClassManager_K::UpdateLink(BaseObject_KHdl& slot) {
  const Name_K id = Name_K::FromID(slot.GetWord());
  return UpdateLinkFromId(slot, id);
}
