#pragma once
// A node of a search tree: the protocol through which a finished search is
// read back. Here only the defaults every search node shares; search objects
// (AStar_K) derive their nodes from it.
#include "engine/core/Memory_K.h"

class SearchNode_K : public MemObject_K {
 public:
  virtual ~SearchNode_K() = default;
  virtual SearchNode_K* GetParent() { return nullptr; }
  virtual long GetChildCount() { return 0; }
  virtual SearchNode_K* GetIndChild(long) { return nullptr; }
  virtual void SetParent(SearchNode_K*) {}
  virtual void Reset() {}
};
