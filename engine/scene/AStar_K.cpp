/*
 * Finds a route by walking back from the goal over distances that the level has computed from the
 * start. The walk collects vertices in route_, goal first, and the last loop copies them in
 * reverse into the pool after the root and start nodes. For a route start, a, b, goal the pool
 * holds root, start, a, b, goal, and the result is the last node. Each search resets the pool, so
 * nodes from an earlier one must not be kept.
 */
#include "engine/scene/AStar_K.h"

#include <new>

#include "engine/core/ConsoleSink_K.h"

// ------------------------------------------------------------- AStar_K::NODE

SearchNode_K* AStar_K::NODE::GetParent() {
  // The cast to int16_t restores the sign: a parent one node earlier is stored as 0xFFFF and read
  // back as -1. Zero can mean no parent because a node is never its own.
  const auto d = static_cast<int16_t>(link >> 16);
  return d ? this + d : nullptr;
}

void AStar_K::NODE::SetParent(SearchNode_K* parent) {
  // Nodes only ever point within their own pool, whose size keeps the
  // distance within 16 bits.
  const long d = parent ? static_cast<long>(static_cast<NODE*>(parent) - this) : 0;
  link = (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(d))) << 16) | (link & 0xFFFFu);
}

void AStar_K::NODE::Reset() {
  vertex = nullptr;
  link &= 0xFFFF0000u;
  SetParent(nullptr);
}

// ------------------------------------------------------------------- AStar_K

namespace {

// Pool distances are kept in 16 bits.
constexpr long kMaxPool = 32767;

// Replaces the lower half only, so the parent distance survives. A node with its parent one before
// and its child one after has link 0xFFFF0001.
void SetChild(AStar_K::NODE* node, const AStar_K::NODE* child) {
  const long d = child ? static_cast<long>(child - node) : 0;
  node->link = (node->link & 0xFFFF0000u) | static_cast<uint16_t>(d);
}

}  // namespace

// The pool and the route array exist together or not at all, so testing pool_ is enough later.
// Fewer than two nodes could not hold the root and the start, and count as no pool.
AStar_K::AStar_K(long nodeCapacity) {
  if (nodeCapacity > kMaxPool) nodeCapacity = kMaxPool;
  if (nodeCapacity < 2) nodeCapacity = 0;
  if (nodeCapacity) pool_ = K_NEW("AStar nodes") NODE[nodeCapacity];
  if (pool_) {
    capacity_ = nodeCapacity;
    route_ = static_cast<GraphVertex_K**>(
        K_Alloc(static_cast<unsigned long>(capacity_) * sizeof(void*), "AStar route", __FILE__, __LINE__, 8));
    if (!route_) {
      delete[] pool_;
      pool_ = nullptr;
      capacity_ = 0;
    }
  }
}

AStar_K::~AStar_K() {
  delete[] pool_;
  K_Free(route_);
}

AStar_K::NODE* AStar_K::NewNode() {
  if (used_ >= capacity_) return nullptr;
  NODE* n = &pool_[used_++];
  n->Reset();
  return n;
}

void AStar_K::Init(GraphVertex_K* start, GraphVertex_K* goal, CostFunction cost, void* user) {
  start_ = start;
  goal_ = goal;
  cost_ = cost;
  user_ = user;
  searching_ = true;
  result_ = nullptr;
  used_ = 0;
  root_ = NewNode();
  NODE* first = NewNode();
  if (!root_ || !first) return;
  first->vertex = start;
  first->SetParent(root_);
  SetChild(root_, first);
}

void AStar_K::AcknowledgeCompletion() {
  current_ = result_;
  searching_ = false;
}

bool AStar_K::GetPathFromNode(GraphLevel_K* level, GraphVertex_K* start, GraphVertex_K* goal, float percentage,
                              bool useUserWeights) {
  Init(start, goal, cost_, user_);
  result_ = nullptr;
  auto refuse = [this]() {
    searching_ = false;
    result_ = nullptr;
    return false;
  };
  if (!pool_ || !level || level->IndexOf(start) < 0 || level->IndexOf(goal) < 0) return refuse();
  // Without detours the walk reads only the distances near a shortest route;
  // a detour may look at any vertex within reach, so it needs the whole pass.
  const bool passed = percentage > 0.0f ? level->UpdateDistanceFromNode(start, useUserWeights)
                                        : level->UpdateDistanceToNode(start, goal, useUserWeights);
  if (!passed) return refuse();
  if (!level->GetVertexArcsBuilt() && !level->BuildArcIndex()) return refuse();

  // The route holds the goal first; the pool holds the root, the start and
  // one node per route vertex.
  const long routeCap = capacity_ - 2;
  long nbRoute = 0;
  route_[nbRoute++] = goal;
  // The extra length that detours may use up: a distance of 40 with 25 percent gives 10.
  float allowance = goal->distance * percentage / 100.0f;

  struct Candidate {
    GraphVertex_K* v;
    float weight;
    float distance;
  };
  if (goal->distance < GraphVertex_K::kFar) {
    // Kept from step to step, so a step without a detour must strictly lower it, which stops the
    // walk from circling. A detour sets it back to kFar because the next total may be higher.
    float best = GraphVertex_K::kFar;
    GraphVertex_K* c = goal;
    while (c != start) {
      Candidate cand[kMaxCandidates];
      int nbCand = 0;
      GraphVertex_K* choice = nullptr;
      uint32_t nbArcs = 0;
      const uint32_t* arcs = level->GetVertexArcs(static_cast<uint32_t>(level->IndexOf(c)), nbArcs);
      for (uint32_t j = 0; j < nbArcs; ++j) {
        const GraphArc_K* arc = level->GetIndEdge(arcs[j]);
        GraphVertex_K* v = arc->a == c ? arc->b : arc->a;
        if (!v) continue;
        const uint8_t n = v->nbNeighbours;
        for (uint8_t k = 0; k < n; ++k) {
          // The weight is taken from v's own entry for c, since the finished route runs from v to
          // c. A vertex that doesn't list c as a neighbour can't precede it.
          if (v->neighbours[k] != c) continue;
          const float w = v->GetWeight(k, useUserWeights);
          // Candidates past the list's room still compete for the shortest
          // choice; they are only not offered as detours.
          if (nbCand < kMaxCandidates) cand[nbCand++] = {v, w, v->distance};
          if (w + v->distance < best) {
            best = w + v->distance;
            choice = v;
          }
        }
      }
      if (allowance > 0.0f) {
        for (int i = 0; i < nbCand; ++i) {
          bool inRoute = false;
          for (long r = 0; r < nbRoute && !inRoute; ++r) inRoute = route_[r] == cand[i].v;
          // Takes the first candidate, in arc order, that is not yet on the route and lies less
          // than 2 farther from the start than c.
          if (inRoute || !(cand[i].distance < c->distance + 2.0f)) continue;
          choice = cand[i].v;
          // Charges only the excess over the shortest way: from c at 10 to a candidate at 9 over a
          // weight of 4 costs 4 - (10 - 9) = 3. The last detour may take the allowance below zero,
          // which ends further ones.
          allowance -= cand[i].weight - (c->distance - cand[i].distance);
          best = GraphVertex_K::kFar;
          break;
        }
      }
      if (!choice) {
        // A dead end falls back to the goal alone, as for a goal out of reach; the search still
        // returns true, with the goal linked straight to the start.
        nbRoute = 1;
        break;
      }
      if (choice != start) {
        if (nbRoute >= routeCap) {
          ConsoleSink_K::PrintErrorString(0, "AStar_K: the route needs more than %ld nodes; no route", capacity_);
          return refuse();
        }
        route_[nbRoute++] = choice;
      }
      c = choice;
    }
  }
  // Matters for a pool of exactly two nodes, where routeCap is 0 and even the goal has no room.
  if (nbRoute > routeCap) {
    ConsoleSink_K::PrintErrorString(0, "AStar_K: the route needs more than %ld nodes; no route", capacity_);
    return refuse();
  }

  NODE* prev = &pool_[1];
  for (long i = nbRoute - 1; i >= 0; --i) {
    // Cannot run out: Init used two nodes and nbRoute is at most capacity_ - 2.
    NODE* node = NewNode();
    node->vertex = route_[i];
    node->SetParent(prev);
    SetChild(prev, node);
    prev = node;
  }
  result_ = prev;
  // The root's child now leads straight to the goal's node instead of the start, while the start's
  // parent is still the root.
  SetChild(root_, result_);
  searching_ = false;
  return true;
}
