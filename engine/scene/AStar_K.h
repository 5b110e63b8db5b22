#pragma once
// A route search over one level of a path graph, made for one search: a full
// shortest-distance pass from the start, then a walk back from the goal with
// an optional allowance for detours. The route is written into a fixed pool
// of nodes; from the result, GetParent visits it backwards down to the start.
#include <cstdint>

#include "engine/core/Memory_K.h"
#include "engine/scene/Graph_K.h"
#include "engine/scene/SearchNode_K.h"

class AStar_K : public MemObject_K {
 public:
  using CostFunction = float (*)(GraphVertex_K* from, GraphVertex_K* to, void* user);

  class NODE : public SearchNode_K {
   public:
    SearchNode_K* GetParent() override;
    void SetParent(SearchNode_K* parent) override;
    void Reset() override;

    GraphVertex_K* vertex = nullptr;
    // Upper 16 bits: signed distance in nodes to the parent (0 = none);
    // lower 16 bits: the distance to the child.
    uint32_t link = 0;
  };

  // Candidate arcs offered as detours in one step of the walk.
  static constexpr int kMaxCandidates = 32;

  explicit AStar_K(long nodeCapacity);
  virtual ~AStar_K();

  virtual void Init(GraphVertex_K* start, GraphVertex_K* goal, CostFunction cost, void* user);
  // False when the search was refused (no pool, vertices not of the level,
  // a distance pass beyond the open list, or a route longer than the pool);
  // the result is then null.
  virtual bool GetPathFromNode(GraphLevel_K* level, GraphVertex_K* start, GraphVertex_K* goal, float percentage,
                               bool useUserWeights);
  virtual void AcknowledgeCompletion();

  NODE* GetResult() const { return result_; }
  NODE* GetRoot() const { return root_; }
  NODE* GetCurrent() const { return current_; }
  bool IsSearching() const { return searching_; }
  long GetNodeCapacity() const { return capacity_; }
  long GetNbUsed() const { return used_; }

 private:
  NODE* NewNode();

  NODE* result_ = nullptr;
  bool searching_ = false;
  GraphVertex_K* start_ = nullptr;
  GraphVertex_K* goal_ = nullptr;
  CostFunction cost_ = nullptr;
  void* user_ = nullptr;
  NODE* pool_ = nullptr;
  long capacity_ = 0;
  long used_ = 0;
  NODE* root_ = nullptr;
  NODE* current_ = nullptr;
  // The route's vertices while it is walked back, goal first.
  GraphVertex_K** route_ = nullptr;
};
