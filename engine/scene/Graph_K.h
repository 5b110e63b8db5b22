#pragma once
// Navigation graphs hung on scene nodes: one or more levels of vertices joined
// by arcs, with a coarse ground-plane grid of buckets for finding the vertex
// nearest a position, and the shortest-distance pass that route searches
// (AStar_K) walk back through.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/geometry/Object_K.h"

class GraphVertex_K;
class Graph_K;

// A joining of two vertices, with two values carried from the record.
class GraphArc_K {
 public:
  GraphVertex_K* a = nullptr;
  GraphVertex_K* b = nullptr;
  uint32_t value0 = 0;
  uint32_t value1 = 0;
};

class GraphVertex_K {
 public:
  enum : uint32_t { GV_BLOCKED = 0x1 };
  static constexpr float kFar = 1e10f;

  GraphVertex_K() = default;
  GraphVertex_K(const GraphVertex_K&) = delete;
  GraphVertex_K& operator=(const GraphVertex_K&) = delete;
  ~GraphVertex_K() { Free(); }

  // Gives the vertex room for n neighbours (arcs and neighbour pointers null,
  // no weights); false when memory ran out (the vertex then has none).
  bool SetNbNeighbours(uint8_t n);
  void Free();
  void FreeWeights();
  bool IsBlocked() const { return (flags & GV_BLOCKED) != 0; }

  // Base weight of the edge to neighbour k, then the user weight of it.
  float GetBaseWeight(uint8_t k) const { return weights[k]; }
  float GetUserWeight(uint8_t k) const { return weights[nbNeighbours + k]; }
  float GetWeight(uint8_t k, bool user) const { return weights[user ? nbNeighbours + k : k]; }

  uint32_t flags = 0;
  uint32_t initFlags = 0;
  int16_t value = -1;
  uint8_t nbNeighbours = 0;
  GraphArc_K** arcs = nullptr;
  GraphVertex_K** neighbours = nullptr;
  float* weights = nullptr;  // 2 * nbNeighbours entries once allocated
  Vec3f position{0, 0, 0};
  float distance = kFar;
  int32_t openIndex = -1;
};

// One cell of the bucket grid: the vertices that lie in it.
struct GraphBucket_K {
  uint32_t count = 0;
  GraphVertex_K** vertices = nullptr;
};

class GraphLevel_K : public MemObject_K {
 public:
  // Entries of the open list of the distance pass.
  static constexpr uint32_t kMaxOpen = 1024;

  GraphLevel_K() = default;
  GraphLevel_K(const GraphLevel_K&) = delete;
  GraphLevel_K& operator=(const GraphLevel_K&) = delete;
  ~GraphLevel_K();

  // Frees the previous arrays (when owned) and makes new ones; true when both
  // exist (a count of 0 makes no array and counts as existing).
  bool Init(uint32_t nbVertices, uint32_t nbArcs);
  void Free();

  GraphVertex_K* GetIndNode(uint32_t index) const { return index < nbVertices_ ? &vertices_[index] : nullptr; }
  GraphArc_K* GetIndEdge(uint32_t index) const { return index < nbArcs_ ? &arcs_[index] : nullptr; }
  uint32_t GetNbNodes() const { return nbVertices_; }
  uint32_t GetNbEdges() const { return nbArcs_; }
  // Index of a vertex of this level, or -1.
  long IndexOf(const GraphVertex_K* v) const;

  // The bucket cell under the position, or null.
  GraphBucket_K* GetNearestNodes(const Vec3f& position) const;
  // The vertex nearest the position; null only for a level without vertices.
  GraphVertex_K* GetNearestNode(const Vec3f& position) const;
  // Shortest distances from start to every vertex, into their distance.
  // False (every distance but the start's left far, nothing cached) when the
  // pass needed more than kMaxOpen open vertices or start is not of this level.
  bool UpdateDistanceFromNode(GraphVertex_K* start, bool useUserWeights);
  // The part of that pass a shortest route to goal depends on: every vertex
  // that could lie on or beside a shortest route gets its exact distance, as
  // the whole pass would give it; the others keep a distance no smaller than
  // theirs. The search is led towards the goal by the straight line scaled to
  // the smallest weight per unit of length, which never overestimates. Nothing
  // is cached (a last whole pass from start is used, and forgotten otherwise);
  // with a negative weight the whole pass runs. Fails as the whole pass does.
  bool UpdateDistanceToNode(GraphVertex_K* start, GraphVertex_K* goal, bool useUserWeights);

  // Every vertex gets 2 * n weights, all 1.0; the count is not used.
  bool AllocUserWeights(long count);
  void FreeUserWeights();
  void EmptyBuckets();
  void TestGraphLevel() {}
  // Forgets the last distance pass and restores every vertex's initial flags.
  void Reset();
  void ForgetDistances() { lastStart_ = nullptr; }

  // The bucket grid, for loading and record writers: N x N cells on the
  // ground plane between the corners.
  bool InitBuckets(uint32_t n);
  // Makes the row and the cell exist; the cell keeps count vertex slots.
  GraphBucket_K* MakeBucket(uint32_t row, uint32_t column, uint32_t count);
  GraphBucket_K* GetBucket(uint32_t row, uint32_t column) const;
  uint32_t GetGridSize() const { return gridSize_; }
  void SetCorners(const Vec3f& minimum, const Vec3f& maximum) {
    min_ = minimum;
    max_ = maximum;
  }
  const Vec3f& GetMin() const { return min_; }
  const Vec3f& GetMax() const { return max_; }
  uint32_t GetKeptValue() const { return keptValue_; }
  void SetKeptValue(uint32_t v) { keptValue_ = v; }

  // Arcs that have the vertex as one end, in arc order (each arc once): the
  // route walk's view of the arc array. Built on loading; a level built by
  // hand calls BuildArcIndex once its arcs are set.
  bool BuildArcIndex();
  const uint32_t* GetVertexArcs(uint32_t vertex, uint32_t& count) const;
  bool GetVertexArcsBuilt() const { return arcStart_ != nullptr; }

  GraphVertex_K* GetLastStart() const { return lastStart_; }
  bool GetLastUserWeights() const { return lastUserWeights_; }

 private:
  GraphVertex_K* vertices_ = nullptr;
  uint32_t nbVertices_ = 0;
  uint32_t maxVertices_ = 0;
  GraphArc_K* arcs_ = nullptr;
  uint32_t nbArcs_ = 0;
  uint32_t maxArcs_ = 0;
  GraphBucket_K*** buckets_ = nullptr;
  uint32_t gridSize_ = 0;
  uint32_t keptValue_ = 0;
  Vec3f min_{0, 0, 0};
  Vec3f max_{0, 0, 0};
  GraphVertex_K* lastStart_ = nullptr;
  bool lastUserWeights_ = false;
  bool shared_ = false;
  // Arc index: for vertex i, arcIndex_[arcStart_[i] .. arcStart_[i + 1]).
  uint32_t* arcStart_ = nullptr;
  uint32_t* arcIndex_ = nullptr;

  // What the guide of UpdateDistanceToNode knows of the level's shape: each
  // vertex as it was when the guide was made, and the inverse length of each
  // neighbour slot (negative: the slot bounds nothing). Remade whenever a
  // vertex moved or changed its neighbours.
  struct GuideVertex {
    Vec3f position;
    const GraphVertex_K* const* neighbours;
    uint32_t nbNeighbours;
  };
  bool GuideHolds(uint32_t i) const;
  bool MakeGuide();
  void FreeGuide();
  GuideVertex* guide_ = nullptr;
  float* guideInvLength_ = nullptr;
};

class Graph_KHdl : public Object_KHdl {
 public:
  Graph_KHdl() = default;
  Graph_KHdl(const BaseObject_KHdl& h) : Object_KHdl(h) {}
  Graph_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Graph_K : public Object_K {
 public:
  static BaseObject_K* NewObject();
  Graph_K();
  ~Graph_K() override;

  // The graph's own record, after the object header. A record that does not
  // hold together is reported and dropped: the graph is left with one empty
  // level.
  void Load(void** cursor) override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  // Called when the world is reset.
  void Reset();

  GraphLevel_K* GetIndLevel(uint32_t index) const { return index < nbLevels_ ? &levels_[index] : nullptr; }
  uint32_t GetNbLevels() const { return nbLevels_; }
  // Makes the level array anew when the count differs; false when memory ran out.
  bool SetNbLevels(uint32_t count);
  uint32_t GetKeptValue() const { return keptValue_; }

  Graph_K* GetPrevious() const { return previous_; }
  Graph_K* GetNext() const { return next_; }

  // The class-wide list of every graph, first to last.
  static Graph_K* head;
  static Graph_K* tail;
  static Graph_K* iterator;

 private:
  bool LoadLevels(void** cursor);

  GraphLevel_K* levels_ = nullptr;
  uint32_t nbLevels_ = 0;
  uint32_t keptValue_ = 0;
  Graph_K* previous_ = nullptr;
  Graph_K* next_ = nullptr;
};
