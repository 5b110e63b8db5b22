/*
 * Reads one leaf's links, node list and range from a record; Load leaves raw links that EndLoad
 * must resolve before they serve as handles.
 */
#include "engine/scene/SubWorldLeaf_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/RecordCursor_K.h"
#include "engine/scene/HandleLinks_K.h"

namespace {

using handle_links_k::Resolve;

}  // namespace

bool SubWorldLeaf_K::Load(RecordCursor_K& in) {
  parent = in.Link();
  root = in.Link();
  uint32_t n = 0;
  // The count is checked against four bytes per link before the list is sized; on failure the list
  // is flushed so that no partial one remains.
  if (!in.Count(n, 4) || !nodes.SetSize(static_cast<long>(n), false)) {
    nodes.Flush();
    return in.ok = false;
  }
  for (uint32_t i = 0; i < n; ++i) nodes[i] = in.Link();
  word = in.U32();
  if (!in.ok || !range.Load(in.cursor)) return in.ok = false;
  return true;
}

void SubWorldLeaf_K::EndLoad() {
  Resolve(parent);
  Resolve(root);
  for (long i = 0; i < nodes.GetSize(); ++i) Resolve(nodes[i]);
}

void SubWorldLeaf_K::AfterEndLoad() {
  // Nothing of the system reads the names; they are only kept fitted.
  resourceNames.SetSize(resourceNames.GetSize(), false);
}

// Listed nodes are not marked here, so being in the list does not by itself mark a node.
void SubWorldLeaf_K::MarkHandles() {
  if (!gCore->ClassMgr) return;
  if (!parent.IsNull()) gCore->ClassMgr->MarkHandles(parent);
  if (root.IsValid()) gCore->ClassMgr->MarkHandles(root);
}
