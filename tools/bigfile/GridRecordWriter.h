#pragma once
// Writes a ground grid as a world resource stores it, and builds one offline
// from node squares the way the engine lists them at run time.
#include <cstdint>
#include <vector>

struct GridEntryRecord {
  int32_t next = -1, previous = -1, link = -1, cell = -1;
  uint32_t node = 0;  // name id of the node, 0 for a free entry
};

struct GridRecord {
  float origin[2] = {0, 0};
  float maxCorner[2] = {0, 0};
  float invSize[2] = {0, 0};
  int32_t width = 0, height = 0;
  int32_t freeHead = -1, freeCount = 0;
  std::vector<int32_t> cells;
  std::vector<GridEntryRecord> entries;
  // Written instead of cells.size() / entries.size() when set, to make bad records.
  int64_t cellCountOverride = -1, entryCountOverride = -1;
};

// A grid over the rectangle with no entries.
GridRecord MakeGridRecord(float x0, float z0, float x1, float z1, int32_t width, int32_t height);
// Lists a node (by name id) in the cells of [c0, c1) x [r0, r1), newest first
// in each cell, its entries chained; returns the index of its chain head.
int32_t AddGridNode(GridRecord& grid, uint32_t node, int c0, int r0, int c1, int r1);

void WriteGrid(const GridRecord& record, std::vector<uint8_t>& out);
std::vector<uint8_t> WriteGrid(const GridRecord& record);
