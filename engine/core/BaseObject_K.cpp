/*
 * Gives engine objects their default life cycle, in which most steps do nothing, and gives
 * resources a list of links to other resources. LoadLinks reads the name and then the links as
 * ids, and EndLoad later has the class manager resolve each link. Most class manager calls are
 * skipped while there is no manager.
 */
#include "engine/core/BaseObject_K.h"

#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {
// Each debug getter has its own text, so one result of each can be used together, but a second
// call of the same getter overwrites the first result.
char gDebugName[256] = "";
char gDebugRscName[256] = "";
}  // namespace

void BaseObject_K::Init() {}

BaseObject_K::~BaseObject_K() { Handle.SetNull(); }

void BaseObject_K::Load(void**) {}
void BaseObject_K::EndLoad() {}
void BaseObject_K::AfterEndLoad() {}
void BaseObject_K::LoadDone() {}

void BaseObject_K::LoadLinks(void** cursor) {
  if (gCore->ClassMgr) gCore->ClassMgr->LoadName(Name, cursor);
}

void BaseObject_K::EndLoadLinks() {}
void BaseObject_K::Clean() {}

bool BaseObject_K::MarkHandles() { return gCore->ClassMgr && gCore->ClassMgr->MarkHandle(Handle); }

void BaseObject_K::VisitLinks(LinkVisitor_K&) {}

void BaseObject_K::SetName(const Name_K& name, bool renameRecord) {
  Name = name;
  if (renameRecord && gCore->ClassMgr) gCore->ClassMgr->ChangeHandleName(Handle, name);
}

const char* BaseObject_K::GetDebugName() const {
  std::snprintf(gDebugName, sizeof gDebugName, "%d", static_cast<int>(Name.id));
  return gDebugName;
}

const char* BaseObject_K::GetDebugRscName() const {
  uint32_t id = 0;
  if (gCore->ClassMgr) id = gCore->ClassMgr->GetRecName(Handle).id;
  std::snprintf(gDebugRscName, sizeof gDebugRscName, "%d", static_cast<int>(id));
  return gDebugRscName;
}

void ResourceObjectLink_K::Load(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  uint32_t n = 0;
  if (!cm || !cm->LoadU32(n, cursor)) return;
  // The count is checked against what the record still holds before any room is taken.
  if (n > cm->LoadRoom(*cursor) / 4) {
    ConsoleSink_K::PrintErrorString(0, "ResourceObject_K: link count %u does not fit in the resource record", n);
    Flush();
    return;
  }
  if (!SetSize(static_cast<long>(n), false)) return;
  // The list is filled from its end: with 3 links, the first one read goes to index 2 and the last
  // to index 0.
  for (long i = static_cast<long>(n) - 1; i >= 0; --i) cm->LoadLink((*this)[i], cursor);
}

void ResourceObjectLink_K::EndLoad() {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  for (long i = GetSize() - 1; i >= 0; --i) cm->UpdateLink((*this)[i]);
}

void ResourceObjectLink_K::UpdateLinkFromId(BaseObject_KHdl& out, const Name_K& id) const {
  ClassManager_K* cm = gCore->ClassMgr;
  if (cm) {
    // When two links have the same name, the one with the higher index is found.
    for (long i = GetSize() - 1; i >= 0; --i) {
      if (cm->GetRecName((*this)[i]) == id) {
        out = (*this)[i];
        return;
      }
    }
  }
  // This is also reached without a class manager, and out keeps its old value.
  ExceptionFonc_K("FALSE", "ResourceObjectLink_K", __LINE__, "ResourceObjectLink_K::UpdateLinkFromId");
}

ResourceObject_K::~ResourceObject_K() { Links.Flush(); }

void ResourceObject_K::Load(void**) {}

void ResourceObject_K::EndLoad() { Links.EndLoad(); }

void ResourceObject_K::LoadLinks(void** cursor) {
  BaseObject_K::LoadLinks(cursor);
  Links.Load(cursor);
}

void ResourceObject_K::EndLoadLinks() {}

bool ResourceObject_K::MarkHandles() {
  // Stopping at an existing mark ends the recursion when resources link back to each other. A true
  // result also proves that the class manager exists.
  if (!BaseObject_K::MarkHandles()) return false;
  for (long i = Links.GetSize() - 1; i >= 0; --i) gCore->ClassMgr->MarkHandles(Links[i]);
  return true;
}
