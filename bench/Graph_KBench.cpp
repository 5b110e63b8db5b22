// Route search speed: A* routes (detour 0) on a 10,000-vertex graph against
// Boost Graph's astar_search on the same graph, with the straight line as its
// heuristic, in alternating rounds, with no load added and with busy threads
// running beside it; and our whole distance pass (what a route with a detour
// allowance runs) against Boost's Dijkstra over the whole level. Every query
// starts from another vertex, so the distance cache of repeated starts is not
// used. Both sides must find the same route lengths.
#include <benchmark/benchmark.h>

// Boost's headers trip g++ 12's uninitialised-use analysis at -O3.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#pragma GCC diagnostic pop
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "bench/Compare.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/AStar_K.h"
#include "engine/scene/Graph_K.h"
#include "tools/bigfile/GraphRecordWriter.h"

namespace {

constexpr uint32_t kSide = 100;  // kSide x kSide vertices
constexpr int kQueries = 64;

using BGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                     boost::property<boost::edge_weight_t, float>>;

float Euclid(const GraphVertex_K& a, const GraphVertex_K& b) {
  const float dx = a.position.x - b.position.x;
  const float dy = a.position.y - b.position.y;
  const float dz = a.position.z - b.position.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A grid of vertices joined to their 8 neighbours, with slightly jittered
// positions, 5% of the vertices blocked, and weights of 1 to 1.5 times the
// straight line.
struct Bench {
  Bench() {
    if (!gData.Cons) gData.Cons = new Console_K();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
    GraphLevelRecord rec;
    rec.vertices.resize(kSide * kSide);
    for (uint32_t y = 0; y < kSide; ++y)
      for (uint32_t x = 0; x < kSide; ++x) {
        auto& v = rec.vertices[y * kSide + x];
        v.position[0] = static_cast<float>(x) + jitter(rng);
        v.position[2] = static_cast<float>(y) + jitter(rng);
        if (rng() % 20 == 0) v.flags = GraphVertex_K::GV_BLOCKED;
      }
    for (uint32_t y = 0; y < kSide; ++y)
      for (uint32_t x = 0; x < kSide; ++x) {
        const uint32_t i = y * kSide + x;
        if (x + 1 < kSide) rec.Join(i, i + 1);
        if (y + 1 < kSide) rec.Join(i, i + kSide);
        if (x + 1 < kSide && y + 1 < kSide) rec.Join(i, i + kSide + 1);
        if (x > 0 && y + 1 < kSide) rec.Join(i, i + kSide - 1);
      }
    rec.FillBuckets(16);
    GraphRecord record;
    record.levels.push_back(rec);
    const std::vector<uint8_t> bytes = WriteGraphRecord(record);
    graph = static_cast<Graph_K*>(Graph_K::NewObject());
    void* cursor = const_cast<uint8_t*>(bytes.data());
    graph->Load(&cursor);
    level = graph->GetIndLevel(0);
    level->AllocUserWeights(0);
    std::uniform_real_distribution<float> factor(1.0f, 1.5f);
    for (uint32_t i = 0; i < level->GetNbNodes(); ++i) {
      GraphVertex_K& v = *level->GetIndNode(i);
      for (uint8_t k = 0; k < v.nbNeighbours; ++k) {
        v.weights[k] = Euclid(v, *v.neighbours[k]) * factor(rng);
        if (!v.IsBlocked() && !v.neighbours[k]->IsBlocked())
          boost::add_edge(i, static_cast<uint32_t>(level->IndexOf(v.neighbours[k])), v.weights[k], boost);
      }
    }
    std::uniform_int_distribution<uint32_t> pick(0, level->GetNbNodes() - 1);
    while (queries.size() < kQueries) {
      const uint32_t s = pick(rng), g = pick(rng);
      if (level->GetIndNode(s)->IsBlocked() || level->GetIndNode(g)->IsBlocked() || s == g) continue;
      queries.push_back({s, g});
    }
    dist.resize(level->GetNbNodes());
    cost.resize(level->GetNbNodes());
    pred.resize(level->GetNbNodes());
    color.resize(level->GetNbNodes());
  }

  ~Bench() { delete graph; }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  Graph_K* graph = nullptr;
  GraphLevel_K* level = nullptr;
  BGraph boost{kSide * kSide};
  std::vector<std::pair<uint32_t, uint32_t>> queries;
  std::vector<float> dist, cost;
  std::vector<uint32_t> pred;
  std::vector<boost::default_color_type> color;
};

struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
 public:
  explicit GoalVisitor(uint32_t goal) : goal_(goal) {}
  void examine_vertex(uint32_t u, const BGraph&) const {
    if (u == goal_) throw FoundGoal();
  }

 private:
  uint32_t goal_;
};

class StraightLine : public boost::astar_heuristic<BGraph, float> {
 public:
  StraightLine(const GraphLevel_K* level, uint32_t goal) : level_(level), goal_(goal) {}
  float operator()(uint32_t u) const { return Euclid(*level_->GetIndNode(u), *level_->GetIndNode(goal_)); }

 private:
  const GraphLevel_K* level_;
  uint32_t goal_;
};

float OurRoutes(Bench& b) {
  AStar_K search(512);
  float sum = 0;
  for (const auto& [s, g] : b.queries) {
    search.GetPathFromNode(b.level, b.level->GetIndNode(s), b.level->GetIndNode(g), 0.0f, false);
    sum += b.level->GetIndNode(g)->distance;
  }
  return sum;
}

float BoostRoutes(Bench& b) {
  float sum = 0;
  const auto index = boost::get(boost::vertex_index, b.boost);
  for (const auto& [s, g] : b.queries) {
    try {
      boost::astar_search(b.boost, s, StraightLine(b.level, g),
                          boost::visitor(GoalVisitor(g))
                              .distance_map(boost::make_iterator_property_map(b.dist.begin(), index))
                              .rank_map(boost::make_iterator_property_map(b.cost.begin(), index))
                              .predecessor_map(boost::make_iterator_property_map(b.pred.begin(), index))
                              .color_map(boost::make_iterator_property_map(b.color.begin(), index)));
    } catch (const FoundGoal&) {
    }
    sum += b.dist[g];
  }
  return sum;
}

float OurFullPasses(Bench& b) {
  float sum = 0;
  for (const auto& [s, g] : b.queries) {
    b.level->ForgetDistances();
    b.level->UpdateDistanceFromNode(b.level->GetIndNode(s), false);
    sum += b.level->GetIndNode(g)->distance;
  }
  return sum;
}

// The same amount of work as our whole distance pass: every vertex of the level.
float BoostFullPasses(Bench& b) {
  float sum = 0;
  const auto index = boost::get(boost::vertex_index, b.boost);
  for (const auto& [s, g] : b.queries) {
    boost::dijkstra_shortest_paths(b.boost, s,
                                   boost::distance_map(boost::make_iterator_property_map(b.dist.begin(), index))
                                       .predecessor_map(boost::make_iterator_property_map(b.pred.begin(), index))
                                       .color_map(boost::make_iterator_property_map(b.color.begin(), index)));
    sum += b.dist[g];
  }
  return sum;
}

// The route lengths of the two sides agree to float rounding.
bool SameLengths(float ours, float theirs) { return std::fabs(ours - theirs) <= 1e-4f * std::fabs(theirs) + 1e-3f; }

void BM_GraphRoutesVsBoostAStar(benchmark::State& state) {
  // Made and dropped here: a graph left alive would stay on the class-wide
  // list of graphs after later benchmarks lay the heap out anew.
  Bench b;
  const BusyThreads load(static_cast<int>(state.range(0)));
  float ours = 0, theirs = 0;
  Compare(state, {.run = [&] { theirs = BoostRoutes(b); }}, {.run = [&] { ours = OurRoutes(b); }});
  state.counters["routes"] = kQueries;
  if (!SameLengths(ours, theirs)) state.SkipWithError("the two searches found routes of other lengths");
}
BENCHMARK(BM_GraphRoutesVsBoostAStar)
    ->ArgName("busy_threads")
    ->Arg(0)
    ->Arg(3)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

void BM_GraphFullPassVsBoostDijkstra(benchmark::State& state) {
  Bench b;
  float ours = 0, theirs = 0;
  Compare(state, {.run = [&] { theirs = BoostFullPasses(b); }}, {.run = [&] { ours = OurFullPasses(b); }});
  if (!SameLengths(ours, theirs)) state.SkipWithError("the two passes found other distances");
}
BENCHMARK(BM_GraphFullPassVsBoostDijkstra)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
