/*
 * Keeps a table of class descriptors found by name id, creates objects and resources through their
 * factories, and loads resources out of big-file records. Registration has to come first, because
 * creating, cloning and loading all turn a class name into a descriptor index, which then goes
 * into the object's handle record. Loading a record takes two steps, links and then data, each
 * reading through a cursor under the handle manager's load limit. Separate methods run the
 * completion passes within a time budget and refuse objects whose followed links form a loop. The
 * console commands are plain functions that reach the same methods through gCore.
 */
#include "engine/core/ClassManager_K.h"

#include "engine/core/Timer_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/HandleStream_K.h"
#include "engine/core/Pack_K.h"
#include "engine/core/Path_K.h"
#include "engine/core/StreamFile_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/XRamManager_K.h"

ClassManager_K::ClassManager_K() {
  classTable_.Resize(16);
  nameTexts_.Resize(16);
  ConsoleSink_K& cons = ConsoleSink_K::Get();
  // The callbacks receive no object, so each finds the manager through gCore->ClassMgr when the
  // command runs.
  cons.AddCommand("CloneClass", CloneClassCommand, " ClonedClassName ClassName");
  cons.AddCommand("OpenBF", OpenBFCommand, " [BigFileName] [StreamAgentInherit=Default StreamAgent_K]");
  cons.AddCommand("OpenBFS", OpenBFSCommand, " [BigFileName]");
  cons.AddCommand("ForceBF", ForceBFCommand, "No Comment");
  cons.AddCommand("CloseBF", CloseBFCommand, "No Comment");
  // The first extension ends the path of a big file and the third follows it for the stream file:
  // "LEVEL" becomes the prefix plus "LEVEL.DRV", and the prefix plus "LEVEL.DRV.STR".
  bfExt_[0].StrCpy(".DRV");
  bfExt_[1].StrCpy(".NRV");
  bfExt_[2].StrCpy(".STR");
  versionNumber_.Sprintf("v1.%02d%s%s", kBFVersion, ".63", ".01");
  version_.Sprintf("%s - Tyrno Studio - Unified Parallel Workflow", versionNumber_.Get());
}

ClassManager_K::~ClassManager_K() = default;

namespace {
// Null until Install is called. OpenBigFile and CloseBigFile both test for null and then work with
// the manager's own reader_.
StreamAgents_K* installedAgents = nullptr;
}  // namespace

StreamAgents_K* StreamAgents_K::Get() { return installedAgents; }

// Stores the pointer and nothing more: agents installed earlier are not deleted, and installing
// null sends OpenBigFile back to its own reader.
void StreamAgents_K::Install(StreamAgents_K* agents) { installedAgents = agents; }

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

// A negative result means the class is not registered, and callers test for it before indexing
// classes_. NewDescriptor appends, so an index handed out earlier keeps its meaning when more
// classes arrive.
long ClassManager_K::GetClassIndex(const Name_K& className) const { return TableFind(classTable_, className.id); }

// Climbs from the proposed parent looking for the new class's own name. Registering A under B when
// B already names A as its parent visits B, then A, and returns true; a class that is its own
// parent matches at once. An unregistered parent ends the climb with false, so a child may be
// registered before its parent, which is how a later registration can close a loop.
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

// The size is read before Add, so the table entry names the slot the descriptor is about to take.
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
  // Cut to the size of the field and still zero-terminated. GetClassText shows this copy, since a
  // name id cannot be turned back into text here.
  std::snprintf(desc.text, sizeof desc.text, "%s", name ? name : "");
  // A name already registered keeps its first descriptor, so only a new
  // name can close a loop.
  if (desc.name.id != 0 && GetClassIndex(desc.name) < 0 && WouldLoop(desc.name, desc.parent)) {
    ConsoleSink_K::PrintErrorString(0, "ClassManager_K: class %s refused: its parent %s leads back to it", name,
                                parent ? parent : "");
    return;
  }
  NewDescriptor(desc);
}

// Changes the flags LoadResourceData reads to pick external memory or deferred loading, so it has
// to run after the class is registered and before its resources load.
void ClassManager_K::RegisterClassType(const char* name, uint8_t set, uint8_t clear) {
  const long i = GetClassIndex(Name_K(name));
  if (i < 0) {
    ExceptionFonc_K("pResult", "ClassManager_K", __LINE__, "");
    return;
  }
  // A bit given in both masks ends up cleared. Flags 0x01 with set 0x06 and clear 0x02 become
  // 0x07, then 0x05.
  classes_[i].typeFlags = static_cast<uint8_t>((classes_[i].typeFlags | set) & ~clear);
}

// The clone takes the source's factory and parent, so it is a sibling of the source and not its
// child; cloneOf is what ties the two together. A clone name already registered, or an unknown
// source, is refused without a message.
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
  // A new name can already be somebody's parent. If S has parent P, and P was registered under a
  // still unknown C, cloning S as C would give C, P, C.
  if (WouldLoop(desc.name, desc.parent)) {
    ConsoleSink_K::PrintErrorString(0, "ClassManager_K: clone %s refused: its parent leads back to it", cloneName);
    return false;
  }
  NewDescriptor(desc);
  return true;
}

// Takes exactly the two words, clone name first and source second; fewer, more or a null word is
// refused.
bool ClassManager_K::CloneClassFromWords(long count, const char* const* words) {
  if (count != 2 || !words[0] || !words[1]) return false;
  return CloneClass(words[0], words[1]);
}

bool ClassManager_K::CloneClassCommand() {
  ConsoleSink_K* cons = &ConsoleSink_K::Get();
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return false;
  const long count = cons ? cons->GetNbParam() : 0;
  const char* words[2] = {nullptr, nullptr};
  // Word 0 is the command itself, so "CloneClass A B" counts 3 and passes 2 words on. The loop
  // stops at the array's two places, while the full count still goes on, so a line with extra
  // words is refused.
  for (long i = 1; i < count && i <= 2; ++i) words[i - 1] = cons->GetParamStr(static_cast<int>(i));
  return cm->CloneClassFromWords(count - 1, words);
}

// Does not check the index or the factory: callers have to pass Creatable first. The flags go into
// the new handle record, 0 for a plain object and RSC for a resource.
BaseObject_KHdl ClassManager_K::Create(long index, const Name_K& name, uint8_t flags) {
  BaseObject_K* obj = classes_[index].factory();
  if (!obj) {
    ConsoleSink_K::PrintErrorString(0, "ClassManager_K: no memory for an object of class %d",
                                static_cast<int>(classes_[index].name.id));
    return nullHandle_;
  }
  return CreateNewHandle(obj, name, static_cast<int16_t>(index), flags);
}

namespace {
// The index is tested before desc is touched, because callers pass a null descriptor for an
// unregistered class. Messages give the class by id, as no text is known for it.
bool Creatable(long index, const ClassDesc_K* desc, uint32_t id) {
  if (index < 0) {
    ConsoleSink_K::PrintErrorString(0, "ClassManager_K: class %d is not registered", static_cast<int>(id));
    return false;
  }
  if (!desc->factory) {
    ConsoleSink_K::PrintErrorString(0, "ClassManager_K: class %d cannot be created (no factory)", static_cast<int>(id));
    return false;
  }
  return true;
}
}  // namespace

BaseObject_KHdl ClassManager_K::NewObject(const Name_K& className, const Name_K& objectName) {
  const long i = GetClassIndex(className);
  if (!Creatable(i, i >= 0 ? &classes_[i] : nullptr, className.id)) return nullHandle_;
  // Advances for named objects too, and before creation, so the automatic names of the overload
  // below skip a number for each one, even when the factory then fails.
  ++classes_[i].counter;
  return Create(i, objectName, 0);
}

BaseObject_KHdl ClassManager_K::NewObject(const Name_K& className) {
  const long i = GetClassIndex(className);
  if (!Creatable(i, i >= 0 ? &classes_[i] : nullptr, className.id)) return nullHandle_;
  char text[17];
  // The automatic name is made from the class index and the class's running counter, so two
  // objects of one class get different numbers.
  fsprintfID(text, static_cast<unsigned long>(i), classes_[i].counter);
  // Advanced before the factory runs, so an object of the same class created from inside it does
  // not receive the same number.
  ++classes_[i].counter;
  return Create(i, Name_K(text), 0);
}

// Repeats the checks of the overload it calls so that the message can show the class name as text,
// where that overload has just an id.
BaseObject_KHdl ClassManager_K::NewObject(const char* className) {
  const long i = GetClassIndex(Name_K(className));
  if (i < 0 || !classes_[i].factory) {
    ConsoleSink_K::PrintErrorString(0, "ClassManager_K: class %s is not registered or cannot be created",
                                className ? className : "(null)");
    return nullHandle_;
  }
  return NewObject(Name_K(className));
}

// Leaves the class counter alone, so loading resources does not shift the automatic names of
// objects. LoadResourceLink creates its objects here.
BaseObject_KHdl ClassManager_K::NewResource(const Name_K& className, const Name_K& resourceName) {
  const long i = GetClassIndex(className);
  if (!Creatable(i, i >= 0 ? &classes_[i] : nullptr, className.id)) return nullHandle_;
  return Create(i, resourceName, HandleRec_K::RSC);
}

// Compares parents, not the class itself, so a class does not inherit from itself. The parent's
// name is compared before it is looked up, so an ancestor that was not registered can still match.
bool ClassManager_K::IsObjectInherit(const Name_K& className, const Name_K& ancestor) const {
  long i = GetClassIndex(className);
  // Registration refuses loops; the step bound keeps the walk finite regardless.
  for (long steps = 0; i >= 0 && steps <= classes_.GetSize(); ++steps) {
    if (classes_[i].parent == ancestor) return true;
    i = GetClassIndex(classes_[i].parent);
  }
  return false;
}

// Writes source in both cases: a class that is not a clone, or is unknown, gets its own name back
// with false. It goes one step back: if C was cloned from B and B from A, C gives B.
bool ClassManager_K::IsCloneClass(const Name_K& className, Name_K& source) const {
  const long i = GetClassIndex(className);
  if (i >= 0 && classes_[i].cloneOf >= 0) {
    source = classes_[classes_[i].cloneOf].name;
    return true;
  }
  source = className;
  return false;
}

// Lists direct clones in registration order; a clone of a clone belongs to the clone it was made
// from. The list is emptied even when the class is unknown.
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
  // The index comes from the record, so its range is checked before classes_ is read; a negative
  // one gives the null name.
  if (!rec || rec->classIndex < 0 || rec->classIndex >= classes_.GetSize()) return nullName_;
  return classes_[rec->classIndex].name;
}

// Matches the exact class, not the classes derived from it. False means the class is unknown; a
// known class without objects gives true and an empty list.
bool ClassManager_K::GetClassHdls(const Name_K& className, DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& out) const {
  out.Empty();
  const long cls = GetClassIndex(className);
  if (cls < 0) return false;
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    const HandleRec_K& rec = HandleRecDA[i];
    // A handle is the record's index together with its current key, so it can be rebuilt from the
    // record without asking the object.
    if (rec.ObjPtr && rec.classIndex == cls) out.Add(BaseObject_KHdl(static_cast<uint32_t>(i), rec.key));
  }
  return true;
}

// Walks the records in index order and asks each living object for its name, so the lowest index
// wins when several share it. The cost grows with the number of records.
const BaseObject_KHdl& ClassManager_K::GetObjectByName(const Name_K& name) const {
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    const HandleRec_K& rec = HandleRecDA[i];
    if (rec.ObjPtr && rec.ObjPtr->GetName() == name) return rec.ObjPtr->GetHandle();
  }
  return nullHandle_;
}

// The class must match exactly. This finds the right object when a name is shared across classes,
// where the overload above stops at the first.
const BaseObject_KHdl& ClassManager_K::GetObjectByName(const Name_K& name, const Name_K& className) const {
  const long cls = GetClassIndex(className);
  if (cls < 0) return nullHandle_;
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    const HandleRec_K& rec = HandleRecDA[i];
    if (rec.ObjPtr && rec.classIndex == cls && rec.ObjPtr->GetName() == name) return rec.ObjPtr->GetHandle();
  }
  return nullHandle_;
}

// Compares the name kept in the handle record, where GetObjectByName asks the object itself. Id 0
// is refused first, or the first living record with a zero name would match.
const BaseObject_KHdl& ClassManager_K::GetHandleByName(const Name_K& name) const {
  if (name.id == 0) return nullHandle_;
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    const HandleRec_K& rec = HandleRecDA[i];
    if (rec.ObjPtr && rec.Name == name) return rec.ObjPtr->GetHandle();
  }
  return nullHandle_;
}

void ClassManager_K::CheckRemainingObjects() {}

// Checks the room left before the load limit, so a short record leaves both out and the cursor as
// they were.
bool ClassManager_K::LoadU32(uint32_t& out, void** cursor) {
  if (LoadRoom(*cursor) < 4) {
    ConsoleSink_K::PrintErrorString(0, "ClassManager_K: a resource record ends inside a word");
    return false;
  }
  unsigned char b[4];
  *cursor = Sys_K::MemCpyFrom(b, *cursor, 4);
  // Words are stored with the high byte first and joined byte by byte, so neither alignment nor
  // the machine's byte order matters: 00 00 01 2C gives 300.
  out = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  return true;
}

bool ClassManager_K::LoadName(Name_K& out, void** cursor) {
  uint32_t id;
  if (!LoadU32(id, cursor)) return false;
  GetNameFromId(id, out);
  return true;
}

// The slot holds a raw resource id after this, not a usable handle. UpdateLink has to replace it
// once the target is loaded, and until then it must not be followed.
bool ClassManager_K::LoadLink(BaseObject_KHdl& out, void** cursor) {
  uint32_t id;
  if (!LoadU32(id, cursor)) return false;
  out.SetWord(id);
  return true;
}

void ClassManager_K::GetNameFromId(uint32_t id, Name_K& out) const { out = Name_K::FromID(id); }

// Resolves by name alone, whatever the class of the record found. A name that is not loaded sets
// the link to null and returns false.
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

// Follows the records that share a name and returns the index of the first with exactly this
// class, or -1. The step bound ends the walk after as many steps as there are records.
long ClassManager_K::FindResourceOfClass(const Name_K& name, long classIndex) const {
  for (long i = IsResourceRef(name), steps = 0; i >= 0 && steps < static_cast<long>(recCount_);
       i = NextResourceOfName(i), ++steps)
    if (HandleRecDA[i].classIndex == classIndex) return i;
  return -1;
}

bool ClassManager_K::UpdateLink(BaseObject_KHdl& slot) {
  // The id is copied out of the slot first, because resolving overwrites that same slot with the
  // handle or null.
  const Name_K id = Name_K::FromID(slot.GetWord());
  return UpdateLinkFromId(slot, id);
}

// ---------------------------------------------------------------------------
// Loading resources from big files.

namespace {

// Has no limit check, unlike LoadU32: the caller guarantees four readable bytes.
uint32_t GetBE32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Sets the load limit for one read and puts the previous one back.
class LoadLimitScope {
 public:
  // The old limit is saved by the initialiser, before the body sets the new one, so scopes can
  // nest and each return path restores the right limit.
  LoadLimitScope(HandleManager_K& hm, const void* end) : hm_(hm), saved_(hm.GetLoadLimit()) { hm.SetLoadLimit(end); }
  ~LoadLimitScope() { hm_.SetLoadLimit(saved_); }

 private:
  HandleManager_K& hm_;
  const void* saved_;
};

}  // namespace

// Six big-endian words, 24 bytes, which the caller must have checked are there. The size counts
// what follows the header, links first and then data: with size 100 and RscLinkSize 20, the data
// starts 20 bytes after the header and has 80 stored bytes.
RscHeader_K RscHeader_K::Read(const unsigned char* p) {
  RscHeader_K h;
  h.size = GetBE32(p);
  h.RscLinkSize = GetBE32(p + 4);
  h.RscDataSize = GetBE32(p + 8);
  h.packed = GetBE32(p + 12);
  h.classId = GetBE32(p + 16);
  h.nameId = GetBE32(p + 20);
  return h;
}

void ClassManager_K::ReportRecord(const BigFileRsc_K& rsc, const RscHeader_K& h, const char* what) {
  ConsoleSink_K::PrintErrorString(0, "BigFile %s: resource %d of class %d: %s", rsc.fileName ? rsc.fileName : "",
                              static_cast<int>(h.nameId), static_cast<int>(h.classId), what);
}

// Checks the sizes that LoadResourceLink and LoadResourceData rely on, as both read the header
// again without testing it. After a false result h may or may not have been filled.
bool ClassManager_K::CheckRecord(const BigFileRsc_K& rsc, RscHeader_K& h) {
  // The order of the two pointers is tested before the cast: a negative distance would turn into a
  // huge unsigned one and pass the size test.
  if (!rsc.header || !rsc.end || rsc.end < rsc.header ||
      static_cast<unsigned long>(rsc.end - rsc.header) < RscHeader_K::kSize) {
    ConsoleSink_K::PrintErrorString(0, "BigFile %s: a resource record header runs past its block",
                                rsc.fileName ? rsc.fileName : "");
    return false;
  }
  h = RscHeader_K::Read(rsc.header);
  // Cannot wrap below zero, since the test above guaranteed room for the header.
  const unsigned long room = static_cast<unsigned long>(rsc.end - rsc.header) - RscHeader_K::kSize;
  if (h.size > room) {
    ReportRecord(rsc, h, "the record runs past its block");
    return false;
  }
  // Has to precede the subtraction below, which would wrap if the links were larger than the
  // record.
  if (h.RscLinkSize > h.size) {
    ReportRecord(rsc, h, "the link stream is larger than the record");
    return false;
  }
  const unsigned long stored = h.size - h.RscLinkSize;
  if (!h.packed) {
    // The data may be shorter than what is stored: with 80 stored bytes a data size of 70 passes
    // and 81 is refused.
    if (h.RscDataSize > stored) {
      ReportRecord(rsc, h, "the data size is larger than the record");
      return false;
    }
    return true;
  }
  unsigned long unpacked = 0, packedSize = 0;
  const unsigned char* data = rsc.header + RscHeader_K::kSize + h.RscLinkSize;
  // The packed size must cover at least its own header and end within the stored bytes.
  if (!UnPack_K::ReadHeader(data, stored, unpacked, packedSize) || packedSize > stored ||
      packedSize < UnPack_K::kHeaderSize) {
    ReportRecord(rsc, h, "the packed data does not fit in the record");
    return false;
  }
  // LoadResourceData sets the load limit from RscDataSize, so the two sizes must agree or an
  // object's Load could run on past the unpacked bytes.
  if (unpacked != h.RscDataSize) {
    ReportRecord(rsc, h, "the packed data's size differs from the data size");
    return false;
  }
  if (!rsc.unpackArea || unpacked > rsc.unpackCapacity) {
    ReportRecord(rsc, h, "the unpacked data does not fit in the unpack area");
    return false;
  }
  return true;
}

// The check must come first, then links, which create the object, then data, which looks it up
// again by name. False also covers a resource that is already loaded, not just a broken record;
// rsc.object is null in both cases.
bool ClassManager_K::LoadResource(BigFileRsc_K& rsc) {
  rsc.object = nullptr;
  RscHeader_K h;
  if (!CheckRecord(rsc, h)) return false;
  if (!LoadResourceLink(rsc)) return false;
  if (!LoadResourceData(rsc)) {
    // A resource without its data is not left for the passes to complete.
    if (rsc.object) DeleteHandle(rsc.object->GetHandle());
    // The handle was just deleted, so the caller must not be left with the old pointer.
    rsc.object = nullptr;
    return false;
  }
  return true;
}

bool ClassManager_K::LoadResourceLink(BigFileRsc_K& rsc) {
  const RscHeader_K h = RscHeader_K::Read(rsc.header);
  const Name_K name = Name_K::FromID(h.nameId);
  // A record whose name is loaded is skipped, unless what holds the name is
  // of another class: a library node and the object it carries may share a
  // name, and the second then loads beside the first (links that ask for
  // its class find it, UpdateLinkAs).
  const long cls = GetClassIndex(Name_K::FromID(h.classId));
  const long first = IsResourceRef(name);
  // If the name is held by class 3 and the record is of class 5, the search gives -1 and the
  // record loads beside the holder; if a holder is of class 5 too, the record is skipped. For an
  // unregistered class the holder counts as found.
  const long found = first >= 0 && cls >= 0 ? FindResourceOfClass(name, cls) : first;
  if (found >= 0) {
    const HandleRec_K& rec = HandleRecDA[found];
    if (!rec.ObjPtr) ExceptionFonc_K("HandleRecDA[result].ObjPtr", "ClassManager_K", __LINE__, "");
    if (!(rec.Name == name)) ExceptionFonc_K("HandleRecDA[result].Name==pRscName", "ClassManager_K", __LINE__, "");
    return false;
  }
  BaseObject_KHdl hdl;
  {
    // The name is taken by another class on purpose: not a fault to report.
    const bool updating = gCore->UpdatingResource;
    if (first >= 0) gCore->UpdatingResource = true;
    hdl = NewResource(Name_K::FromID(h.classId), name);
    // Puts back the previous value and not false, since an outer caller may have set the flag
    // already.
    gCore->UpdatingResource = updating;
  }
  BaseObject_K* obj = GetPtr(hdl);
  if (!obj) return false;
  rsc.object = obj;
  const unsigned char* start = rsc.header + RscHeader_K::kSize;
  void* cursor = const_cast<unsigned char*>(start);
  {
    // Ends the reading at the link stream, so that an object asking for too many links fails
    // instead of taking data bytes for ids.
    LoadLimitScope limit(*this, start + h.RscLinkSize);
    obj->LoadLinks(&cursor);
  }
  // A mismatch is reported but the load goes on: the data start is worked out from the header, not
  // from this cursor, so a miscount here does not shift it.
  if (static_cast<const unsigned char*>(cursor) != start + h.RscLinkSize) {
    ExceptionFonc_K("CurRscSize==RscHeader.RscLinkSize", "ClassManager_K", __LINE__, "");
    ReportRecord(rsc, h, "its links did not read the declared link size");
  }
  return true;
}

// Needs LoadResourceLink to have created the object. The data then takes one of four ways:
// unpacked and read, copied raw to external memory, put off until later, or read straight from the
// file block. True covers the deferred case too, where nothing has been read yet.
bool ClassManager_K::LoadResourceData(BigFileRsc_K& rsc) {
  const RscHeader_K h = RscHeader_K::Read(rsc.header);
  // The record's own resource: of its name and, when several share it, of its class.
  const Name_K name = Name_K::FromID(h.nameId);
  long found = IsResourceRef(name);
  if (found >= 0) {
    const long own = FindResourceOfClass(name, GetClassIndex(Name_K::FromID(h.classId)));
    if (own >= 0) found = own;
  }
  if (found < 0) {
    ExceptionFonc_K("result>=0", "ClassManager_K", __LINE__, "LoadResourceData Unknown Object");
    return false;
  }
  HandleRec_K& rec = HandleRecDA[found];
  BaseObject_K* obj = rec.ObjPtr;
  if (!obj) return false;
  const uint8_t typeFlags =
      rec.classIndex >= 0 && rec.classIndex < classes_.GetSize() ? classes_[rec.classIndex].typeFlags : 0;
  const unsigned char* data = rsc.header + RscHeader_K::kSize + h.RscLinkSize;
  const unsigned long stored = h.size - h.RscLinkSize;
  // Borrows the file name for the length of this call. The scope object below empties it on each
  // return, so the pointer does not outlive rsc.
  loadFile_ = rsc.fileName ? rsc.fileName : "";
  struct FileScope {
    const char*& slot;
    ~FileScope() { slot = ""; }
  } fileScope{loadFile_};

  // Tested before the class flags, so a packed record is unpacked and read at once even if its
  // class asks for external memory or deferral.
  if (h.packed) {
    UnPack_K unpack(data, stored, rsc.unpackArea, rsc.unpackCapacity);
    if (!unpack.IsValid() || unpack.GetUnPackedSize() != h.RscDataSize) {
      ReportRecord(rsc, h, "its packed data is broken");
      return false;
    }
    void* cursor = rsc.unpackArea;
    {
      // The object reads from the unpack area, so the limit is measured there and not in the file
      // block.
      LoadLimitScope limit(*this, rsc.unpackArea + h.RscDataSize);
      obj->Load(&cursor);
    }
    if (static_cast<unsigned char*>(cursor) != rsc.unpackArea + h.RscDataSize) {
      ExceptionFonc_K("CurRscSize==RscHeader.RscDataSize", "ClassManager_K", __LINE__, "");
      ReportRecord(rsc, h, "its Load did not read the declared data size");
    }
    rec.Flag = static_cast<uint8_t>((rec.Flag & ~HandleRec_K::STREAM_QUEUED) | HandleRec_K::LOADED);
    return true;
  }

  if ((typeFlags & ClassDesc_K::XRAM_DATA) && gCore->XRamMgr) {
    // Rounds up to a multiple of 32: 100 becomes 131 and then 128, while 128 stays 128.
    const unsigned long rounded = (h.RscDataSize + 31ul) & ~31ul;
    // If no block, block address or staging buffer can be had, control falls through to the
    // deferred or ordinary load below.
    const short block = gCore->XRamMgr->AllocBlock(static_cast<long>(rounded), static_cast<long>(obj->GetHandle().GetWord()), -1);
    if (block >= 0) {
      unsigned char* dst = gCore->XRamMgr->GetBlockPtr(block);
      if (dst) {
        rec.xramBlock = block;
        // The rounded copy may reach past the block of the file; pad it.
        unsigned char* staged = static_cast<unsigned char*>(K_Alloc(rounded ? rounded : 1, "XRam copy", __FILE__, __LINE__, 32));
        if (staged) {
          std::memset(staged, 0, rounded);
          std::memcpy(staged, data, h.RscDataSize);
          gCore->XRamMgr->Write(staged, static_cast<long>(reinterpret_cast<intptr_t>(dst)), rounded, false);
          K_Free(staged);
          // The object's Load is not called on this path, and the record is marked XRAM instead of
          // LOADED.
          rec.Flag |= HandleRec_K::XRAM;
          return true;
        }
        // Taken out of the record before the block is freed below, so the record does not name a
        // block that may go to another owner.
        rec.xramBlock = -1;
      }
      gCore->XRamMgr->FreeBlock(block);
    }
  }
  // The caller decides whether putting off is allowed: the same record passed with allowDefer
  // false is read at once.
  if ((typeFlags & ClassDesc_K::STREAM_DATA) && rsc.allowDefer) {
    rec.Flag |= HandleRec_K::STREAM_DEFER;
    return true;
  }
  // Changes two bits and keeps the others, such as the resource mark.
  rec.Flag = static_cast<uint8_t>((rec.Flag & ~HandleRec_K::STREAM_QUEUED) | HandleRec_K::LOADED);
  void* cursor = const_cast<unsigned char*>(data);
  {
    // The limit is the declared data size, not the stored size, so spare bytes at the end of a
    // record are not read.
    LoadLimitScope limit(*this, data + h.RscDataSize);
    obj->Load(&cursor);
  }
  if (static_cast<const unsigned char*>(cursor) != data + h.RscDataSize) {
    ExceptionFonc_K("CurRscSize==RscHeader.RscDataSize", "ClassManager_K", __LINE__, "");
    ReportRecord(rsc, h, "its Load did not read the declared data size");
  }
  return true;
}

// Gives a bare pointer, which has no key and so cannot tell when the object is deleted; a handle
// can.
bool ClassManager_K::UpdateLinkPtr(BaseObject_K*& slot, uint32_t id) {
  const long i = IsResourceRef(Name_K::FromID(id));
  if (i < 0) {
    slot = nullptr;
    return false;
  }
  if (!HandleRecDA[i].ObjPtr) ExceptionFonc_K("HandleRecDA[result].ObjPtr", "ClassManager_K", __LINE__, "");
  slot = HandleRecDA[i].ObjPtr;
  return slot != nullptr;
}

BaseObject_KHdl ClassManager_K::GetResourceObject(const char* path) {
  if (!path) return nullHandle_;
  char work[kPathSize];
  std::snprintf(work, sizeof work, "%s", path);
  const char* root = gCore->DBPath.Get();
  // An empty root is ruled out first, as comparing zero characters would match any path.
  if (root[0] && !std::strncmp(work, root, std::strlen(root))) {
    char db[kPathSize];
    PathSysToDB(work, db);
    std::snprintf(work, sizeof work, "%s", db);
  } else {
    // Any other path is taken as a database path with its separators written as backslashes: "A\B"
    // is looked up as "A>B".
    for (char* p = work; *p; ++p)
      if (*p == '\\') *p = '>';
  }
  const long i = IsResourceRef(Name_K(work));
  if (i < 0 || !HandleRecDA[i].ObjPtr) return nullHandle_;
  return BaseObject_KHdl(static_cast<uint32_t>(i), HandleRecDA[i].key);
}

BaseObject_KHdl ClassManager_K::AssumeGetResourceObject(const char* path) {
  const BaseObject_KHdl h = GetResourceObject(path);
  if (GetPtr(h)) return h;
  return ClassManager_K::GetResourceObject(path);
}

bool ClassManager_K::OpenBigFile(const char* name, const Name_K& agentClass, bool) {
  if (!name || !name[0]) return false;
  String_K<512> path;
  path.Sprintf("%s%s%s", bigFilePrefix.Get(), name, bfExt_[0].Get());
  // Must leave a place for the closing zero, because the path is converted into buffers of
  // kPathSize. Overlong paths are refused, not cut, so a wrong file is not opened by accident.
  if (path.StrLen() >= kPathSize) {
    ConsoleSink_K::PrintErrorString(0, "OpenBF: path longer than %zu characters refused: %.60s", kPathSize - 1, path.Get());
    return false;
  }
  if (StreamAgents_K* agents = StreamAgents_K::Get()) {
    bool opened = false;
    // The agents' return value says whether they took the request, and opened whether it worked. A
    // false return means the manager opens the file itself.
    if (agents->OpenBigFile(path.Get(), agentClass, opened, reader_)) return opened;
  }
  // Without a script manager (or a stream agent class) the class manager
  // owns the reader itself, and nobody is told the file is loaded.
  char sys[kPathSize];
  if (!PathKDBToSys(path.Get(), sys) || !sys[0]) return false;
  // Until stream agents exist the class manager owns the reader itself.
  const BaseObject_KHdl h = NewObject(Name_K("StreamFile_K"), Name_K(path.Get()));
  // The cast relies on the name "StreamFile_K" being registered with a factory that makes that
  // very type.
  auto* reader = static_cast<StreamFile_K*>(GetPtr(h));
  if (!reader) return false;
  // Set after the object is known to exist, so a failed creation leaves the previous reader in
  // place.
  reader_ = h;
  reader->Start(sys, nullHandle_);
  return true;
}

// A null path, one that does not convert and one that converts to nothing all give false before
// the file is touched.
bool ClassManager_K::GetFile(const char* path, File_K& file) {
  char sys[kPathSize];
  if (!path || !PathKDBToSys(path, sys) || !sys[0]) return false;
  return file.Open(sys, FileHdl_K::MODE_READ);
}

bool ClassManager_K::CloseBigFile() {
  if (StreamAgents_K* agents = StreamAgents_K::Get(); agents && agents->HasStreamAgent()) return true;
  return GetPtr(reader_) != nullptr;
}

// Needs neither agents nor reader_: the path goes straight to HandleStream. True tells that the
// path could be built and converted.
bool ClassManager_K::OpenBigFileStream(const char* name) {
  if (!name || !name[0]) return false;
  String_K<512> path;
  path.Sprintf("%s%s%s%s", bigFilePrefix.Get(), name, bfExt_[0].Get(), bfExt_[2].Get());
  if (path.StrLen() >= kPathSize) {
    ConsoleSink_K::PrintErrorString(0, "OpenBFS: path longer than %zu characters refused: %.60s", kPathSize - 1, path.Get());
    return false;
  }
  char sys[kPathSize];
  if (!PathKDBToSys(path.Get(), sys) || !sys[0]) return false;
  HandleStream.Open(sys);
  return true;
}

namespace {

// The checks shared by the opening commands; false when the line has no name.
bool OpenCommandChecks(const char*& name, const char*& agent) {
  ConsoleSink_K* c = &ConsoleSink_K::Get();
  ClassManager_K* cm = gCore->ClassMgr;
  // Word 0 is the command, so a count of 2 is the least that includes a file name.
  if (!c || !cm || c->GetNbParam() < 2) return false;
  name = c->GetParamStr(1);
  agent = c->GetNbParam() >= 3 ? c->GetParamStr(2) : "StreamAgent_K";
  // Being in the wrong mode is reported, yet the command goes on; a missing manager or name is
  // what stops it.
  if (cm->IsBigFileWrite()) {
    ExceptionFonc_K("!gData.ClassMgr->IsBigFileWrite()", "ClassManager_K", __LINE__,
                    "No Bigfile generation in not _NAME_K_STRING Mode");
    ConsoleSink_K::PrintErrorString(0, "No Bigfile generation in not _NAME_K_STRING Mode");
  }
  if (!cm->IsBigFileRead()) {
    ExceptionFonc_K("gData.ClassMgr->IsBigFileRead()", "ClassManager_K", __LINE__, "No ASCII loading MASTERBF Mode");
    ConsoleSink_K::PrintErrorString(0, "No ASCII loading MASTERBF Mode");
  }
  return true;
}

}  // namespace

bool ClassManager_K::OpenBFCommand() {
  const char* name = nullptr;
  const char* agent = nullptr;
  if (!OpenCommandChecks(name, agent)) return false;
  return gCore->ClassMgr->OpenBigFile(name, Name_K(agent), false);
}

// The shared checks fill in an agent name as well, which plays no part in opening a stream.
bool ClassManager_K::OpenBFSCommand() {
  const char* name = nullptr;
  const char* agent = nullptr;
  if (!OpenCommandChecks(name, agent)) return false;
  return gCore->ClassMgr->OpenBigFileStream(name);
}

// Answers true once the checks pass, whatever OpenBigFile returns, where OpenBFCommand passes that
// result on.
bool ClassManager_K::ForceBFCommand() {
  const char* name = nullptr;
  const char* agent = nullptr;
  if (!OpenCommandChecks(name, agent)) return false;
  gCore->ClassMgr->OpenBigFile(name, Name_K(agent), true);
  return true;
}

bool ClassManager_K::CloseBFCommand() {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return false;
  cm->bigFileReading = false;
  cm->CloseBigFile();
  return true;
}

// Runs one completion call on each object until the time is spent. The index is the number of
// objects left, so the caller starts it at the list's size, keeps it between calls and calls again
// until the result is true. Objects go from last to first. With index 3 and a budget of 2, objects
// costing 1.5 and 1 leave 0.5 and then -0.5, and the call returns false with index 1.
bool ClassManager_K::RunCompletionPass(const DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& objects, int32_t& index,
                                       CompletionPass_K pass, float dt) {
  float budget = dt;
  // One reading of the clock an object: each object's end is the next one's
  // start (a reading costs about as much as a small object's pass).
  float last = index > 0 ? GetAbsoluteTime() : 0.0f;
  while (index > 0) {
    // Tested before each object and not during it, so the last one may overrun the budget. A
    // budget of zero or less does no work while objects remain.
    if (budget <= 0.0f) return false;
    // An index beyond the list is counted down without a call, and so is a handle whose object is
    // gone, so neither stalls the pass.
    if (index <= objects.GetSize())
      if (BaseObject_K* obj = GetPtr(objects[index - 1])) {
        if (pass == PASS_END_LOAD)
          obj->EndLoad();
        else if (pass == PASS_AFTER_END_LOAD)
          obj->AfterEndLoad();
        else
          obj->LoadDone();
      }
    --index;
    const float now = GetAbsoluteTime();
    budget -= now - last;
    last = now;
  }
  return true;
}

// A clone has no text of its own, so the text of the class it was cloned from stands in.
const char* ClassManager_K::GetClassText(const BaseObject_KHdl& h) const {
  const HandleRec_K* rec = GetRec(h);
  if (!rec || rec->classIndex < 0 || rec->classIndex >= classes_.GetSize()) return "?";
  const ClassDesc_K& d = classes_[rec->classIndex];
  return d.text[0] ? d.text : (d.cloneOf >= 0 && d.cloneOf < classes_.GetSize() ? classes_[d.cloneOf].text : "?");
}

namespace {

// The followed links of one object, by handle index.
class LinkList_K final : public LinkVisitor_K {
 public:
  // Holds record indices and not pointers, so both ends can be used directly on the per-record
  // tables of RefuseLinkLoops.
  struct Edge {
    uint32_t from, to;
  };
  LinkList_K(ClassManager_K& cm, DynArray_K<Edge, 256, 0, 0, 4>& edges) : cm_(cm), edges_(edges) {}
  // The edges of one object are added in one unbroken run, so the caller can keep them as a start
  // and an end position.
  void Of(uint32_t from, BaseObject_K* obj) {
    from_ = from;
    if (obj) obj->VisitLinks(*this);
  }
  bool Follow(const BaseObject_KHdl& target) override {
    // Null and dead targets are left out, so each recorded edge leads to a living record.
    if (cm_.GetPtr(target)) edges_.Add({from_, target.ID()});
    return true;
  }

 private:
  ClassManager_K& cm_;
  DynArray_K<Edge, 256, 0, 0, 4>& edges_;
  uint32_t from_ = 0;
};

// Cuts every followed link of a refused object.
class LinkCutter_K final : public LinkVisitor_K {
 public:
  bool Follow(const BaseObject_KHdl&) override { return false; }
};

}  // namespace

// Works in three stages: a depth-first walk finds links that lead back to a record still on the
// path, the refusal then spreads to whatever follows a refused record, and last come the reports
// and the cutting. With D to A, A to B, B to C and C back to B, a walk from D marks C as the
// closer; B, A and D follow. A record E that B also links to stays, as E leads to nothing refused.
void ClassManager_K::RefuseLinkLoops(const DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& loaded, const char* file) {
  // The tables are sized once from this count, so no handles may be created while links are
  // visited.
  const long count = static_cast<long>(recCount_);
  // Per record: 0 not met, 1 on the walk's path, 2 done; the refused ones and
  // what made each refused (the record it follows, itself for a loop).
  enum : uint8_t { NEW, ON_PATH, DONE };
  DynArray_K<uint8_t, 256, 0, 0, 4> state;
  DynArray_K<int32_t, 256, 0, 0, 4> cause;
  if (!state.SetSize(count, false) || !cause.SetSize(count, false)) return;
  for (long i = 0; i < count; ++i) {
    state[i] = NEW;
    cause[i] = -1;
  }
  using Edge = LinkList_K::Edge;
  DynArray_K<Edge, 256, 0, 0, 4> edges;
  LinkList_K list(*this, edges);
  struct Step {
    uint32_t node;
    long next, end;  // the node's edges still to follow
  };
  DynArray_K<Step, 64, 0, 0, 4> path;
  bool any = false;
  // A walk without recursion, so that a long chain of links costs no stack.
  for (long l = 0; l < loaded.GetSize(); ++l) {
    // Walks start from the loaded objects but go on into any record they link to. One already met
    // from an earlier start is skipped, so each record is entered once.
    if (!GetPtr(loaded[l]) || state[loaded[l].ID()] != NEW) continue;
    const auto enter = [&](uint32_t n) {
      state[n] = ON_PATH;
      // Positions are kept instead of pointers because the edge list may move in memory as it
      // grows.
      const long first = edges.GetSize();
      list.Of(n, HandleRecDA[n].ObjPtr);
      path.Add({n, first, edges.GetSize()});
    };
    enter(loaded[l].ID());
    while (path.GetSize()) {
      Step& top = path[path.GetSize() - 1];
      if (top.next == top.end) {
        // All links below this record have been followed. Meeting it again by another route is no
        // loop, so two objects may share a target.
        state[top.node] = DONE;
        path.Remove(path.GetSize() - 1);
        continue;
      }
      // The edge is copied and the position advanced before enter runs: enter adds to both lists,
      // which may move them and leave top or a reference to the edge dangling.
      const Edge e = edges[top.next++];
      if (state[e.to] == ON_PATH) {
        // This link closes a loop: its owner breaks the rule.
        if (cause[e.from] < 0) cause[e.from] = static_cast<int32_t>(e.to);
        any = true;
      } else if (state[e.to] == NEW) {
        enter(e.to);
      }
    }
  }
  if (!any) return;
  // What follows a refused record is refused too, up to the first record
  // nothing refused reaches.
  DynArray_K<uint8_t, 256, 0, 0, 4> loop;
  if (!loop.SetSize(count, false)) return;
  // Copied before the refusal spreads, so it marks just the records that close a loop and the
  // reports can tell them from their followers.
  for (long i = 0; i < count; ++i) loop[i] = cause[i] >= 0;
  // Repeats until a round changes nothing, because edges come in no helpful order. With B refused
  // and edges D to A, then A to B, the first round refuses A, the second D, and the third ends it.
  for (bool grew = true; grew;) {
    grew = false;
    for (long i = 0; i < edges.GetSize(); ++i)
      if (cause[edges[i].to] >= 0 && cause[edges[i].from] < 0) {
        cause[edges[i].from] = static_cast<int32_t>(edges[i].to);
        grew = true;
      }
  }
  LinkCutter_K cutter;
  // The records that close a loop first, then those that follow them.
  const char* fileText = file && *file ? file : "no file";
  for (const bool closers : {true, false})
    for (long i = 0; i < count; ++i) {
      const BaseObject_K* obj = HandleRecDA[i].ObjPtr;
      // Each refused record is reported in one of the two rounds: closers in the first, followers
      // in the second.
      if (cause[i] < 0 || (loop[i] != 0) != closers || !obj) continue;
      const BaseObject_K* by = HandleRecDA[cause[i]].ObjPtr;
      ConsoleSink_K::PrintErrorString(0, closers ? "%s 0x%08X (%s): its links lead back to it through %s 0x%08X; it is refused"
                                                 : "%s 0x%08X (%s): it follows the refused %s 0x%08X; it is refused",
                                      GetClassText(obj->GetHandle()), obj->GetName().id, fileText,
                                      by ? GetClassText(by->GetHandle()) : "?", by ? by->GetName().id : 0u);
    }
  // Names go once every report is out, so that each names what it follows.
  for (long i = 0; i < count; ++i) {
    if (cause[i] < 0 || !HandleRecDA[i].ObjPtr) continue;
    // The links are cut as well as the name withdrawn, so a refused object no longer leads
    // anywhere. The object itself is not deleted here.
    HandleRecDA[i].ObjPtr->VisitLinks(cutter);
    WithdrawName(HandleRecDA[i].ObjPtr->GetHandle());
  }
}
