/*
 * Builds path graphs for the tests and gives reference answers for searches over them. The level
 * makers produce records, which once written as bytes go through LoadGraph to become engine
 * graphs; SetWeights then fills each neighbour slot from two callbacks. The Boost searches copy
 * such a level into a directed graph first, choosing base or user weights, so they share no search
 * code with the engine. Weights must be set before a reference search, as the copy is taken afresh
 * on each call.
 */
#include "tests/support/GraphFixture.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

Graph_K* LoadGraph(ObjectSystemScope& scope, const std::vector<uint8_t>& bytes) {
  scope.cm().RegisterClass("Graph_K", "Object_K", Graph_K::NewObject);
  const BaseObject_KHdl h = scope.cm().NewObject(Name_K("Graph_K"), Name_K("graph"));
  ObjectSystemScope::Roots().push_back(h);
  auto* g = static_cast<Graph_K*>(scope.cm().GetPtr(h));
  // A buffer of its own, so that even an empty record has an address to bound.
  std::vector<uint8_t> buffer(bytes);
  // The extra byte lies beyond the load limit set below, so it is not part of the record; it only
  // keeps data() from being null when bytes is empty.
  buffer.push_back(0xEE);
  void* cursor = buffer.data();
  scope.cm().SetLoadLimit(buffer.data() + bytes.size());
  g->Load(&cursor);
  // The limit points into a buffer that dies on return, so it must not stay set for later loads.
  scope.cm().SetLoadLimit(nullptr);
  return g;
}

// The same seed gives the same level on one standard library. Heights are squeezed to between 0
// and 1 and left out of the nearest-neighbour test, which measures in x and z only.
GraphLevelRecord RandomPlaneLevel(uint32_t n, int degree, uint32_t seed, uint32_t gridSize) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(0.0f, 100.0f);
  GraphLevelRecord level;
  level.vertices.resize(n);
  for (auto& v : level.vertices) {
    v.position[0] = pos(rng);
    v.position[1] = pos(rng) * 0.01f;
    v.position[2] = pos(rng);
  }
  // Marks pairs in both directions, because a Join serves both vertices: when j later finds i
  // among its nearest, the pair is skipped instead of joined twice.
  std::vector<std::vector<bool>> joined(n, std::vector<bool>(n, false));
  for (uint32_t i = 0; i < n; ++i) {
    std::vector<std::pair<float, uint32_t>> near;
    for (uint32_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const float dx = level.vertices[i].position[0] - level.vertices[j].position[0];
      const float dz = level.vertices[i].position[2] - level.vertices[j].position[2];
      near.push_back({dx * dx + dz * dz, j});
    }
    // Only the first degree entries need to be in order. Pairs compare by squared distance and
    // then by index, so ties go to the lower index.
    std::partial_sort(near.begin(), near.begin() + std::min<size_t>(degree, near.size()), near.end());
    for (int k = 0; k < degree && k < static_cast<int>(near.size()); ++k) {
      const uint32_t j = near[k].second;
      // The cap keeps neighbour counts within the uint8_t that slots are counted with. A skipped
      // candidate is not replaced by a farther one, while joins made from the other side can lift
      // a vertex above degree.
      if (joined[i][j] || level.vertices[i].neighbours.size() >= 250 || level.vertices[j].neighbours.size() >= 250)
        continue;
      joined[i][j] = joined[j][i] = true;
      level.Join(i, j);
    }
  }
  level.FillBuckets(gridSize);
  return level;
}

GraphLevelRecord GridLevel(uint32_t w, uint32_t h) {
  GraphLevelRecord level;
  level.vertices.resize(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      auto& v = level.vertices[y * w + x];
      v.position[0] = static_cast<float>(x);
      v.position[2] = static_cast<float>(y);
    }
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t i = y * w + x;
      // Each vertex joins only the neighbours that come later in row order; the earlier ones have
      // already joined it. With w = 4, vertex 5 joins 6, 9, 10 and 8, and was joined by 4, 1, 0
      // and 2.
      if (x + 1 < w) level.Join(i, i + 1);
      if (y + 1 < h) level.Join(i, i + w);
      if (x + 1 < w && y + 1 < h) level.Join(i, i + w + 1);
      if (x > 0 && y + 1 < h) level.Join(i, i + w - 1);
    }
  level.FillBuckets(16);
  return level;
}

void SetWeights(GraphLevel_K& level, const EdgeWeight& base, const EdgeWeight& user) {
  level.AllocUserWeights(0);
  for (uint32_t i = 0; i < level.GetNbNodes(); ++i) {
    GraphVertex_K& v = *level.GetIndNode(i);
    for (uint8_t k = 0; k < v.nbNeighbours; ++k) {
      v.weights[k] = base(v, *v.neighbours[k], k);
      // User weights follow the base weights in the same array: with 3 neighbours, slots 0 to 2
      // are base and 3 to 5 are user.
      v.weights[v.nbNeighbours + k] = user(v, *v.neighbours[k], k);
    }
  }
}

float Euclid(const GraphVertex_K& a, const GraphVertex_K& b) {
  const float dx = a.position.x - b.position.x;
  const float dy = a.position.y - b.position.y;
  const float dz = a.position.z - b.position.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

using BGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                     boost::property<boost::edge_weight_t, double>>;

BGraph ToBoost(const GraphLevel_K& level, uint32_t start, bool user) {
  BGraph g(level.GetNbNodes());
  for (uint32_t i = 0; i < level.GetNbNodes(); ++i) {
    const GraphVertex_K& v = *level.GetIndNode(i);
    if (v.IsBlocked() && i != start) continue;
    for (uint8_t k = 0; k < v.nbNeighbours; ++k) {
      const GraphVertex_K* nb = v.neighbours[k];
      if (nb->IsBlocked()) continue;
      boost::add_edge(i, static_cast<uint32_t>(level.IndexOf(nb)), v.GetWeight(k, user), g);
    }
  }
  return g;
}

// Thrown to leave Boost's A*, which has no other way to stop early and would go on to search
// everything reachable.
struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
 public:
  explicit GoalVisitor(uint32_t goal) : goal_(goal) {}
  template <class G>
  void examine_vertex(uint32_t u, const G&) {
    if (u == goal_) throw FoundGoal();
  }

 private:
  uint32_t goal_;
};

class StraightLine : public boost::astar_heuristic<BGraph, double> {
 public:
  StraightLine(const GraphLevel_K& level, uint32_t goal) : level_(&level), goal_(goal) {}
  // The slight shrink keeps rounding from lifting the estimate above the true remaining cost. The
  // route found is sure to be cheapest as long as no edge weighs less than its straight length.
  double operator()(uint32_t u) const { return Euclid(*level_->GetIndNode(u), *level_->GetIndNode(goal_)) * 0.999; }

 private:
  const GraphLevel_K* level_;
  uint32_t goal_;
};

}  // namespace

BoostResult BoostDijkstra(const GraphLevel_K& level, uint32_t start, bool user) {
  const BGraph g = ToBoost(level, start, user);
  BoostResult r;
  r.distance.assign(level.GetNbNodes(), 0.0);
  // Without distance_inf Boost marks unreachable vertices with the largest finite double, which
  // would not compare equal to infinity.
  boost::dijkstra_shortest_paths(
      g, start,
      boost::distance_map(boost::make_iterator_property_map(r.distance.begin(), boost::get(boost::vertex_index, g)))
          .distance_inf(std::numeric_limits<double>::infinity()));
  return r;
}

double BoostAStarCost(const GraphLevel_K& level, uint32_t start, uint32_t goal, bool user) {
  const BGraph g = ToBoost(level, start, user);
  std::vector<double> dist(level.GetNbNodes(), std::numeric_limits<double>::infinity());
  std::vector<uint32_t> pred(level.GetNbNodes());
  try {
    boost::astar_search(g, start, StraightLine(level, goal),
                        boost::visitor(GoalVisitor(goal))
                            .distance_map(boost::make_iterator_property_map(dist.begin(),
                                                                             boost::get(boost::vertex_index, g)))
                            .predecessor_map(boost::make_iterator_property_map(pred.begin(),
                                                                                boost::get(boost::vertex_index, g))));
  } catch (const FoundGoal&) {
    return dist[goal];
  }
  // The search ran out without examining the goal. dist[goal] is no use here, because astar_search
  // refills the map with its own finite maximum at the start.
  return std::numeric_limits<double>::infinity();
}
