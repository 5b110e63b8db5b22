/*
 * Keeps, for each pair of class and resource names, a row with two hash tables: names takes an id
 * to a resource name id, table takes the same id to a handle word. Load writes names alone and
 * UpdateLinks derives table from it, so UpdateLinks has to follow Load before a lookup can find
 * the new ids. Lookups and marking read table only. The row owns both tables through plain
 * pointers, so the code that drops a row has to free them itself.
 */
#include "engine/core/ClassNameResManager_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {
// Takes the pointer by reference so that the slot is null afterwards and a second call on it does
// nothing.
void FreeTable(HashTableBase_K<S32Hash_K>*& table) {
  delete table;
  table = nullptr;
}
}  // namespace

ClassNameResManager_K::ClassNameResManager_K() { names_.Resize(128); }

ClassNameResManager_K::~ClassNameResManager_K() {
  for (long i = rows_.FindFirst(); i >= 0; i = rows_.FindNext(i)) {
    FreeTable(rows_[i].names);
    FreeTable(rows_[i].table);
  }
}

long ClassNameResManager_K::Find(const Name_K& className, const Name_K& resourceName) const {
  for (long i = rows_.FindFirst(); i >= 0; i = rows_.FindNext(i))
    if (rows_[i].className == className && rows_[i].resourceName == resourceName) return i;
  return -1;
}

// Does not look for an existing row. Callers run Find first; otherwise a pair could get two rows,
// and Find would return only the first.
long ClassNameResManager_K::Create(const Name_K& className, const Name_K& resourceName) {
  ClassNameRes_K row;
  row.className = className;
  row.resourceName = resourceName;
  row.names = new HashTableBase_K<S32Hash_K>();
  row.table = new HashTableBase_K<S32Hash_K>();
  if (!row.names || !row.table || !row.names->Resize(32)) {
    FreeTable(row.names);
    FreeTable(row.table);
    return -1;
  }
  // Once Add succeeds the stored row owns both tables. When it fails only the local row points to
  // them, and it has no destructor to free them.
  const long i = rows_.Add(row);
  if (i < 0) {
    FreeTable(row.names);
    FreeTable(row.table);
  }
  return i;
}

bool ClassNameResManager_K::Load(const Name_K& className, const Name_K& resourceName, void** cursor) {
  long i = Find(className, resourceName);
  if (i < 0) i = Create(className, resourceName);
  if (i < 0 || !gCore->ClassMgr) return false;
  ClassManager_K& cm = *gCore->ClassMgr;
  uint32_t n = 0;
  if (!cm.LoadU32(n, cursor)) return false;
  // Each pair takes eight bytes: a count the record cannot hold is refused
  // before anything is read or allocated.
  if (n > cm.LoadRoom(*cursor) / 8) {
    // With 20 bytes of room the limit is 20 / 8 = 2 pairs, so a count of 3 is refused.
    ExceptionFonc_K("n<=room", "ClassNameResManager_K", __LINE__, "Table count beyond its record");
    return false;
  }
  ClassNameRes_K& row = rows_[i];
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t id = 0;
    Name_K name;
    if (!cm.LoadU32(id, cursor) || !cm.LoadName(name, cursor)) return false;
    S32Hash_K entry;
    entry.key = static_cast<int32_t>(id);
    // The cast to signed keeps all 32 bits; UpdateLinks casts back to get the same name id.
    entry.value = static_cast<int32_t>(name.id);
    row.names->Insert(entry);  // an id already there keeps its first value
  }
  return true;
}

// Can be repeated: each handle word is worked out again from names, and an entry already in table
// is overwritten in place, because Insert would keep the old value.
void ClassNameResManager_K::UpdateLinks(const Name_K& className, const Name_K& resourceName) {
  long i = Find(className, resourceName);
  if (i < 0) i = Create(className, resourceName);
  if (i < 0 || !gCore->ClassMgr) return;
  ClassNameRes_K& row = rows_[i];
  for (long s = 0; s < row.names->GetCapacity(); ++s) {
    if (!row.names->IsLive(s)) continue;
    const S32Hash_K& n = row.names->GetEntry(s);
    BaseObject_KHdl h;
    // The result is not tested: the entry is written either way, so an id whose name was not found
    // still replaces its earlier word.
    gCore->ClassMgr->UpdateLinkFromId(h, Name_K::FromID(static_cast<uint32_t>(n.value)));
    S32Hash_K e;
    e.key = n.key;
    e.value = static_cast<int32_t>(h.GetWord());
    if (S32Hash_K* old = row.table->Find(n.key))
      old->value = e.value;
    else
      row.table->Insert(e);
  }
}

// The result tells whether the row existed before the call, not whether row is usable. A pair
// created here gives false with row at 0 or above; row is -1 when create is off or Create failed.
bool ClassNameResManager_K::GetClassID(const Name_K& className, const Name_K& resourceName, long& row,
                                       bool create) {
  row = Find(className, resourceName);
  if (row >= 0) return true;
  row = create ? Create(className, resourceName) : -1;
  return false;
}

// An unused row and an id without an entry both give a default handle, so callers cannot tell the
// two apart.
BaseObject_KHdl ClassNameResManager_K::GetObjectInClass(long row, int32_t id) const {
  if (!rows_.IsUsed(row)) return BaseObject_KHdl();
  const S32Hash_K* e = rows_[row].table->Find(id);
  return e ? U32ToHandle(static_cast<uint32_t>(e->value)) : BaseObject_KHdl();
}

void ClassNameResManager_K::RemoveClassId(const Name_K& className, const Name_K& resourceName) {
  const long i = Find(className, resourceName);
  if (i < 0) return;
  FreeTable(rows_[i].names);
  FreeTable(rows_[i].table);
  rows_.Remove(i);
}

// A row that was loaded but not yet linked has an empty table and marks nothing.
void ClassNameResManager_K::MarkRow(const ClassNameRes_K& row) const {
  if (!gCore->ClassMgr) return;
  for (long s = 0; s < row.table->GetCapacity(); ++s)
    if (row.table->IsLive(s)) gCore->ClassMgr->MarkU32Handle(static_cast<uint32_t>(row.table->GetEntry(s).value));
}

bool ClassNameResManager_K::MarkHandles() {
  for (long i = rows_.FindFirst(); i >= 0; i = rows_.FindNext(i)) MarkRow(rows_[i]);
  return true;
}

void ClassNameResManager_K::MarkHandlesFromClass(const Name_K& className, const Name_K& resourceName) {
  const long i = Find(className, resourceName);
  if (i >= 0) MarkRow(rows_[i]);
}

void ClassNameResManager_K::Minimize() {
  names_.Minimize();
  rows_.Minimize();
  for (long i = rows_.FindFirst(); i >= 0; i = rows_.FindNext(i)) {
    rows_[i].names->Minimize();
    rows_[i].table->Minimize();
  }
}

// The rows stay in place, empty.
void ClassNameResManager_K::Shut() {
  for (long i = rows_.FindFirst(); i >= 0; i = rows_.FindNext(i)) {
    FreeTable(rows_[i].names);
    FreeTable(rows_[i].table);
    // Fresh tables are needed because the other methods follow both pointers without a null test.
    rows_[i].names = new HashTableBase_K<S32Hash_K>();
    rows_[i].table = new HashTableBase_K<S32Hash_K>();
  }
}
