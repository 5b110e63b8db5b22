/*
 * Builds navigation graphs from binary records and answers nearest-vertex and shortest-distance
 * questions on them. Loading sizes the levels, fills each level's vertices, arcs and optional
 * bucket grid by index, then builds the table from a vertex to its arcs. Weights are not part of
 * the record: they must be allocated after the neighbours are set and before a distance pass that
 * finds any linked vertex. Both distance passes run the same settling loop and leave their results
 * in the vertices' own distance and openIndex, so a level holds one result at a time and two
 * passes on it must not overlap. A level remembers the start of its last whole pass, and anything
 * that overwrites those distances or restores the flags has to forget it.
 */
#include "engine/scene/Graph_K.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/RecordCursor_K.h"

// Ends of the doubly linked list that the constructor appends to and the destructor unlinks from;
// both are null when no graph exists.
Graph_K* Graph_K::head = nullptr;
Graph_K* Graph_K::tail = nullptr;
// A shared position for walking the list; the destructor moves it on when it stands on the graph
// being destroyed.
Graph_K* Graph_K::iterator = nullptr;

namespace {

// Smallest bytes a record takes per level, vertex and arc: bounds the counts
// before anything is allocated for them.
constexpr uint64_t kMinLevelBytes = 64;
// Flags 4, neighbour count 1, value 2, initial flags 4 and position 12 bytes make 23 for a vertex
// without neighbours; each neighbour adds 8 more.
constexpr uint64_t kMinVertexBytes = 23;
constexpr uint64_t kArcBytes = 16;

// Returns null both for n == 0 and for failed memory, so a caller has to look at n to tell the two
// apart. Each element is constructed in place, which is why the block must go back through
// FreeArray.
template <class T>
T* AllocArray(uint32_t n, const char* comment) {
  if (n == 0) return nullptr;
  void* p = K_Alloc(static_cast<unsigned long>(n) * sizeof(T), comment, __FILE__, __LINE__, 8);
  if (!p) return nullptr;
  T* a = static_cast<T*>(p);
  for (uint32_t i = 0; i < n; ++i) new (&a[i]) T();
  return a;
}

// n must be the count the array was constructed with: the destructors run by hand before the block
// is released, and a vertex's destructor frees its links and weights.
template <class T>
void FreeArray(T* a, uint32_t n) {
  if (!a) return;
  for (uint32_t i = 0; i < n; ++i) a[i].~T();
  K_Free(a);
}

}  // namespace

// ------------------------------------------------------------ GraphVertex_K

bool GraphVertex_K::SetNbNeighbours(uint8_t n) {
  // Drops the old links and the weights too, so weights have to be allocated again afterwards. One
  // zeroed block holds both pointer lists: with n = 3, slots 0 to 2 are the arcs and slots 3 to 5
  // the neighbours.
  Free();
  if (n == 0) return true;
  void* p = K_Alloc(2ul * n * sizeof(void*), "Graph vertex links", __FILE__, __LINE__, 8);
  if (!p) return false;
  std::memset(p, 0, 2ul * n * sizeof(void*));
  arcs = static_cast<GraphArc_K**>(p);
  neighbours = reinterpret_cast<GraphVertex_K**>(arcs + n);
  nbNeighbours = n;
  return true;
}

// Only links and weights go; flags, position and distance stay as they were.
void GraphVertex_K::Free() {
  FreeWeights();
  K_Free(arcs);  // the neighbour pointers share the block
  arcs = nullptr;
  neighbours = nullptr;
  nbNeighbours = 0;
}

void GraphVertex_K::FreeWeights() {
  K_Free(weights);
  weights = nullptr;
}

// ------------------------------------------------------------- GraphLevel_K

GraphLevel_K::~GraphLevel_K() { Free(); }

// Returns the level to its empty state, except for the corners and the kept value. The guide and
// the arc index are sized by the vertex count, so they cannot outlive the arrays, and lastStart_
// would point into freed memory.
void GraphLevel_K::Free() {
  EmptyBuckets();
  FreeGuide();
  K_Free(arcStart_);
  K_Free(arcIndex_);
  arcStart_ = nullptr;
  arcIndex_ = nullptr;
  if (!shared_) {
    FreeArray(vertices_, maxVertices_);
    FreeArray(arcs_, maxArcs_);
  }
  vertices_ = nullptr;
  arcs_ = nullptr;
  nbVertices_ = maxVertices_ = 0;
  nbArcs_ = maxArcs_ = 0;
  lastStart_ = nullptr;
  shared_ = false;
}

bool GraphLevel_K::Init(uint32_t nbVertices, uint32_t nbArcs) {
  Free();
  vertices_ = AllocArray<GraphVertex_K>(nbVertices, "Graph vertices");
  arcs_ = AllocArray<GraphArc_K>(nbArcs, "Graph arcs");
  // Either array may be missing here while the other exists. The counts are still 0 after the Free
  // above, so this Free releases the block without running destructors, which is enough because
  // new vertices own nothing yet.
  if ((nbVertices && !vertices_) || (nbArcs && !arcs_)) {
    Free();
    return false;
  }
  nbVertices_ = maxVertices_ = nbVertices;
  nbArcs_ = maxArcs_ = nbArcs;
  return true;
}

// The pointer range test rejects null and vertices of other levels, which is how the distance
// passes and the arc index check their input.
long GraphLevel_K::IndexOf(const GraphVertex_K* v) const {
  if (!v || !vertices_ || v < vertices_ || v >= vertices_ + nbVertices_) return -1;
  return static_cast<long>(v - vertices_);
}

// Makes only the table of n row pointers, all null; MakeBucket adds rows and cells as they are
// needed, so an empty row costs one pointer. The old grid goes first because EmptyBuckets needs
// the old gridSize_ to walk it.
bool GraphLevel_K::InitBuckets(uint32_t n) {
  EmptyBuckets();
  if (n == 0) return true;
  void* p = K_Alloc(static_cast<unsigned long>(n) * sizeof(void*), "Graph buckets", __FILE__, __LINE__, 8);
  if (!p) return false;
  std::memset(p, 0, static_cast<unsigned long>(n) * sizeof(void*));
  buckets_ = static_cast<GraphBucket_K***>(p);
  gridSize_ = n;
  return true;
}

// Calling it again for the same cell keeps the cell object but drops its contents. The loader
// depends on this: it marks a cell with count 0 first and calls again once the real count is
// known.
GraphBucket_K* GraphLevel_K::MakeBucket(uint32_t row, uint32_t column, uint32_t count) {
  if (!buckets_ || row >= gridSize_ || column >= gridSize_) return nullptr;
  if (!buckets_[row]) {
    void* p = K_Alloc(static_cast<unsigned long>(gridSize_) * sizeof(void*), "Graph buckets", __FILE__, __LINE__, 8);
    if (!p) return nullptr;
    std::memset(p, 0, static_cast<unsigned long>(gridSize_) * sizeof(void*));
    buckets_[row] = static_cast<GraphBucket_K**>(p);
  }
  // A reference into the row, so that the assignment of a new cell below also stores it in the
  // grid.
  GraphBucket_K*& cell = buckets_[row][column];
  if (cell) {
    K_Free(cell->vertices);
    cell->vertices = nullptr;
    cell->count = 0;
  } else {
    void* p = K_Alloc(sizeof(GraphBucket_K), "Graph buckets", __FILE__, __LINE__, 8);
    if (!p) return nullptr;
    cell = new (p) GraphBucket_K();
  }
  if (count) {
    void* p = K_Alloc(static_cast<unsigned long>(count) * sizeof(void*), "Graph buckets", __FILE__, __LINE__, 8);
    if (!p) return nullptr;
    std::memset(p, 0, static_cast<unsigned long>(count) * sizeof(void*));
    cell->vertices = static_cast<GraphVertex_K**>(p);
    // Set only once the slots exist, so a cell whose allocation failed stays in the grid as an
    // empty one and never claims slots it lacks.
    cell->count = count;
  }
  return cell;
}

GraphBucket_K* GraphLevel_K::GetBucket(uint32_t row, uint32_t column) const {
  if (!buckets_ || row >= gridSize_ || column >= gridSize_ || !buckets_[row]) return nullptr;
  return buckets_[row][column];
}

void GraphLevel_K::EmptyBuckets() {
  if (buckets_) {
    for (uint32_t r = 0; r < gridSize_; ++r) {
      if (!buckets_[r]) continue;
      for (uint32_t c = 0; c < gridSize_; ++c) {
        if (GraphBucket_K* cell = buckets_[r][c]) {
          K_Free(cell->vertices);
          K_Free(cell);
        }
      }
      K_Free(buckets_[r]);
    }
    K_Free(buckets_);
  }
  buckets_ = nullptr;
  gridSize_ = 0;
}

// Cells are square, with the longer ground side divided by the grid size; x picks the row and z
// the column, and y plays no part. With corners 0 to 100 in x and 0 to 50 in z and a grid of 10,
// the side is 10, so x = 35, z = 20 falls in row 3, column 2. On the shorter side, cells beyond
// the maximum corner can still be addressed.
GraphBucket_K* GraphLevel_K::GetNearestNodes(const Vec3f& position) const {
  if (!buckets_ || gridSize_ == 0) return nullptr;
  const float ex = max_.x - min_.x;
  const float ez = max_.z - min_.z;
  const float side = (ex > ez ? ex : ez) / static_cast<float>(gridSize_);
  const float u = (position.x - min_.x) / side;
  const float w = (position.z - min_.z) / side;
  const float n = static_cast<float>(gridSize_);
  // Written so that NaN (a flat grid) fails the test.
  if (!(u >= 0.0f && u < n && w >= 0.0f && w < n)) return nullptr;
  return GetBucket(static_cast<uint32_t>(u), static_cast<uint32_t>(w));
}

namespace {

// The unblocked vertex nearest the position, strictly nearer than 1e11 squared
// units, the first of equals; null for none.
template <class Get>
GraphVertex_K* NearestUnblocked(uint32_t count, Get get, const Vec3f& p) {
  GraphVertex_K* best = nullptr;
  float bound = 1e11f;
  for (uint32_t i = 0; i < count; ++i) {
    GraphVertex_K* v = get(i);
    // Empty bucket slots are null until filled, so they are passed over like blocked vertices.
    if (!v || v->IsBlocked()) continue;
    const float dx = v->position.x - p.x;
    const float dy = v->position.y - p.y;
    const float dz = v->position.z - p.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d < bound) {
      bound = d;
      best = v;
    }
  }
  return best;
}

}  // namespace

// Tries the bucket under the position first, then the whole level, then settles for vertex 0. A
// bucket's answer is nearest within that cell only: a closer vertex just across the cell border is
// not considered. A lone vertex in a cell, and the final vertex 0, are returned even when blocked,
// so callers that need an open vertex must check.
GraphVertex_K* GraphLevel_K::GetNearestNode(const Vec3f& position) const {
  if (const GraphBucket_K* cell = GetNearestNodes(position)) {
    if (cell->count == 1 && cell->vertices[0]) return cell->vertices[0];
    if (GraphVertex_K* v =
            NearestUnblocked(cell->count, [cell](uint32_t i) { return cell->vertices[i]; }, position))
      return v;
  }
  if (nbVertices_ == 0) return nullptr;
  if (GraphVertex_K* v = NearestUnblocked(nbVertices_, [this](uint32_t i) { return &vertices_[i]; }, position))
    return v;
  return &vertices_[0];
}

namespace {

// The open list of the distance pass: vertices with their distances beside
// them, and the smallest distance of each group of 32 entries, so that the
// scan for the next vertex reads the group minima and then one group. The
// vertex chosen is the one a plain scan of the list picks: the first in list
// order among equals.
constexpr float kNoBound = 1e30f;

float Distance(const Vec3f& a, const Vec3f& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Each entry's place is mirrored in its vertex's openIndex, so a neighbour already in the list is
// found without a search. Every method that places or moves an entry has to keep the two in step.
class OpenList {
 public:
  static constexpr uint32_t kGroup = 32;
  static constexpr uint32_t kGroups = GraphLevel_K::kMaxOpen / kGroup;

  uint32_t Count() const { return count_; }
  GraphVertex_K* At(uint32_t i) const { return vertex_[i]; }
  float DistanceAt(uint32_t i) const { return distance_[i]; }

  // False when the list is full.
  bool Push(GraphVertex_K* v, float d) {
    if (count_ == GraphLevel_K::kMaxOpen) return false;
    const uint32_t i = count_++;
    vertex_[i] = v;
    distance_[i] = d;
    v->openIndex = static_cast<int32_t>(i);
    const uint32_t g = i / kGroup;
    // The first entry of a group replaces the minimum outright, because a value left from earlier
    // entries, or never set, may still stand there.
    groupMin_[g] = i % kGroup == 0 || d < groupMin_[g] ? d : groupMin_[g];
    return true;
  }
  // Valid only for a value no larger than the entry's present one: a raised value could leave the
  // group minimum below every entry in it.
  void Lower(uint32_t i, float d) {
    distance_[i] = d;
    if (d < groupMin_[i / kGroup]) groupMin_[i / kGroup] = d;
  }
  // The last entry moves into the removed one's place.
  void Remove(uint32_t i) {
    // With 70 entries, removing entry 5 moves entry 69 into its place, so group 0 and group 2 both
    // need a new minimum; when both places share a group, one pass does. The removed vertex's
    // openIndex is left for the caller to set.
    const uint32_t last = --count_;
    if (i != last) {
      vertex_[i] = vertex_[last];
      distance_[i] = distance_[last];
      vertex_[i]->openIndex = static_cast<int32_t>(i);
    }
    Regroup(i / kGroup);
    if (last / kGroup != i / kGroup) Regroup(last / kGroup);
  }
  // Index of the first smallest entry; the list must not be empty.
  uint32_t FirstSmallest() const {
    const uint32_t groups = (count_ + kGroup - 1) / kGroup;
    uint32_t g = 0;
    // The strict comparison keeps the earlier group among equals, and the scan below keeps the
    // earlier entry, which together give the first in list order. The exact comparison there works
    // because a group minimum is a copy of one of its entries.
    for (uint32_t k = 1; k < groups; ++k)
      if (groupMin_[k] < groupMin_[g]) g = k;
    const uint32_t begin = g * kGroup;
    const uint32_t end = begin + kGroup < count_ ? begin + kGroup : count_;
    const float m = groupMin_[g];
    for (uint32_t i = begin; i < end; ++i)
      if (distance_[i] == m) return i;
    return begin;
  }

 private:
  void Regroup(uint32_t g) {
    const uint32_t begin = g * kGroup;
    // The group has just become empty; its old minimum can stay, since FirstSmallest reads only
    // groups in use and Push overwrites it on the next first entry.
    if (begin >= count_) return;
    const uint32_t end = begin + kGroup < count_ ? begin + kGroup : count_;
    float m = distance_[begin];
    for (uint32_t i = begin + 1; i < end; ++i) m = distance_[i] < m ? distance_[i] : m;
    groupMin_[g] = m;
  }

  GraphVertex_K* vertex_[GraphLevel_K::kMaxOpen];
  float distance_[GraphLevel_K::kMaxOpen];
  // Meaningful only for groups that hold at least one entry.
  float groupMin_[kGroups];
  uint32_t count_ = 0;
};

// Third state of openIndex: 0 or more is a place in the open list, -1 means never opened in this
// pass, and -2 means taken out and settled.
constexpr int32_t kClosed = -2;

// The settling loop both passes share: take out the open vertex of smallest
// key (its distance plus guess(vertex)), lower its neighbours' distances, open
// those never opened; stop when nothing reachable is open or done(next key).
// False when the open list overflowed.
template <class Guess, class Done>
bool Settle(GraphVertex_K* start, bool useUserWeights, Guess guess, Done done) {
  // The list lives on the stack, and its arrays are not initialised; count_ alone says how much of
  // them is in use.
  OpenList open;
  start->distance = 0.0f;
  open.Push(start, guess(start));
  uint32_t ci = 0;
  while (true) {
    GraphVertex_K* c = open.At(ci);
    open.Remove(ci);
    c->openIndex = kClosed;
    const float base = c->distance;
    const uint8_t n = c->nbNeighbours;
    // Base weights come first and user weights follow n places later, so with n = 3 the user
    // weight of neighbour 0 is entry 3.
    const float* w = c->weights + (useUserWeights ? n : 0);
    for (uint8_t k = 0; k < n; ++k) {
      GraphVertex_K* nb = c->neighbours[k];
      if (!nb) continue;
      const float d = base + w[k];
      // Only a strict improvement goes on, so among equal routes the first one found stands. The
      // whole pass gives blocked vertices a distance of -1, which mostly stops them here without a
      // look at their flags.
      if (!(nb->distance > d) || nb->IsBlocked()) continue;
      nb->distance = d;
      // A settled vertex matches neither branch and is not reopened. That gives exact distances
      // when no weight is negative and the guess falls by no more than the edge's weight from one
      // end to the other.
      if (nb->openIndex >= 0) {
        open.Lower(static_cast<uint32_t>(nb->openIndex), d + guess(nb));
      } else if (nb->openIndex == -1) {
        if (!open.Push(nb, d + guess(nb))) return false;
        // Its lists are read when it is taken out, some time from now.
        __builtin_prefetch(nb->neighbours);
        __builtin_prefetch(nb->weights);
      }
    }
    if (open.Count() == 0) return true;
    ci = open.FirstSmallest();
    const float next = open.DistanceAt(ci);
    // The test is negated so that a NaN key ends the loop as well as one at or beyond kFar.
    if (!(next < GraphVertex_K::kFar) || done(next)) return true;
  }
}

}  // namespace

// Runs Settle with a guess of 0, so vertices are settled in order of plain distance until nothing
// reachable is left. Vertices that are blocked or out of reach end at kFar, and so does a blocked
// start.
bool GraphLevel_K::UpdateDistanceFromNode(GraphVertex_K* start, bool useUserWeights) {
  if (IndexOf(start) < 0) return false;
  if (start == lastStart_ && !useUserWeights) return true;
  lastStart_ = start;
  lastUserWeights_ = useUserWeights;
  bool weightless = false;
  for (uint32_t i = 0; i < nbVertices_; ++i) {
    GraphVertex_K& v = vertices_[i];
    v.distance = v.IsBlocked() ? -1.0f : GraphVertex_K::kFar;
    v.openIndex = -1;
    if (v.nbNeighbours && !v.weights) weightless = true;
  }
  // Settle reads weights without testing the pointer, so one linked vertex without weights calls
  // off the pass. Forgetting the start keeps the next call from taking these distances for a
  // finished result.
  if (weightless) {
    lastStart_ = nullptr;
    for (uint32_t i = 0; i < nbVertices_; ++i) vertices_[i].distance = GraphVertex_K::kFar;
    start->distance = 0.0f;
    ConsoleSink_K::PrintErrorString(0, "Graph_K: distance pass before the weights were allocated");
    return false;
  }

  const bool overflow = !Settle(
      start, useUserWeights, [](const GraphVertex_K*) { return 0.0f; }, [](float) { return false; });

  if (overflow) {
    lastStart_ = nullptr;
    for (uint32_t i = 0; i < nbVertices_; ++i) vertices_[i].distance = GraphVertex_K::kFar;
    start->distance = 0.0f;
    ConsoleSink_K::PrintErrorString(0, "Graph_K: distance pass from vertex %ld needs more than %u open vertices",
                                IndexOf(start), kMaxOpen);
    return false;
  }
  // The -1 served only to keep blocked vertices out of the loop; callers see them as unreachable.
  for (uint32_t i = 0; i < nbVertices_; ++i)
    if (vertices_[i].IsBlocked()) vertices_[i].distance = GraphVertex_K::kFar;
  return true;
}

void GraphLevel_K::FreeGuide() {
  K_Free(guide_);
  K_Free(guideInvLength_);
  guide_ = nullptr;
  guideInvLength_ = nullptr;
}

// Compares exactly, because any movement changes the edge lengths. A new neighbour block or count
// means that the slots no longer line up with the stored inverse lengths.
bool GraphLevel_K::GuideHolds(uint32_t i) const {
  const GuideVertex& g = guide_[i];
  const GraphVertex_K& v = vertices_[i];
  return g.position.x == v.position.x && g.position.y == v.position.y && g.position.z == v.position.z &&
         g.neighbours == v.neighbours && g.nbNeighbours == v.nbNeighbours;
}

// Inverse lengths lie in one run, vertex by vertex and neighbour by neighbour, without an index.
// Readers have to walk the vertices in the same order and step over every slot.
bool GraphLevel_K::MakeGuide() {
  FreeGuide();
  unsigned long slots = 0;
  for (uint32_t i = 0; i < nbVertices_; ++i) slots += vertices_[i].nbNeighbours;
  guide_ = static_cast<GuideVertex*>(
      K_Alloc(static_cast<unsigned long>(nbVertices_) * sizeof(GuideVertex), "Graph guide", __FILE__, __LINE__, 8));
  guideInvLength_ = static_cast<float*>(K_Alloc(slots * sizeof(float), "Graph guide", __FILE__, __LINE__, 8));
  // A level whose vertices have no neighbours needs no lengths, so a null there counts as failure
  // only when slots were asked for.
  if (!guide_ || (slots && !guideInvLength_)) {
    FreeGuide();
    return false;
  }
  float* inv = guideInvLength_;
  for (uint32_t i = 0; i < nbVertices_; ++i) {
    const GraphVertex_K& v = vertices_[i];
    guide_[i] = {v.position, v.neighbours, v.nbNeighbours};
    for (uint8_t k = 0; k < v.nbNeighbours; ++k) {
      const GraphVertex_K* nb = v.neighbours[k];
      const float l = nb ? Distance(nb->position, v.position) : 0.0f;
      // Coinciding or missing ends bound nothing: a huge factor keeps them
      // out of the minimum (a zero weight there still gives 0, which is safe).
      *inv++ = l > 0.0f ? 1.0f / l : kNoBound;
    }
  }
  return true;
}

// First finds the smallest weight per unit of length, then runs Settle with the straight line to
// the goal times that rate as guess. Edges of weight 5 over length 10 and weight 2 over length 8
// give 0.5 and 0.25, so 0.25 is used; a vertex 40 units from the goal is then guessed at just
// under 10. Whatever makes the guess unusable falls back to the whole pass.
bool GraphLevel_K::UpdateDistanceToNode(GraphVertex_K* start, GraphVertex_K* goal, bool useUserWeights) {
  if (IndexOf(start) < 0 || IndexOf(goal) < 0) return false;
  if (start == lastStart_ && !useUserWeights) return true;
  // A blocked start ends the whole pass far away itself: leave that to it.
  if (start->IsBlocked()) return UpdateDistanceFromNode(start, useUserWeights);
  // This pass overwrites the distances with a partial result, so an earlier whole pass can no
  // longer be reused.
  lastStart_ = nullptr;
  // The smallest weight per unit of length bounds every route from below.
  bool holds = guide_ != nullptr;
  bool weightless = false;
  float perLength = GraphVertex_K::kFar, minWeight = 0.0f;
  const float* inv = guideInvLength_;
  for (uint32_t i = 0; i < nbVertices_; ++i) {
    GraphVertex_K& v = vertices_[i];
    v.distance = GraphVertex_K::kFar;
    v.openIndex = -1;
    // Once one vertex differs, the stored lengths are no longer used; the loop goes on to reset
    // the other vertices and find the smallest weight, and the rate is worked out again below.
    if (holds && !GuideHolds(i)) holds = false;
    const uint8_t n = v.nbNeighbours;
    if (!n) continue;
    if (!v.weights) {
      weightless = true;
      continue;
    }
    const float* w = v.weights + (useUserWeights ? n : 0);
    if (holds) {
      for (uint8_t k = 0; k < n; ++k) {
        minWeight = std::min(minWeight, w[k]);
        perLength = std::min(perLength, w[k] * inv[k]);
      }
      inv += n;
    } else {
      for (uint8_t k = 0; k < n; ++k) minWeight = std::min(minWeight, w[k]);
    }
  }
  // A negative weight would break the lower bound that the early stop rests on. Missing weights go
  // the same way, because the whole pass reports them.
  if (weightless || minWeight < 0.0f) return UpdateDistanceFromNode(start, useUserWeights);
  // The rate gathered above may mix old lengths with only some of the vertices, so it starts
  // afresh from the new guide.
  if (!holds) {
    if (!MakeGuide()) return UpdateDistanceFromNode(start, useUserWeights);
    perLength = GraphVertex_K::kFar;
    inv = guideInvLength_;
    for (uint32_t i = 0; i < nbVertices_; ++i) {
      const GraphVertex_K& v = vertices_[i];
      const float* w = v.weights + (useUserWeights ? v.nbNeighbours : 0);
      for (uint8_t k = 0; k < v.nbNeighbours; ++k) perLength = std::min(perLength, w[k] * *inv++);
    }
  }
  // A little below the bound, so that rounding never makes it overestimate.
  const float scale = perLength < GraphVertex_K::kFar ? 0.999f * perLength : 0.0f;
  const Vec3f g = goal->position;
  auto guess = [&](const GraphVertex_K* v) { return scale * Distance(v->position, g); };

  // Every vertex whose guessed total reaches the goal's distance is settled:
  // among them are all those a walk back from the goal can choose.
  const bool overflow = !Settle(start, useUserWeights, guess, [goal](float next) {
    // The guess at the goal itself is 0, so its key equals its distance. Keys equal to that
    // distance are still settled, which keeps alternative routes of the same length exact.
    return goal->openIndex == kClosed && next > goal->distance;
  });
  if (overflow) {
    for (uint32_t i = 0; i < nbVertices_; ++i) vertices_[i].distance = GraphVertex_K::kFar;
    start->distance = 0.0f;
    ConsoleSink_K::PrintErrorString(0, "Graph_K: distance pass from vertex %ld needs more than %u open vertices",
                                IndexOf(start), kMaxOpen);
    return false;
  }
  return true;
}

// Goes on after a failed allocation, so false can leave some vertices with weights and others
// without; the distance passes refuse such a level. A vertex with 3 neighbours gets 6 floats, base
// weights first.
bool GraphLevel_K::AllocUserWeights(long) {
  FreeUserWeights();
  bool ok = true;
  for (uint32_t i = 0; i < nbVertices_; ++i) {
    GraphVertex_K& v = vertices_[i];
    if (!v.nbNeighbours) continue;
    const unsigned long n = 2ul * v.nbNeighbours;
    v.weights = static_cast<float*>(K_Alloc(n * sizeof(float), "Graph weights", __FILE__, __LINE__, 4));
    if (!v.weights) {
      ok = false;
      continue;
    }
    for (unsigned long k = 0; k < n; ++k) v.weights[k] = 1.0f;
  }
  return ok;
}

void GraphLevel_K::FreeUserWeights() {
  for (uint32_t i = 0; i < nbVertices_; ++i) vertices_[i].FreeWeights();
}

void GraphLevel_K::Reset() {
  // Restoring the flags can block or open vertices, which makes the last distances invalid.
  lastStart_ = nullptr;
  for (uint32_t i = 0; i < nbVertices_; ++i) vertices_[i].flags = vertices_[i].initFlags;
}

// Counts the arcs of each vertex, turns the counts into start offsets, then files each arc under
// its ends. Arcs 0-1 and 1-2 on three vertices give starts 0, 1, 3, 4 and entries 0, 0, 1, 1, so
// vertex 1 owns entries 1 and 2, which are arcs 0 and 1. On failure both tables are null and the
// index counts as not built.
bool GraphLevel_K::BuildArcIndex() {
  K_Free(arcStart_);
  K_Free(arcIndex_);
  arcStart_ = nullptr;
  arcIndex_ = nullptr;
  arcStart_ = static_cast<uint32_t*>(
      K_Alloc((static_cast<unsigned long>(nbVertices_) + 1) * 4, "Graph arc index", __FILE__, __LINE__, 4));
  if (!arcStart_) return false;
  std::memset(arcStart_, 0, (static_cast<unsigned long>(nbVertices_) + 1) * 4);
  unsigned long total = 0;
  auto ends = [this](uint32_t j, long& a, long& b) {
    a = IndexOf(arcs_[j].a);
    b = IndexOf(arcs_[j].b);
  };
  for (uint32_t j = 0; j < nbArcs_; ++j) {
    long a, b;
    ends(j, a, b);
    // Counted one place further on, so that the running sum below leaves each vertex's start at
    // its own index. Ends outside the level are skipped, and an arc with both ends on one vertex
    // counts once.
    if (a >= 0) ++arcStart_[a + 1];
    if (b >= 0 && b != a) ++arcStart_[b + 1];
  }
  for (uint32_t i = 0; i < nbVertices_; ++i) arcStart_[i + 1] += arcStart_[i];
  total = arcStart_[nbVertices_];
  if (total) {
    arcIndex_ = static_cast<uint32_t*>(K_Alloc(total * 4, "Graph arc index", __FILE__, __LINE__, 4));
    if (!arcIndex_) {
      K_Free(arcStart_);
      arcStart_ = nullptr;
      return false;
    }
    uint32_t* fill = static_cast<uint32_t*>(
        K_Alloc(static_cast<unsigned long>(nbVertices_) * 4 + 4, "Graph arc index", __FILE__, __LINE__, 4));
    if (!fill) {
      K_Free(arcStart_);
      K_Free(arcIndex_);
      arcStart_ = arcIndex_ = nullptr;
      return false;
    }
    // A working copy of the starts moves forward as entries are filed, while arcStart_ keeps the
    // true offsets. This second walk must apply the same tests as the counting one, or entries
    // would spill into the next vertex's range.
    std::memcpy(fill, arcStart_, static_cast<unsigned long>(nbVertices_) * 4);
    for (uint32_t j = 0; j < nbArcs_; ++j) {
      long a, b;
      ends(j, a, b);
      if (a >= 0) arcIndex_[fill[a]++] = j;
      if (b >= 0 && b != a) arcIndex_[fill[b]++] = j;
    }
    K_Free(fill);
  }
  return true;
}

// A null result comes with a count of 0 and can mean either no index or a level whose index is
// empty; GetVertexArcsBuilt tells them apart.
const uint32_t* GraphLevel_K::GetVertexArcs(uint32_t vertex, uint32_t& count) const {
  count = 0;
  if (!arcStart_ || vertex >= nbVertices_) return nullptr;
  count = arcStart_[vertex + 1] - arcStart_[vertex];
  return arcIndex_ ? arcIndex_ + arcStart_[vertex] : nullptr;
}

// ------------------------------------------------------------------ Graph_K

Graph_K* Graph_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  // The cast also gives null when the handle names an object of another class.
  return dynamic_cast<Graph_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Graph_K::NewObject() { return NewObjectOf<Graph_K>(); }

// A new graph has one empty level and joins the end of the list, so the list runs in order of
// construction.
Graph_K::Graph_K() {
  type_ = OBJ_TYPE_GRAPH;
  SetNbLevels(1);
  previous_ = tail;
  if (tail)
    tail->next_ = this;
  else
    head = this;
  tail = this;
}

Graph_K::~Graph_K() {
  // Must come before the unlinking is over and the object is gone: a walk that deletes the graph
  // it stands on goes on with the next one, and should not step again itself.
  if (iterator == this) iterator = next_;
  if (previous_)
    previous_->next_ = next_;
  else
    head = next_;
  if (next_)
    next_->previous_ = previous_;
  else
    tail = previous_;
  delete[] levels_;
}

// Rebuilds the array even when the count is unchanged, so every vertex, arc and level pointer
// taken earlier becomes invalid. When memory runs out the graph has no levels at all.
bool Graph_K::SetNbLevels(uint32_t count) {
  delete[] levels_;
  levels_ = nullptr;
  nbLevels_ = 0;
  if (count == 0) return true;
  levels_ = K_NEW("Graph levels") GraphLevel_K[count];
  if (!levels_) return false;
  nbLevels_ = count;
  return true;
}

void Graph_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void Graph_K::Reset() {
  for (uint32_t i = 0; i < nbLevels_; ++i) levels_[i].Reset();
}

void Graph_K::Load(void** cursor) {
  if (LoadLevels(cursor)) return;
  // A failed load may stop halfway through a level, so everything read so far is replaced by one
  // empty level.
  SetNbLevels(1);
}

// Reads strictly in record order, and fields whose value is not used are still read to keep the
// cursor in place. Each count is held against the bytes left before memory is taken for it, and
// indices become pointers only after a range check.
bool Graph_K::LoadLevels(void** cursor) {
  RecordCursor_K in(cursor);
  auto fail = [this](const char* what) {
    ConsoleSink_K::PrintErrorString(0, "Graph_K %s: %s; the graph is dropped", GetDebugName(), what);
    return false;
  };
  in.U32();
  const uint32_t nbLevels = in.U32();
  keptValue_ = in.U32();
  if (!in.ok) return fail("the record is cut short");
  if (nbLevels > in.Room() / kMinLevelBytes) return fail("the level count does not fit in the record");
  // An equal count keeps the present array; Init then clears each level's old contents in turn.
  if (nbLevels != nbLevels_ && !SetNbLevels(nbLevels)) return fail("no memory for the levels");

  for (uint32_t l = 0; l < nbLevels; ++l) {
    GraphLevel_K& level = levels_[l];
    const uint32_t nbV = in.U32();
    in.U32();
    const uint32_t nbA = in.U32();
    in.U32();
    if (!in.ok) return fail("the record is cut short");
    // The byte constants are 64 bits wide, so the products cannot wrap even for the largest 32-bit
    // counts.
    if (nbV * kMinVertexBytes + nbA * kArcBytes > in.Room()) return fail("the vertex and arc counts do not fit in the record");
    if (!level.Init(nbV, nbA)) return fail("no memory for the vertices and arcs");

    if (nbV > 0) {
      in.U32();
      for (uint32_t i = 0; i < nbV; ++i) {
        GraphVertex_K& v = *level.GetIndNode(i);
        v.flags = in.U32();
        const uint8_t n = in.U8();
        if (!in.ok) return fail("the record is cut short");
        if (!v.SetNbNeighbours(n)) return fail("no memory for the neighbours");
        for (uint8_t k = 0; k < n; ++k) {
          const uint32_t arc = in.U32();
          // The range is judged only while the reads succeed; after a short read GetIndEdge still
          // turns an index out of range into null, and the check at the end of the vertex reports
          // the cut.
          if (in.ok && arc >= nbA) return fail("a vertex names an arc past the arc count");
          v.arcs[k] = level.GetIndEdge(arc);
        }
        for (uint8_t k = 0; k < n; ++k) {
          const uint32_t nb = in.U32();
          if (in.ok && nb >= nbV) return fail("a vertex names a neighbour past the vertex count");
          // The whole vertex array exists already, so a neighbour that comes later in the record
          // can be linked at once.
          v.neighbours[k] = level.GetIndNode(nb);
        }
        v.value = static_cast<int16_t>(in.U16());
        v.initFlags = in.U32();
        v.position = in.V3();
        if (!in.ok) return fail("the record is cut short");
      }
      in.U32();
    }
    const uint32_t gridSize = in.U32();
    level.SetKeptValue(in.U32());
    in.U32();
    for (uint32_t j = 0; j < nbA; ++j) {
      GraphArc_K& arc = *level.GetIndEdge(j);
      arc.value0 = in.U32();
      arc.value1 = in.U32();
      const uint32_t a = in.U32();
      const uint32_t b = in.U32();
      if (!in.ok) return fail("the record is cut short");
      if (a >= nbV || b >= nbV) return fail("an arc names a vertex past the vertex count");
      arc.a = level.GetIndNode(a);
      arc.b = level.GetIndNode(b);
    }
    in.U32();
    const Vec3f minimum = in.V3();
    const Vec3f maximum = in.V3();
    level.SetCorners(minimum, maximum);
    in.U32();
    if (!in.ok) return fail("the record is cut short");

    // A level without vertices or with a grid size of 0 has no grid section in the record, so
    // nothing is read for it here.
    if (nbV > 0 && gridSize > 0) {
      // The grid needs at least one mark byte per row, which bounds the row table before it is
      // allocated.
      if (gridSize > in.Room()) return fail("the bucket grid does not fit in the record");
      if (!level.InitBuckets(gridSize)) return fail("no memory for the bucket grid");
      // Rows and cells are marked first, then the cells' contents follow in order.
      uint8_t* rows = static_cast<uint8_t*>(K_Alloc(gridSize, "Graph load", __FILE__, __LINE__, 4));
      if (!rows) return fail("no memory for the bucket grid");
      in.Bytes(rows, gridSize);
      bool ok = in.ok;
      for (uint32_t r = 0; ok && r < gridSize; ++r) {
        // Cell marks follow only for marked rows. For a grid of 2 with row marks 1, 0 and cell
        // marks 0, 1, the single cell at row 0, column 1 exists, and just one vertex list follows.
        if (!rows[r]) continue;
        if (gridSize > in.Room()) {
          ok = false;
          break;
        }
        for (uint32_t c = 0; c < gridSize; ++c) {
          if (in.U8() && !level.MakeBucket(r, c, 0)) ok = false;
        }
        ok = ok && in.ok;
      }
      // Released before any of the failure returns below, so none of them has to free it.
      K_Free(rows);
      if (!ok) return fail(in.ok ? "no memory for the bucket grid" : "the record is cut short");
      for (uint32_t r = 0; r < gridSize; ++r) {
        for (uint32_t c = 0; c < gridSize; ++c) {
          // Only cells marked above have a list in the record; reading a count for any other cell
          // would shift everything after it.
          if (!level.GetBucket(r, c)) continue;
          const uint32_t count = in.U32();
          if (!in.ok) return fail("the record is cut short");
          if (count > in.Room() / 4) return fail("a bucket's vertex count does not fit in the record");
          GraphBucket_K* cell = level.MakeBucket(r, c, count);
          if (!cell) return fail("no memory for the bucket grid");
          for (uint32_t i = 0; i < count; ++i) {
            const uint32_t index = in.U32();
            // No check for a short read is needed here, because the count was held against the
            // bytes left at 4 bytes an index.
            if (index >= nbV) return fail("a bucket names a vertex past the vertex count");
            cell->vertices[i] = level.GetIndNode(index);
          }
        }
      }
    }
    in.U32();
    if (!in.ok) return fail("the record is cut short");
    // Has to wait until the arcs have their ends, since the index is built from those pointers.
    if (!level.BuildArcIndex()) return fail("no memory for the arc index");
  }
  in.U32();
  if (!in.ok) return fail("the record is cut short");
  return true;
}
