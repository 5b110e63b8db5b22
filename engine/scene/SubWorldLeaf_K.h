#pragma once
// One root of a streamed piece of a level: the piece's own root node, the
// node of the base world it hangs under, the nodes its record lists and the
// ground-plane range it covers. Only handles are held, so a piece whose nodes
// were collected reads as empty instead of pointing at freed nodes.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/SubWorldRange_K.h"

struct RecordCursor_K;

class SubWorldLeaf_K : public MemObject_K {
 public:
  // Parent link, root link, node list, the spare word and the range. False
  // when the record ends early or a count cannot fit in what remains.
  bool Load(RecordCursor_K& in);
  // Parent, root and node list become handles.
  void EndLoad();
  // Touches the resource-name list only.
  void AfterEndLoad();
  void MarkHandles();

  SubWorldRange_K range;
  Node_KHdl root;    // cleared when the piece leaves a big-file game for good
  Node_KHdl parent;  // the base-world node the root hangs under
  uint32_t word = 0;
  NodeArray_K nodes;
  DynArray_K<Name_K, 32> resourceNames;
};
