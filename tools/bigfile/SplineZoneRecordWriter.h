#pragma once
// Writes the data record of a zone map (what follows its object header): the
// spare words, corners, edges, zones, edge list, links, the reference grid's
// header, its cells and its zone list. AddZone and ListZones build a
// consistent map from polygons; every field stays open to make bad records.
#include <array>
#include <cstdint>
#include <vector>

struct SplineZoneZoneRecord {
  float height = 0.0f;
  int16_t nbEdges = 0;
  uint16_t firstEdge = 0;
  uint16_t spare0 = 0;
  uint16_t direction = 0;
  uint16_t spare1 = 0;
  uint16_t state = 0;
};

struct SplineZoneCellRecord {
  int16_t count = 0;
  uint16_t first = 0;
};

struct SplineZoneRecord {
  uint32_t words[4] = {0, 0, 0, 0};
  std::vector<std::array<float, 3>> corners;
  std::vector<std::array<uint16_t, 2>> edges;
  std::vector<SplineZoneZoneRecord> zones;
  std::vector<uint16_t> edgeList;
  std::vector<std::array<uint32_t, 3>> links;
  // Grid header.
  float originX = 0.0f, originZ = 0.0f;
  float spare[2] = {0.0f, 0.0f};
  float invExtentX = 1.0f, invExtentZ = 1.0f;
  uint32_t word = 0;
  int32_t width = 0, height = 0;
  std::vector<SplineZoneCellRecord> cells;  // width x height, row by row along x
  std::vector<uint16_t> zoneList;
  int64_t cornerCountOverride = -1;

  // A zone bordered by the polygon (x, z corners in order), one edge per
  // side; odd sides and those past the sixteenth are stored against the walk
  // (second corner to first), so that both directions are exercised. Returns
  // the zone index.
  long AddZone(const std::vector<std::array<float, 2>>& polygon, float zoneHeight);
  // A grid of width x height cells over [x0, x1) x [z0, z1) whose every cell
  // lists the zones in `order` that overlap it by bounds (all zones, in index
  // order, when order is empty).
  void ListZones(float x0, float z0, float x1, float z1, int32_t cellsX, int32_t cellsZ,
                 const std::vector<uint16_t>& order = {});
};

class SplineZoneRecordWriter {
 public:
  static void Write(const SplineZoneRecord& record, std::vector<uint8_t>& out);
  static std::vector<uint8_t> Write(const SplineZoneRecord& record);
};
