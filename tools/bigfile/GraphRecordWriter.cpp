/*
 * Builds a path graph's levels in memory and turns them into record bytes. A level's vertices must
 * be filled in first, since Join and FillBuckets derive the arcs, neighbour lists and bucket grid
 * from them. WriteGraphRecord then emits what the levels hold, without checking any vertex or arc
 * index.
 */
#include "tools/bigfile/GraphRecordWriter.h"

#include <algorithm>
#include <cmath>

#include "tools/bigfile/RecordBytes.h"

// Both a and b must already be indices into vertices. Each push to a vertex's arcs is paired with
// one to its neighbours, so entry k of both lists describes the same link.
void GraphLevelRecord::Join(uint32_t a, uint32_t b) {
  const auto arc = static_cast<uint32_t>(arcs.size());
  arcs.push_back({0, 0, a, b});
  vertices[a].arcs.push_back(arc);
  vertices[a].neighbours.push_back(b);
  // A self-link is listed once, not twice, on its vertex.
  if (a == b) return;
  vertices[b].arcs.push_back(arc);
  vertices[b].neighbours.push_back(a);
}

void GraphLevelRecord::FillBuckets(uint32_t n) {
  cells.clear();
  gridSize = n;
  // With no vertices or n of 0 the corners keep their earlier values, though gridSize has already
  // changed.
  if (vertices.empty() || n == 0) return;
  for (int i = 0; i < 3; ++i) {
    minimum[i] = maximum[i] = vertices[0].position[i];
    for (const auto& v : vertices) {
      minimum[i] = std::min(minimum[i], v.position[i]);
      maximum[i] = std::max(maximum[i], v.position[i]);
    }
  }
  // A little past the far corner, so that the farthest vertices fall inside.
  maximum[0] += 1.0f;
  maximum[2] += 1.0f;
  // Cells are square, sized by the longer side. With x from 0 to 9, z from 0 to 4 and n = 5, side
  // is 10 / 5 = 2, so x = 9 gives u = 4.5 and lands in row 4.
  const float side = std::max(maximum[0] - minimum[0], maximum[2] - minimum[2]) / static_cast<float>(n);
  for (uint32_t i = 0; i < vertices.size(); ++i) {
    const float u = (vertices[i].position[0] - minimum[0]) / side;
    const float w = (vertices[i].position[2] - minimum[2]) / side;
    // Written as a negated test so that NaN is skipped too.
    if (!(u >= 0 && u < n && w >= 0 && w < n)) continue;
    cells[{static_cast<uint32_t>(u), static_cast<uint32_t>(w)}].push_back(i);
  }
}

std::vector<uint8_t> WriteGraphRecord(const GraphRecord& record) {
  std::vector<uint8_t> bytes;
  RecordBytes out{bytes};
  out.U32(0);
  out.U32(static_cast<uint32_t>(record.levels.size()));
  out.U32(record.keptValue);
  for (const GraphLevelRecord& level : record.levels) {
    const auto nbV = static_cast<uint32_t>(level.vertices.size());
    const auto nbA = static_cast<uint32_t>(level.arcs.size());
    out.U32(nbV);
    out.U32(nbV);
    out.U32(nbA);
    out.U32(nbA);
    if (nbV > 0) {
      out.U32(0);
      for (const GraphVertexRecord& v : level.vertices) {
        out.U32(v.flags);
        const auto n = static_cast<uint8_t>(v.neighbours.size());
        bytes.push_back(n);
        // The neighbour count governs both lists; missing arcs are padded with 0 to keep them
        // equally long.
        for (uint8_t k = 0; k < n; ++k) out.U32(k < v.arcs.size() ? v.arcs[k] : 0);
        for (uint8_t k = 0; k < n; ++k) out.U32(v.neighbours[k]);
        out.U16(v.value);
        out.U32(v.initFlags);
        for (float f : v.position) out.F32(f);
      }
      out.U32(0);
    }
    out.U32(level.gridSize);
    out.U32(level.keptValue);
    out.U32(0);
    for (const GraphArcRecord& a : level.arcs) {
      out.U32(a.value0);
      out.U32(a.value1);
      out.U32(a.a);
      out.U32(a.b);
    }
    out.U32(0);
    for (float f : level.minimum) out.F32(f);
    for (float f : level.maximum) out.F32(f);
    out.U32(0);
    // Three passes: n row flags, n column flags for each existing row, then the vertex lists. For
    // n = 3 with only cell (0, 1) holding {4, 7}, that is 1 0 0, then 0 1 0, then 2, 4, 7.
    if (nbV > 0 && level.gridSize > 0) {
      const uint32_t n = level.gridSize;
      std::vector<uint8_t> rows(n, 0);
      for (const auto& [rc, list] : level.cells)
        if (rc.first < n) rows[rc.first] = 1;
      for (uint32_t r : level.extraRows)
        if (r < n) rows[r] = 1;
      out.Raw(rows.data(), n);
      for (uint32_t r = 0; r < n; ++r) {
        if (!rows[r]) continue;
        for (uint32_t c = 0; c < n; ++c) bytes.push_back(level.cells.count({r, c}) ? 1 : 0);
      }
      for (uint32_t r = 0; r < n; ++r) {
        if (!rows[r]) continue;
        // Must visit cells in the same order as the column flags, as the lists carry no
        // coordinates.
        for (uint32_t c = 0; c < n; ++c) {
          auto it = level.cells.find({r, c});
          if (it == level.cells.end()) continue;
          out.U32(static_cast<uint32_t>(it->second.size()));
          for (uint32_t i : it->second) out.U32(i);
        }
      }
    }
    out.U32(0);
  }
  out.U32(0);
  return bytes;
}
