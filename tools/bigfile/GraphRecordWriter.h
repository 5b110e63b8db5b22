#pragma once
// Writes a path graph's own record (what follows the object header): levels
// of vertices, arcs, corners and the bucket grid, with every index written as
// given so that tests can make bad records.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct GraphVertexRecord {
  uint32_t flags = 0;
  std::vector<uint32_t> arcs;        // one per neighbour
  std::vector<uint32_t> neighbours;  // vertex indices
  uint16_t value = 0xFFFF;
  uint32_t initFlags = 0;
  float position[3] = {0, 0, 0};
};

struct GraphArcRecord {
  uint32_t value0 = 0;
  uint32_t value1 = 0;
  uint32_t a = 0;
  uint32_t b = 0;
};

struct GraphLevelRecord {
  std::vector<GraphVertexRecord> vertices;
  std::vector<GraphArcRecord> arcs;
  uint32_t gridSize = 0;
  uint32_t keptValue = 0;
  float minimum[3] = {0, 0, 0};
  float maximum[3] = {0, 0, 0};
  // Existing cells by (row, column), with their vertex indices; a row exists
  // when it holds a cell or is listed in extraRows.
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> cells;
  std::vector<uint32_t> extraRows;

  // Adds an arc between vertices a and b and makes each the other's neighbour.
  void Join(uint32_t a, uint32_t b);
  // Sets the corners around the vertices and puts each vertex in the cell of
  // an n x n grid under it.
  void FillBuckets(uint32_t n);
};

struct GraphRecord {
  uint32_t keptValue = 0;
  std::vector<GraphLevelRecord> levels;
};

std::vector<uint8_t> WriteGraphRecord(const GraphRecord& record);
