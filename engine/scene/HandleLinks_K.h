#pragma once
// What the scene's loaders do with a stored link: resolve it once the objects
// it names are loaded, and mark it so the class manager keeps its target.
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace handle_links_k {

inline void Resolve(BaseObject_KHdl& h) {
  if (gCore->ClassMgr && !h.IsNull()) gCore->ClassMgr->UpdateLink(h);
}

inline void Mark(const BaseObject_KHdl& h) {
  if (gCore->ClassMgr && !h.IsNull()) gCore->ClassMgr->MarkHandles(h);
}

}  // namespace handle_links_k
