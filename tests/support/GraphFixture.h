#pragma once
// Test support for path graphs: loading a graph from a written record, random
// plane graphs, setting weights by edge, and the same graph as a Boost graph
// for the reference searches.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/Graph_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/GraphRecordWriter.h"

// Registers Graph_K, creates one from the record (kept alive by the test
// root) and loads it within the record's bounds.
Graph_K* LoadGraph(ObjectSystemScope& scope, const std::vector<uint8_t>& bytes);

// n vertices placed at random on a 100 x 100 square, each joined to about
// degree of its nearest others; the bucket grid has the given size.
GraphLevelRecord RandomPlaneLevel(uint32_t n, int degree, uint32_t seed, uint32_t gridSize = 8);
// A w x h grid of vertices one unit apart, each joined to its 8 neighbours.
GraphLevelRecord GridLevel(uint32_t w, uint32_t h);

// Gives the level its weight arrays and sets each slot's base and user weight.
using EdgeWeight = std::function<float(const GraphVertex_K& from, const GraphVertex_K& to, uint8_t slot)>;
void SetWeights(GraphLevel_K& level, const EdgeWeight& base, const EdgeWeight& user);
float Euclid(const GraphVertex_K& a, const GraphVertex_K& b);

// The Boost view of a level: directed edges from each vertex to each of its
// neighbours with that slot's weight; blocked vertices are left without
// edges in or out, but the start keeps its edges out.
struct BoostResult {
  std::vector<double> distance;  // +inf when unreachable
};
BoostResult BoostDijkstra(const GraphLevel_K& level, uint32_t start, bool user);
// Cost of the route Boost's A* finds from start to goal, with the straight
// line as its heuristic; +inf when unreachable.
double BoostAStarCost(const GraphLevel_K& level, uint32_t start, uint32_t goal, bool user);
