/*
 * Checks route search over a graph level, against Boost's results on generated graphs and against
 * known routes on small hand-made ones. A level is written as a record, loaded and usually given
 * weights; GetPathFromNode then leaves its result as a chain of parent nodes, which Route turns
 * into vertex indices from start to goal. The search takes its nodes from a pool of fixed size and
 * works with distances stored in the level's vertices, so a pass cached there can serve a later
 * search.
 */
#include "engine/scene/AStar_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/GraphFixture.h"

namespace astar_ktest {

namespace {

GraphRecord OneLevel(const GraphLevelRecord& level) {
  GraphRecord r;
  r.levels.push_back(level);
  return r;
}

// The route from the result back to the start node, as vertex indices, start first.
std::vector<long> Route(const AStar_K& search, const GraphLevel_K& level) {
  std::vector<long> out;
  // The root is only the head of the chain and not part of the route, so the walk stops there.
  // Without a result the route is empty.
  for (SearchNode_K* n = search.GetResult(); n; n = n->GetParent()) {
    auto* node = static_cast<AStar_K::NODE*>(n);
    if (node == search.GetRoot()) break;
    out.insert(out.begin(), level.IndexOf(node->vertex));
  }
  return out;
}

// Cost of a route along the cheapest slot of each step; -1 when a step is no edge.
double RouteCost(const GraphLevel_K& level, const std::vector<long>& route, bool user) {
  double cost = 0;
  for (size_t i = 1; i < route.size(); ++i) {
    const GraphVertex_K& from = *level.GetIndNode(static_cast<uint32_t>(route[i - 1]));
    const GraphVertex_K* to = level.GetIndNode(static_cast<uint32_t>(route[i]));
    double best = -1;
    // Two vertices may be joined by more than one slot, so the cheapest is taken. A negative best
    // means that no slot leads to the next vertex.
    for (uint8_t k = 0; k < from.nbNeighbours; ++k)
      if (from.neighbours[k] == to && (best < 0 || from.GetWeight(k, user) < best)) best = from.GetWeight(k, user);
    if (best < 0) return -1;
    cost += best;
  }
  return cost;
}

// At 1.1 times the distance plus 0.25, an arc costs more than its straight length: a length of 10
// costs 11.25.
float Weight(const GraphVertex_K& a, const GraphVertex_K& b, uint8_t) { return Euclid(a, b) * 1.1f + 0.25f; }
// The factor depends on the slot and on the far vertex, so the two directions of an arc may differ
// in cost. Slot 1 towards z = 2 gives (3 + 2) % 4 = 1, twice the distance.
float UserWeight(const GraphVertex_K& a, const GraphVertex_K& b, uint8_t slot) {
  return Euclid(a, b) * (1.0f + static_cast<float>((slot * 3 + static_cast<int>(b.position.z)) % 4));
}

// S(0) - A(1) - G(3) and S - B(2) - G, with the arcs into G in the given order.
GraphLevelRecord Diamond(bool bFirst) {
  // Join order sets the order of the arcs at vertex 3, which the tests on ties and detours rely
  // on.
  GraphLevelRecord l;
  l.vertices.resize(4);
  l.Join(0, 1);
  l.Join(0, 2);
  if (bFirst) {
    l.Join(2, 3);
    l.Join(1, 3);
  } else {
    l.Join(1, 3);
    l.Join(2, 3);
  }
  return l;
}

}  // namespace

TEST(AStar_KTest, ShortestRoutesAgreeWithBoostAStar) {
  ObjectSystemScope scope;
  for (uint32_t seed = 11; seed <= 16; ++seed) {
    // The operators * and % bind from left to right, so seed 11 gives 30 * 11 % 7 = 1 and a first
    // argument of 201; over these seeds it stays between 200 and 205.
    GraphLevelRecord rec = RandomPlaneLevel(200 + 30 * seed % 7, 3, seed);
    std::mt19937 rng(seed);
    for (auto& v : rec.vertices)
      if (rng() % 10 == 0) v.flags = GraphVertex_K::GV_BLOCKED;
    GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(rec)))->GetIndLevel(0);
    SetWeights(l, Weight, UserWeight);
    // One search serves all queries of a level, so state left over from an earlier query would
    // show up as a wrong route.
    AStar_K search(512);
    for (int q = 0; q < 12; ++q) {
      // A blocked start is replaced by the next open vertex, wrapping round at the end. The goal
      // is left as drawn, so blocked goals are tested as well.
      uint32_t s = static_cast<uint32_t>(rng() % l.GetNbNodes());
      while (l.GetIndNode(s)->IsBlocked()) s = (s + 1) % l.GetNbNodes();
      const auto g = static_cast<uint32_t>(rng() % l.GetNbNodes());
      for (bool user : {false, true}) {
        const std::string what = "seed " + std::to_string(seed) + " " + std::to_string(s) + " -> " +
                                 std::to_string(g) + (user ? " user" : "");
        ASSERT_TRUE(search.GetPathFromNode(&l, l.GetIndNode(s), l.GetIndNode(g), 0.0f, user)) << what;
        EXPECT_FALSE(search.IsSearching());
        const std::vector<long> route = Route(search, l);
        // Start and goal both appear even when they are the same vertex, so a route has at least
        // two entries.
        ASSERT_GE(route.size(), 2u) << what;
        EXPECT_EQ(route.front(), s) << what;
        EXPECT_EQ(route.back(), g) << what;
        const double ref = BoostAStarCost(l, s, g, user);
        if (std::isinf(ref) || s == g) {
          // Unreachable (or blocked) goals give start -> goal.
          EXPECT_EQ(route.size(), 2u) << what;
          continue;
        }
        const double cost = RouteCost(l, route, user);
        // The tolerance grows with the cost, since the level adds up floats along the route.
        EXPECT_NEAR(cost, ref, 1e-4 * (1.0 + ref)) << what;
      }
    }
  }
}

// Without detours the search settles only the vertices around the route; it
// must choose exactly the route the walk takes after a whole pass, ties
// included (integer weights on a grid give many routes of equal cost), and a
// later whole pass from the same start must not take its partial distances
// for cached ones. Moving a vertex remakes the search's guide.
TEST(AStar_KTest, RoutesWithoutDetourMatchTheWalkAfterAWholePass) {
  ObjectSystemScope scope;
  struct Case {
    const char* what;
    GraphLevelRecord rec;
    EdgeWeight weight;
  };
  // Rounded lengths plus 0 or 1 are whole numbers, so sums are exact in float and ties are real
  // ties: an arc of length 1 costs 1 or 2.
  auto integral = [](const GraphVertex_K& a, const GraphVertex_K& b, uint8_t) {
    return std::round(Euclid(a, b)) + static_cast<float>(static_cast<int>(a.position.x + b.position.z) % 2);
  };
  Case cases[] = {{"random plane", RandomPlaneLevel(300, 4, 21), Weight}, {"grid, ties", GridLevel(24, 24), integral}};
  for (Case& c : cases) {
    std::mt19937 rng(7);
    for (auto& v : c.rec.vertices)
      if (rng() % 12 == 0) v.flags = GraphVertex_K::GV_BLOCKED;
    GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(c.rec)))->GetIndLevel(0);
    SetWeights(l, c.weight, UserWeight);
    AStar_K search(1024);
    for (int q = 0; q < 40; ++q) {
      if (q == 20) l.GetIndNode(5)->position.x += 30.0f;  // far from its neighbours now
      uint32_t s = static_cast<uint32_t>(rng() % l.GetNbNodes());
      while (l.GetIndNode(s)->IsBlocked()) s = (s + 1) % l.GetNbNodes();
      const auto g = static_cast<uint32_t>(rng() % l.GetNbNodes());
      const std::string what = std::string(c.what) + " " + std::to_string(s) + " -> " + std::to_string(g);
      // The whole pass leaves its distances in the level, and the first search takes the expected
      // route from them.
      ASSERT_TRUE(l.UpdateDistanceFromNode(l.GetIndNode(s), false)) << what;
      const float whole = l.GetIndNode(g)->distance;
      ASSERT_TRUE(search.GetPathFromNode(&l, l.GetIndNode(s), l.GetIndNode(g), 0.0f, false)) << what;
      const std::vector<long> expected = Route(search, l);
      // Drops the cached pass, so that the second search has to make its own partial one.
      l.ForgetDistances();
      ASSERT_TRUE(search.GetPathFromNode(&l, l.GetIndNode(s), l.GetIndNode(g), 0.0f, false)) << what;
      EXPECT_EQ(Route(search, l), expected) << what;
      // Compared exactly: the partial pass must reach the goal with the very distance of the whole
      // pass.
      EXPECT_EQ(l.GetIndNode(g)->distance, whole) << what;
      // The partial pass is not taken for a whole one.
      ASSERT_TRUE(l.UpdateDistanceFromNode(l.GetIndNode(s), false)) << what;
      const BoostResult ref = BoostDijkstra(l, s, false);
      // Every seventh vertex is enough of a sample; vertices that are blocked or out of reach must
      // hold kFar.
      for (uint32_t i = 0; i < l.GetNbNodes(); i += 7) {
        const float d = l.GetIndNode(i)->distance;
        if (std::isinf(ref.distance[i]) || l.GetIndNode(i)->IsBlocked())
          EXPECT_EQ(d, GraphVertex_K::kFar) << what << " vertex " << i;
        else
          EXPECT_NEAR(d, ref.distance[i], 1e-4 * (1.0 + ref.distance[i])) << what << " vertex " << i;
      }
    }
  }
}

// Both ways round the diamond cost the same, so the first arc listed at the goal decides: through
// 2 when B was joined first, otherwise through 1.
TEST(AStar_KTest, EqualPredecessorsFollowTheArcOrder) {
  ObjectSystemScope scope;
  for (bool bFirst : {false, true}) {
    GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(Diamond(bFirst))))->GetIndLevel(0);
    l.AllocUserWeights(0);
    AStar_K search(16);
    ASSERT_TRUE(search.GetPathFromNode(&l, l.GetIndNode(0), l.GetIndNode(3), 0.0f, false));
    EXPECT_EQ(Route(search, l), (std::vector<long>{0, bFirst ? 2 : 1, 3}));
  }
}

TEST(AStar_KTest, DetourAllowanceTakesTheFirstCandidateArc) {
  ObjectSystemScope scope;
  // S-A 1, S-B 1.5, A-G 1, B-G 1: the shortest route goes through A; with an
  // allowance the first arc into G (from B) is taken instead.
  GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(Diamond(true))))->GetIndLevel(0);
  SetWeights(
      l,
      [&l](const GraphVertex_K& a, const GraphVertex_K& b, uint8_t) {
        const long i = l.IndexOf(&a), j = l.IndexOf(&b);
        // The condition covers S-B in both directions. The way through A then costs 2 and the one
        // through B 2.5, a quarter more and so within an allowance of 50 percent.
        return (i == 0 && j == 2) || (i == 2 && j == 0) ? 1.5f : 1.0f;
      },
      Weight);
  struct Case {
    float percentage;
    std::vector<long> route;
  };
  const Case cases[] = {{0.0f, {0, 1, 3}}, {50.0f, {0, 2, 3}}};
  for (const Case& c : cases) {
    AStar_K search(8);
    ASSERT_TRUE(search.GetPathFromNode(&l, l.GetIndNode(0), l.GetIndNode(3), c.percentage, false));
    EXPECT_EQ(Route(search, l), c.route) << c.percentage;
  }
}

// Vertex 4 lies in a component of its own with 3, and vertex 2 is joined to 1 but blocked. In both
// cases the search still succeeds and gives start then goal, although no arc joins them.
TEST(AStar_KTest, UnreachableGoalsGiveStartThenGoal) {
  ObjectSystemScope scope;
  GraphLevelRecord rec;
  rec.vertices.resize(5);
  rec.Join(0, 1);
  rec.Join(1, 2);
  rec.Join(3, 4);
  rec.vertices[2].flags = GraphVertex_K::GV_BLOCKED;
  GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(rec)))->GetIndLevel(0);
  l.AllocUserWeights(0);
  struct Case {
    uint32_t goal;
    const char* what;
  };
  for (const Case& c : {Case{4, "another component"}, Case{2, "a blocked goal"}}) {
    AStar_K search(8);
    ASSERT_TRUE(search.GetPathFromNode(&l, l.GetIndNode(0), l.GetIndNode(c.goal), 0.0f, false)) << c.what;
    EXPECT_EQ(Route(search, l), (std::vector<long>{0, c.goal})) << c.what;
    search.AcknowledgeCompletion();
    EXPECT_EQ(search.GetCurrent(), search.GetResult());
    EXPECT_FALSE(search.IsSearching());
  }
}

// The goal's distance is 0 just like the start's, and the route is start then goal without vertex
// 1, even though 0 and 2 share no arc.
TEST(AStar_KTest, ZeroWeightsEndTheRouteAtTheGoal) {
  ObjectSystemScope scope;
  GraphLevelRecord rec;
  rec.vertices.resize(3);
  rec.Join(0, 1);
  rec.Join(1, 2);
  GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(rec)))->GetIndLevel(0);
  SetWeights(
      l, [](const GraphVertex_K&, const GraphVertex_K&, uint8_t) { return 0.0f; },
      [](const GraphVertex_K&, const GraphVertex_K&, uint8_t) { return 0.0f; });
  AStar_K search(8);
  ASSERT_TRUE(search.GetPathFromNode(&l, l.GetIndNode(0), l.GetIndNode(2), 0.0f, false));
  EXPECT_EQ(Route(search, l), (std::vector<long>{0, 2}));
}

TEST(AStar_KTest, RoutesLongerThanThePoolAreRefused) {
  ObjectSystemScope scope;
  GraphLevelRecord rec;
  rec.vertices.resize(12);
  for (uint32_t i = 0; i + 1 < 12; ++i) rec.Join(i, i + 1);
  GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(rec)))->GetIndLevel(0);
  l.AllocUserWeights(0);
  // The pool holds the root, the start and one node per route vertex: 11 more.
  AStar_K fits(13);
  ASSERT_TRUE(fits.GetPathFromNode(&l, l.GetIndNode(0), l.GetIndNode(11), 0.0f, false));
  EXPECT_EQ(Route(fits, l).size(), 12u);
  EXPECT_EQ(fits.GetNbUsed(), 13);
  // One node short: the call fails, leaves no result and ends the search instead of returning part
  // of a route.
  AStar_K small(12);
  EXPECT_FALSE(small.GetPathFromNode(&l, l.GetIndNode(0), l.GetIndNode(11), 0.0f, false));
  EXPECT_EQ(small.GetResult(), nullptr);
  EXPECT_FALSE(small.IsSearching());
  EXPECT_TRUE(scope.ConsoleSaid("AStar_K"));
  // A vertex of another level is refused too.
  GraphLevel_K& other = *LoadGraph(scope, WriteGraphRecord(OneLevel(rec)))->GetIndLevel(0);
  // The other level comes from the same record, so its vertex 3 has a valid index; only its
  // belonging to another level can give it away.
  EXPECT_FALSE(fits.GetPathFromNode(&l, l.GetIndNode(0), other.GetIndNode(3), 0.0f, false));
}

TEST(AStar_KTest, InitMakesTheStartNodeTheRootsChild) {
  ObjectSystemScope scope;
  GraphLevel_K& l = *LoadGraph(scope, WriteGraphRecord(OneLevel(Diamond(false))))->GetIndLevel(0);
  AStar_K search(8);
  search.Init(l.GetIndNode(0), l.GetIndNode(3), nullptr, nullptr);
  EXPECT_TRUE(search.IsSearching());
  EXPECT_EQ(search.GetNbUsed(), 2);
  // The root is the first node of the pool and the start node the one right after it, which makes
  // the two nodes used.
  AStar_K::NODE* start = search.GetRoot() + 1;
  EXPECT_EQ(start->vertex, l.GetIndNode(0));
  EXPECT_EQ(start->GetParent(), search.GetRoot());
  EXPECT_EQ(search.GetRoot()->GetParent(), nullptr);
  EXPECT_EQ(search.GetRoot()->link & 0xFFFFu, 1u);
  EXPECT_EQ(start->GetChildCount(), 0);
  EXPECT_EQ(start->GetIndChild(0), nullptr);
  start->Reset();
  EXPECT_EQ(start->vertex, nullptr);
  EXPECT_EQ(start->link, 0u);
}

}  // namespace astar_ktest
