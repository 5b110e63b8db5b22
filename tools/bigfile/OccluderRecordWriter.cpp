/*
 * Builds an occluder's zone map and visibility table step by step and writes them after one
 * another. Corners come first, since zones name them by index, and visibility entries name zones
 * by index.
 */
#include "tools/bigfile/OccluderRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

long OccluderRecord::AddCorner(float x, float y, float z) {
  map.corners.push_back({x, y, z});
  return static_cast<long>(map.corners.size()) - 1;
}

long OccluderRecord::AddZone(const std::vector<long>& corners, float height, const std::vector<uint8_t>& kinds,
                             const std::vector<long>& neighbours, uint16_t flags) {
  SplineZoneZoneRecord z;
  z.height = height;
  z.nbEdges = static_cast<int16_t>(corners.size());
  // Taken before the loop appends, so the zone's sides occupy nbEdges consecutive places from
  // here.
  z.firstEdge = static_cast<uint16_t>(map.edgeList.size());
  z.spare1 = flags;
  for (std::size_t j = 0; j < corners.size(); ++j) {
    const uint16_t a = static_cast<uint16_t>(corners[j]);
    const uint16_t b = static_cast<uint16_t>(corners[(j + 1) % corners.size()]);
    long edge = -1;
    // Matches either direction, so two adjoining zones end up with one common edge.
    for (std::size_t e = 0; e < map.edges.size() && edge < 0; ++e)
      if ((map.edges[e][0] == a && map.edges[e][1] == b) || (map.edges[e][0] == b && map.edges[e][1] == a))
        edge = static_cast<long>(e);
    if (edge < 0) {
      map.edges.push_back({a, b});
      edge = static_cast<long>(map.edges.size()) - 1;
    }
    map.edgeList.push_back(static_cast<uint16_t>(edge));
    // A set bit means the side runs the way the edge is stored; a zone crossing a shared edge the
    // other way leaves it clear.
    if (j < 16 && map.edges[edge][0] == a) z.direction |= static_cast<uint16_t>(1u << j);
    const uint8_t kind = j < kinds.size() ? kinds[j] : static_cast<uint8_t>(OCC_EDGE_NONE);
    // Two bits a side: kinds {2, 1} add 2 + (1 << 2) = 6. Only the first eight sides fit.
    if (j < 8) z.spare0 |= static_cast<uint16_t>((kind & 3u) << (2 * j));
    const long nb = j < neighbours.size() ? neighbours[j] : -1;
    // One link is pushed for each edge list entry, and -1 becomes 0xFFFFFFFF.
    map.links.push_back({static_cast<uint32_t>(nb), 0u, 0u});
  }
  map.zones.push_back(z);
  return static_cast<long>(map.zones.size()) - 1;
}

// On an empty table, zones {0, 3} give 0, 2, 2, 5 and the call returns 1.
int32_t OccluderRecord::AddVisibility(const std::vector<long>& zones) {
  if (table.empty()) table.push_back(0);  // index 0 stands for no entry
  const int32_t at = static_cast<int32_t>(table.size());
  table.push_back(static_cast<int32_t>(zones.size()));
  for (long z : zones) table.push_back(static_cast<int32_t>(z + 2));
  return at;
}

void OccluderRecordWriter::Write(const OccluderRecord& r, std::vector<uint8_t>& out) {
  SplineZoneRecordWriter::Write(r.map, out);
  RecordBytes b{out};
  b.U32(static_cast<uint32_t>(r.occludingEdges.size()));
  for (uint32_t e : r.occludingEdges) b.U32(e);
  // The size is in bytes, not entries: four entries write 16.
  b.U32(r.tableBytesOverride >= 0 ? static_cast<uint32_t>(r.tableBytesOverride)
                                  : static_cast<uint32_t>(r.table.size() * 4));
  for (int32_t v : r.table) b.S32(v);
}

std::vector<uint8_t> OccluderRecordWriter::Write(const OccluderRecord& r) {
  std::vector<uint8_t> out;
  Write(r, out);
  return out;
}
