/*
 * Turns polygons into a zone map and serialises it. AddZone appends a polygon's corners, edges,
 * edge list entries and zone, and ListZones then sorts the zones into the cells of a grid by their
 * bounds. ListZones reads what AddZone stored, so it has to run after the last AddZone; a zone
 * added later is in no cell until it runs again. Write emits the fields in a fixed order and does
 * not check that they agree.
 */
#include "tools/bigfile/SplineZoneRecordWriter.h"

#include <algorithm>

#include "tools/bigfile/RecordBytes.h"

long SplineZoneRecord::AddZone(const std::vector<std::array<float, 2>>& polygon, float zoneHeight) {
  // Taken before the corners are pushed, so the new edges can be offset to this polygon's own
  // corners; zones never share corners here. Indices are 16 bits wide, which limits the map's
  // total.
  const auto base = static_cast<uint16_t>(corners.size());
  for (const auto& p : polygon) corners.push_back({p[0], zoneHeight, p[1]});
  SplineZoneZoneRecord z;
  z.height = zoneHeight;
  z.nbEdges = static_cast<int16_t>(polygon.size());
  z.firstEdge = static_cast<uint16_t>(edgeList.size());
  const auto n = static_cast<uint16_t>(polygon.size());
  for (uint16_t j = 0; j < n; ++j) {
    const auto from = static_cast<uint16_t>(base + j);
    // The modulo closes the polygon: with base 10 and four corners, the last side (j = 3) runs
    // from 13 back to 10.
    const auto to = static_cast<uint16_t>(base + (j + 1) % n);
    edgeList.push_back(static_cast<uint16_t>(edges.size()));
    // Past the sixteenth edge there is no direction bit: the engine reaches
    // the first corner, so those edges are stored against the walk.
    if (j < 16 && j % 2 == 0) {
      edges.push_back({from, to});
      // A set bit j means side j is stored along the walk, so a square sets bits 0 and 2 and gets
      // direction 5.
      z.direction = static_cast<uint16_t>(z.direction | (1u << j));
    } else {
      edges.push_back({to, from});
    }
  }
  zones.push_back(z);
  return static_cast<long>(zones.size()) - 1;
}

void SplineZoneRecord::ListZones(float x0, float z0, float x1, float z1, int32_t cellsX, int32_t cellsZ,
                                 const std::vector<uint16_t>& order) {
  originX = x0;
  originZ = z0;
  // Reciprocals, so the two sides of the area must differ in both x and z or these become
  // infinite.
  invExtentX = 1.0f / (x1 - x0);
  invExtentZ = 1.0f / (z1 - z0);
  width = cellsX;
  height = cellsZ;
  cells.assign(static_cast<std::size_t>(cellsX) * cellsZ, {});
  zoneList.clear();
  std::vector<uint16_t> zonesInOrder = order;
  if (zonesInOrder.empty())
    for (std::size_t i = 0; i < zones.size(); ++i) zonesInOrder.push_back(static_cast<uint16_t>(i));
  const float cw = (x1 - x0) / cellsX, ch = (z1 - z0) / cellsZ;
  for (int32_t row = 0; row < cellsZ; ++row)
    for (int32_t col = 0; col < cellsX; ++col) {
      SplineZoneCellRecord& cell = cells[col + static_cast<std::size_t>(cellsX) * row];
      // Each cell owns a consecutive run of the shared zoneList, starting at its current end. A
      // cell without zones keeps count 0.
      cell.first = static_cast<uint16_t>(zoneList.size());
      const float cx0 = x0 + col * cw, cz0 = z0 + row * ch;
      for (uint16_t zi : zonesInOrder) {
        const SplineZoneZoneRecord& z = zones[zi];
        // The bounds start inverted so that the first corner replaces them; a zone without edges
        // stays inverted and fails the overlap test.
        float lx = 1e30f, hx = -1e30f, lz = 1e30f, hz = -1e30f;
        for (int16_t j = 0; j < z.nbEdges; ++j) {
          for (uint16_t c : edges[edgeList[z.firstEdge + j]]) {
            lx = std::min(lx, corners[c][0]);
            hx = std::max(hx, corners[c][0]);
            lz = std::min(lz, corners[c][2]);
            hz = std::max(hz, corners[c][2]);
          }
        }
        // The comparisons include equality, so a zone touching a border is listed on both sides:
        // with cells 10 wide from x = 0, a zone spanning 0 to 10 lands in columns 0 and 1.
        if (lx <= cx0 + cw && hx >= cx0 && lz <= cz0 + ch && hz >= cz0) {
          zoneList.push_back(zi);
          ++cell.count;
        }
      }
    }
}

void SplineZoneRecordWriter::Write(const SplineZoneRecord& r, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  for (uint32_t w : r.words) out.U32(w);
  // A negative override means the real count; otherwise only the number changes and the corners
  // that follow are still all written.
  out.U32(r.cornerCountOverride >= 0 ? static_cast<uint32_t>(r.cornerCountOverride)
                                     : static_cast<uint32_t>(r.corners.size()));
  for (const auto& c : r.corners)
    for (float f : c) out.F32(f);
  out.U32(static_cast<uint32_t>(r.edges.size()));
  for (const auto& e : r.edges) {
    out.U16(e[0]);
    out.U16(e[1]);
  }
  out.U32(static_cast<uint32_t>(r.zones.size()));
  for (const SplineZoneZoneRecord& z : r.zones) {
    out.F32(z.height);
    out.U16(static_cast<uint16_t>(z.nbEdges));
    out.U16(z.firstEdge);
    out.U16(z.spare0);
    out.U16(z.direction);
    out.U16(z.spare1);
    out.U16(z.state);
  }
  out.U32(static_cast<uint32_t>(r.edgeList.size()));
  for (uint16_t e : r.edgeList) out.U16(e);
  out.U32(static_cast<uint32_t>(r.links.size()));
  for (const auto& l : r.links)
    for (uint32_t w : l) out.U32(w);
  out.F32(r.originX);
  out.F32(r.originZ);
  out.F32(r.spare[0]);
  out.F32(r.spare[1]);
  out.F32(r.invExtentX);
  out.F32(r.invExtentZ);
  out.U32(r.word);
  out.S32(r.width);
  out.S32(r.height);
  // No cell count is written, so a consistent record needs exactly width * height cells here.
  for (const SplineZoneCellRecord& c : r.cells) {
    out.U16(static_cast<uint16_t>(c.count));
    out.U16(c.first);
  }
  out.U32(static_cast<uint32_t>(r.zoneList.size()));
  for (uint16_t z : r.zoneList) out.U16(z);
}

std::vector<uint8_t> SplineZoneRecordWriter::Write(const SplineZoneRecord& record) {
  std::vector<uint8_t> bytes;
  Write(record, bytes);
  return bytes;
}
