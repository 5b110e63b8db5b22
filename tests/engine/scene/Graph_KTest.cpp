/*
 * Builds graph records in memory, writes them to bytes and loads them back, then checks the loaded
 * levels, the nearest-vertex search, the distance passes and the list that links all graphs. A
 * distance pass needs weights on the vertices first, and leaves its results in each vertex's
 * distance, with kFar for a vertex it did not reach. The level also remembers the start of its
 * last pass, so the order of passes and resets changes what a later pass does. Random levels are
 * compared with a Dijkstra reference run on the same loaded level.
 */
#include "engine/scene/Graph_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/GraphFixture.h"

namespace graph_ktest {

namespace {

// The kept value of 77 is a marker that the load test reads back through GetKeptValue.
GraphRecord OneLevel(const GraphLevelRecord& level) {
  GraphRecord r;
  r.keptValue = 77;
  r.levels.push_back(level);
  return r;
}

// Weights of the random tests: at least the straight line, so that the
// reference A* may use it as its heuristic.
float BaseWeight(const GraphVertex_K& a, const GraphVertex_K& b, uint8_t) { return Euclid(a, b) * 1.25f + 0.5f; }
// The factor depends on the slot and on the x of the first vertex alone, so the two directions of
// one arc can cost different amounts. Slot 1 at x = 10 gives (7 + 10) % 5 = 2, a factor of 3.
float UserWeight(const GraphVertex_K& a, const GraphVertex_K& b, uint8_t slot) {
  return Euclid(a, b) * (1.0f + static_cast<float>((slot * 7 + static_cast<int>(a.position.x)) % 5));
}

// The reference marks an unreachable vertex with infinity where the level uses kFar, so the two
// are matched by case before any numeric comparison.
void ExpectDistancesMatch(const GraphLevel_K& level, const BoostResult& ref, const std::string& what) {
  for (uint32_t i = 0; i < level.GetNbNodes(); ++i) {
    const float d = level.GetIndNode(i)->distance;
    if (std::isinf(ref.distance[i])) {
      EXPECT_EQ(d, GraphVertex_K::kFar) << what << " vertex " << i;
    } else {
      // The tolerance grows with the distance, since rounding errors add up along a path: it is
      // 1e-4 near zero and 0.01 at a distance of 99.
      EXPECT_NEAR(d, ref.distance[i], 1e-4 * (1.0 + ref.distance[i])) << what << " vertex " << i;
    }
  }
}

}  // namespace

TEST(Graph_KTest, RecordLoadsLevelsVerticesArcsAndBuckets) {
  ObjectSystemScope scope;
  GraphLevelRecord level;
  level.vertices.resize(3);
  for (int i = 0; i < 3; ++i) {
    level.vertices[i].position[0] = static_cast<float>(i * 10);
    level.vertices[i].position[2] = static_cast<float>(i);
    level.vertices[i].value = static_cast<uint16_t>(100 + i);
    level.vertices[i].initFlags = static_cast<uint32_t>(i);
  }
  // Vertex 2 loads as blocked through its current flags, while its initial flags hold 2, the value
  // that Reset must put back at the end.
  level.vertices[2].flags = GraphVertex_K::GV_BLOCKED;
  // The order of the joins fixes the arc numbers and the neighbour slots: vertex 1 gets vertex 0
  // through arc 0 in slot 0, then vertex 2 through arc 1 in slot 1.
  level.Join(0, 1);
  level.Join(1, 2);
  level.arcs[1].value0 = 5;
  level.arcs[1].value1 = 6;
  level.FillBuckets(4);
  GraphRecord record = OneLevel(level);
  record.levels.push_back(GraphLevelRecord{});  // an empty second level
  Graph_K* g = LoadGraph(scope, WriteGraphRecord(record));

  EXPECT_EQ(g->GetType(), OBJ_TYPE_GRAPH);
  EXPECT_EQ(g->GetKeptValue(), 77u);
  ASSERT_EQ(g->GetNbLevels(), 2u);
  EXPECT_EQ(g->GetIndLevel(1)->GetNbNodes(), 0u);
  // An index equal to the count is the first invalid one and answers null; the same edge is
  // checked for vertices and arcs below.
  EXPECT_EQ(g->GetIndLevel(2), nullptr);
  GraphLevel_K& l = *g->GetIndLevel(0);
  ASSERT_EQ(l.GetNbNodes(), 3u);
  ASSERT_EQ(l.GetNbEdges(), 2u);
  EXPECT_EQ(l.GetIndNode(3), nullptr);
  EXPECT_EQ(l.GetIndEdge(2), nullptr);
  const GraphVertex_K& v1 = *l.GetIndNode(1);
  ASSERT_EQ(v1.nbNeighbours, 2);
  EXPECT_EQ(v1.neighbours[0], l.GetIndNode(0));
  EXPECT_EQ(v1.neighbours[1], l.GetIndNode(2));
  EXPECT_EQ(v1.arcs[1], l.GetIndEdge(1));
  EXPECT_EQ(v1.value, 101);
  EXPECT_EQ(v1.initFlags, 1u);
  EXPECT_EQ(v1.position.x, 10.0f);
  EXPECT_EQ(v1.distance, GraphVertex_K::kFar);
  EXPECT_EQ(v1.weights, nullptr);
  EXPECT_EQ(l.GetIndEdge(1)->a, l.GetIndNode(1));
  EXPECT_EQ(l.GetIndEdge(1)->b, l.GetIndNode(2));
  EXPECT_EQ(l.GetIndEdge(1)->value0, 5u);
  EXPECT_EQ(l.GetIndEdge(1)->value1, 6u);
  EXPECT_TRUE(l.GetIndNode(2)->IsBlocked());
  EXPECT_EQ(l.GetGridSize(), 4u);
  for (uint32_t i = 0; i < 3; ++i) {
    const GraphBucket_K* cell = l.GetNearestNodes(l.GetIndNode(i)->position);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->count, 1u);
    EXPECT_EQ(cell->vertices[0], l.GetIndNode(i));
  }

  // Reset puts the initial flags back and forgets the last pass.
  SetWeights(l, BaseWeight, UserWeight);
  ASSERT_TRUE(l.UpdateDistanceFromNode(l.GetIndNode(0), false));
  g->Reset();
  EXPECT_EQ(l.GetLastStart(), nullptr);
  EXPECT_EQ(l.GetIndNode(2)->flags, 2u);
  EXPECT_EQ(l.GetIndNode(0)->flags, 0u);
}

TEST(Graph_KTest, BadRecordsAreReportedAndDropped) {
  GraphLevelRecord good;
  good.vertices.resize(4);
  for (int i = 0; i < 4; ++i) good.vertices[i].position[0] = static_cast<float>(i);
  good.Join(0, 1);
  good.Join(1, 2);
  good.Join(2, 3);
  good.FillBuckets(2);
  struct Case {
    const char* what;
    std::function<void(GraphLevelRecord&)> spoil;
  };
  // The good level has 4 vertices and 3 arcs, so vertex indexes end at 3 and arc indexes at 2. The
  // first two rows use the first index past the end, where a check that is off by one would show.
  const Case cases[] = {
      {"vertex names an arc past the count", [](GraphLevelRecord& l) { l.vertices[1].arcs[0] = 3; }},
      {"vertex names a neighbour past the count", [](GraphLevelRecord& l) { l.vertices[2].neighbours[1] = 4; }},
      {"arc names a vertex past the count", [](GraphLevelRecord& l) { l.arcs[2].b = 0x7FFFFFFF; }},
      {"bucket names a vertex past the count", [](GraphLevelRecord& l) { l.cells.begin()->second.push_back(9); }},
  };
  for (const Case& c : cases) {
    ObjectSystemScope scope;
    // Each row spoils its own copy, so exactly one reference is wrong at a time.
    GraphLevelRecord level = good;
    c.spoil(level);
    Graph_K* g = LoadGraph(scope, WriteGraphRecord(OneLevel(level)));
    EXPECT_TRUE(scope.ConsoleSaid("Graph_K")) << c.what;
    EXPECT_TRUE(scope.ConsoleSaid(g->GetDebugName())) << c.what;
    ASSERT_EQ(g->GetNbLevels(), 1u) << c.what;
    // A refused level stays in the graph as an empty one, so the level count is still 1 and a
    // search on it answers null.
    EXPECT_EQ(g->GetIndLevel(0)->GetNbNodes(), 0u) << c.what;
    EXPECT_EQ(g->GetIndLevel(0)->GetNearestNode(Vec3f(0, 0, 0)), nullptr) << c.what;
  }

  // Every cut of a good record is refused without reading past its end.
  const std::vector<uint8_t> bytes = WriteGraphRecord(OneLevel(good));
  // The cuts run from an empty record to one that lacks only its last byte. Even with nothing to
  // read, level 0 exists, because a new graph starts with one empty level.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    ObjectSystemScope scope;
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    Graph_K* g = LoadGraph(scope, part);
    EXPECT_TRUE(scope.ConsoleSaid("dropped")) << cut;
    EXPECT_EQ(g->GetIndLevel(0)->GetNbNodes(), 0u) << cut;
  }

  // Counts far beyond the record are refused before anything is allocated.
  for (int field : {1, 3, 5}) {
    ObjectSystemScope scope;
    std::vector<uint8_t> big = bytes;
    // Fields: skipped, level count, kept, then the level's vertex, skipped and arc counts.
    const size_t at = field == 1 ? 4 : field == 3 ? 12 : 20;
    // The fields are four bytes wide, so field 3 starts at byte 3 * 4 = 12; only the first byte of
    // the chosen count is changed.
    big[at] = 0x7F;
    Graph_K* g = LoadGraph(scope, big);
    EXPECT_TRUE(scope.ConsoleSaid("fit in the record")) << field;
    EXPECT_EQ(g->GetNbLevels(), 1u);
  }
}

TEST(GraphLevel_KTest, NearestNodeUsesTheCellThenAllVertices) {
  ObjectSystemScope scope;
  // A 4 x 4 grid over (0..40, 0..40): cell (0,0) holds a lone blocked vertex,
  // cell (1,1) two vertices of which the nearer is blocked, row 3 is missing.
  GraphLevelRecord level;
  level.vertices.resize(5);
  const float pos[5][2] = {{1, 1}, {12, 12}, {18, 18}, {35, 5}, {25, 38}};
  for (int i = 0; i < 5; ++i) {
    level.vertices[i].position[0] = pos[i][0];
    level.vertices[i].position[2] = pos[i][1];
  }
  level.vertices[0].flags = GraphVertex_K::GV_BLOCKED;
  level.vertices[1].flags = GraphVertex_K::GV_BLOCKED;
  // Four cells over 40 units make each cell 10 wide. The first number of a cell's key comes from x
  // and the second from z, so vertex 3 at (35, 5) lies in cell (3, 0).
  level.gridSize = 4;
  level.maximum[0] = level.maximum[2] = 40.0f;
  level.cells[{0, 0}] = {0};
  level.cells[{1, 1}] = {1, 2};
  level.cells[{3, 0}] = {3};
  level.cells[{1, 2}] = {};
  GraphRecord record = OneLevel(level);
  GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(record))->GetIndLevel(0);
  auto node = [&l](int i) { return l.GetIndNode(static_cast<uint32_t>(i)); };
  struct Case {
    Vec3f at;
    int expected;
    const char* what;
  };
  // Vertex 4 is listed in no cell, so only a scan of all vertices can find it. For the point (25,
  // 15) no cell exists and the scan decides: vertex 2 at (18, 18) has a squared distance of 49 + 9
  // = 58, against 200 for vertex 3. A blocked vertex is an answer only when it is alone in its
  // cell or when every vertex is blocked.
  const Case cases[] = {
      {{2, 0, 2}, 0, "a lone blocked vertex in the cell is the answer"},
      {{12.5f, 0, 12.5f}, 2, "of several, the nearest unblocked"},
      {{36, 0, 6}, 3, "a cell holding one vertex"},
      {{-5, 0, 40}, 4, "outside the grid: all vertices, blocked ones left out"},
      {{30, 0, 45}, 4, "past the far side"},
      {{25, 0, 15}, 2, "a missing row"},
      {{15, 0, 25}, 2, "an existing empty cell"},
      {{11, 0, 35}, 4, "a missing cell in an existing row"},
  };
  for (const Case& c : cases) EXPECT_EQ(l.GetNearestNode(c.at), node(c.expected)) << c.what;

  // With every vertex blocked, a scan answers the first vertex.
  for (int i = 0; i < 5; ++i) node(i)->flags = GraphVertex_K::GV_BLOCKED;
  EXPECT_EQ(l.GetNearestNode(Vec3f(30, 0, 45)), node(0));
}

TEST(GraphLevel_KTest, DistancesAgreeWithBoostDijkstra) {
  ObjectSystemScope scope;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    GraphLevelRecord rec = RandomPlaneLevel(150 + seed * 40, 2 + static_cast<int>(seed % 4), seed);
    // Some vertices blocked; a few left unjoined so that parts are unreachable.
    std::mt19937 rng(seed);
    // About one vertex in nine is blocked, in both the current and the initial flags, so a Reset
    // would not open it again.
    for (auto& v : rec.vertices)
      if (rng() % 9 == 0) v.flags = v.initFlags = GraphVertex_K::GV_BLOCKED;
    GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(rec)))->GetIndLevel(0);
    SetWeights(l, BaseWeight, UserWeight);
    for (int q = 0; q < 4; ++q) {
      // A blocked start is replaced by the next open vertex, wrapping at the end; the loop relies
      // on at least one vertex being open.
      uint32_t s = static_cast<uint32_t>(rng() % l.GetNbNodes());
      while (l.GetIndNode(s)->IsBlocked()) s = (s + 1) % l.GetNbNodes();
      // The base weights must come first. A base pass from the same start as the pass before it
      // computes nothing, so after a user pass it would still show the user distances.
      for (bool user : {false, true}) {
        ASSERT_TRUE(l.UpdateDistanceFromNode(l.GetIndNode(s), user));
        ExpectDistancesMatch(l, BoostDijkstra(l, s, user),
                             "seed " + std::to_string(seed) + " start " + std::to_string(s) + (user ? " user" : ""));
      }
    }
  }
}

TEST(GraphLevel_KTest, PassesFromOneStartWithBaseWeightsComputeOnce) {
  ObjectSystemScope scope;
  GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(GridLevel(5, 5))))->GetIndLevel(0);
  // Both weight sets begin equal, so the doubled user weights must later give exactly twice the
  // first base distance.
  SetWeights(l, BaseWeight, BaseWeight);
  GraphVertex_K* s = l.GetIndNode(0);
  GraphVertex_K* far = l.GetIndNode(24);
  ASSERT_TRUE(l.UpdateDistanceFromNode(s, false));
  const float first = far->distance;
  // Weights changed afterwards are not seen by a repeat with the base weights...
  for (uint32_t i = 0; i < l.GetNbNodes(); ++i) {
    GraphVertex_K& v = *l.GetIndNode(i);
    // The weights array holds two entries per neighbour, the base weights in the first half and
    // the user weights in the second; this loop doubles both halves.
    for (uint8_t k = 0; k < 2 * v.nbNeighbours; ++k) v.weights[k] *= 2.0f;
  }
  ASSERT_TRUE(l.UpdateDistanceFromNode(s, false));
  EXPECT_EQ(far->distance, first);
  // ... but a pass with the user weights always computes, and so does one
  // from another start or after Reset.
  ASSERT_TRUE(l.UpdateDistanceFromNode(s, true));
  EXPECT_FLOAT_EQ(far->distance, 2 * first);
  ASSERT_TRUE(l.UpdateDistanceFromNode(s, true));
  EXPECT_FLOAT_EQ(far->distance, 2 * first);
  // The base-weight repeat after a user pass keeps the user pass's distances.
  ASSERT_TRUE(l.UpdateDistanceFromNode(s, false));
  EXPECT_FLOAT_EQ(far->distance, 2 * first);
  // Without this Reset the next base pass from the same start would keep the old distances and
  // never see the new weights.
  l.Reset();
  for (uint32_t i = 0; i < l.GetNbNodes(); ++i) {
    GraphVertex_K& v = *l.GetIndNode(i);
    // Only the base half is rewritten, which is enough because the next pass does not use the user
    // weights.
    for (uint8_t k = 0; k < v.nbNeighbours; ++k) v.weights[k] = 1.0f;
  }
  ASSERT_TRUE(l.UpdateDistanceFromNode(s, false));
  EXPECT_FLOAT_EQ(far->distance, 4.0f);  // four diagonal steps
}

TEST(GraphLevel_KTest, PassesBeyondTheOpenListOrWithoutWeightsAreRefused) {
  ObjectSystemScope scope;
  // A start with 1,100 leaves behind a chain: the leaves would all be open at once.
  GraphLevelRecord rec;
  rec.vertices.resize(1 + 5 * 220 + 1);
  uint32_t next = 1;
  for (int hub = 0; hub < 5; ++hub) {
    const uint32_t h = next;
    rec.Join(0, h);
    ++next;
    for (int k = 0; k < 219; ++k) rec.Join(h, next++);
  }
  // Between the two hub layers the open list holds 5 hubs then 1,095 leaves.
  GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(rec)))->GetIndLevel(0);
  GraphVertex_K* s = l.GetIndNode(0);
  // The loaded level has no weights yet, so this first refusal is about them; the open list limit
  // is reached only after the allocation below.
  EXPECT_FALSE(l.UpdateDistanceFromNode(s, false));
  EXPECT_TRUE(scope.ConsoleSaid("weights"));
  l.AllocUserWeights(0);
  // The hubs are nearer than the leaves, so all five are expanded first. After four of them 1 + 4
  // * 219 = 877 vertices are open, and the fifth brings the list to 1,095, over the limit of
  // 1,024.
  EXPECT_FALSE(l.UpdateDistanceFromNode(s, false));
  EXPECT_TRUE(scope.ConsoleSaid("1024 open vertices"));
  EXPECT_EQ(l.GetLastStart(), nullptr);
  // A refused pass leaves no half-finished result: hubs it had already reached are back at kFar,
  // and the start is not remembered, so a repeat is not taken for done.
  EXPECT_EQ(s->distance, 0.0f);
  for (uint32_t i = 1; i < l.GetNbNodes(); ++i) EXPECT_EQ(l.GetIndNode(i)->distance, GraphVertex_K::kFar);

  // Within the limit the same shape passes.
  GraphLevelRecord small;
  // Four hubs with 199 leaves each open at most 796 vertices, which fits.
  small.vertices.resize(1 + 4 * 200);
  next = 1;
  for (int hub = 0; hub < 4; ++hub) {
    const uint32_t h = next++;
    small.Join(0, h);
    for (int k = 0; k < 199; ++k) small.Join(h, next++);
  }
  GraphLevel_K& ok = *LoadGraph(scope, WriteGraphRecord(OneLevel(small)))->GetIndLevel(0);
  ok.AllocUserWeights(0);
  EXPECT_TRUE(ok.UpdateDistanceFromNode(ok.GetIndNode(0), false));
  // Vertex 800 is the last leaf, two arcs from the start, so every arc on its path weighs 1 after
  // AllocUserWeights.
  EXPECT_EQ(ok.GetIndNode(800)->distance, 2.0f);
}

TEST(Graph_KTest, EveryGraphIsInTheClassListWhileItLives) {
  ObjectSystemScope scope;
  // These graphs are created without the class manager, so the test owns them and deletes them
  // itself.
  auto* a = static_cast<Graph_K*>(Graph_K::NewObject());
  auto* b = static_cast<Graph_K*>(Graph_K::NewObject());
  auto* c = static_cast<Graph_K*>(Graph_K::NewObject());
  EXPECT_EQ(Graph_K::tail, c);
  EXPECT_EQ(c->GetPrevious(), b);
  EXPECT_EQ(b->GetNext(), c);
  ASSERT_EQ(a->GetNbLevels(), 1u);  // one empty level after construction
  EXPECT_EQ(a->GetIndLevel(0)->GetNbNodes(), 0u);
  // A graph destroyed during a walk of the list moves the walk on.
  Graph_K::iterator = b;
  delete b;
  EXPECT_EQ(Graph_K::iterator, c);
  EXPECT_EQ(a->GetNext(), c);
  EXPECT_EQ(c->GetPrevious(), a);
  delete c;
  EXPECT_EQ(Graph_K::tail, a);
  EXPECT_EQ(a->GetNext(), nullptr);
  delete a;
  // The iterator is static and shared by all graphs, so it is cleared before other code can walk
  // with it.
  Graph_K::iterator = nullptr;
  // The deleted pointers are compared by address only and never followed.
  for (Graph_K* g = Graph_K::head; g; g = g->GetNext()) EXPECT_TRUE(g != a && g != b && g != c);
}

}  // namespace graph_ktest
