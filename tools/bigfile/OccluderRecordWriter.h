#pragma once
// Writes the data record of an occluder: its zone map, the occluding-edge
// list and the visibility table's bytes. AddCorner and AddZone build a map
// whose zones share corners and edges, with the kind of each border edge and
// the zone an opening leads to (the link at the edge's place in the edge
// list); every field stays open to make bad records.
#include <cstdint>
#include <vector>

#include "tools/bigfile/SplineZoneRecordWriter.h"

// Kinds of a zone's border edges.
enum : uint8_t { OCC_EDGE_NONE = 0, OCC_EDGE_OPENING = 1, OCC_EDGE_WALL = 2 };

struct OccluderRecord {
  SplineZoneRecord map;
  std::vector<uint32_t> occludingEdges;
  std::vector<int32_t> table;
  // Written as the table's byte count instead of its size when set.
  int64_t tableBytesOverride = -1;

  long AddCorner(float x, float y, float z);
  // A zone bordered by the corners in order (clockwise seen from above, x to
  // the right and z up, so that its walls face inward), side j running from
  // corners[j] to corners[j + 1] and the last back to the first, of kind
  // kinds[j], opening into zone neighbours[j] (-1: none). An edge between two
  // corners already joined is shared. Returns the zone index.
  long AddZone(const std::vector<long>& corners, float height, const std::vector<uint8_t>& kinds,
               const std::vector<long>& neighbours, uint16_t flags = 0);
  // A node's entry in the visibility table: the count then the zone bits
  // (zone + 2); returns the entry's index (the node's grid mark).
  int32_t AddVisibility(const std::vector<long>& zones);
};

class OccluderRecordWriter {
 public:
  static void Write(const OccluderRecord& record, std::vector<uint8_t>& out);
  static std::vector<uint8_t> Write(const OccluderRecord& record);
};
