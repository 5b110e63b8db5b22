/*
 * Builds a grid whose cells hold the heads of entry lists, and serialises it. MakeGridRecord must
 * come first to size the cells; AddGridNode then threads entries through them by index, and
 * WriteGrid dumps the result.
 */
#include "tools/bigfile/GridRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

GridRecord MakeGridRecord(float x0, float z0, float x1, float z1, int32_t width, int32_t height) {
  GridRecord g;
  g.origin[0] = x0;
  g.origin[1] = z0;
  g.maxCorner[0] = x1;
  g.maxCorner[1] = z1;
  // Inverse of the whole rectangle's extent, not of one cell: x from 0 to 50 gives 0.02. The
  // corners must differ on both axes.
  g.invSize[0] = 1.0f / (x1 - x0);
  g.invSize[1] = 1.0f / (z1 - z0);
  g.width = width;
  g.height = height;
  g.cells.assign(static_cast<std::size_t>(width) * height, -1);
  return g;
}

// The rectangle must lie inside the grid. On an empty grid of width 4, columns 1 to 3 of row 0
// (end excluded) make entries 0 and 1 in cells 1 and 2; entry 1 links to 0, and 1 is returned. An
// empty rectangle returns -1.
int32_t AddGridNode(GridRecord& g, uint32_t node, int c0, int r0, int c1, int r1) {
  int32_t chain = -1;
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const int32_t cell = r * g.width + c;
      const int32_t i = static_cast<int32_t>(g.entries.size());
      GridEntryRecord e;
      e.next = g.cells[cell];
      // The old head must point back at the new entry before it is replaced, or the cell's list
      // breaks backwards.
      if (e.next >= 0) g.entries[e.next].previous = i;
      e.link = chain;
      e.cell = cell;
      e.node = node;
      g.entries.push_back(e);
      g.cells[cell] = i;
      chain = i;
    }
  return chain;
}

void WriteGrid(const GridRecord& g, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  for (float f : g.origin) out.F32(f);
  for (float f : g.maxCorner) out.F32(f);
  for (float f : g.invSize) out.F32(f);
  out.S32(g.width);
  out.S32(g.height);
  out.S32(g.freeHead);
  out.S32(g.freeCount);
  // An override changes only the number written; the real cells still follow.
  out.U32(g.cellCountOverride >= 0 ? static_cast<uint32_t>(g.cellCountOverride)
                                   : static_cast<uint32_t>(g.cells.size()));
  for (int32_t c : g.cells) out.S32(c);
  out.U32(g.entryCountOverride >= 0 ? static_cast<uint32_t>(g.entryCountOverride)
                                    : static_cast<uint32_t>(g.entries.size()));
  for (const GridEntryRecord& e : g.entries) {
    out.S32(e.next);
    out.S32(e.previous);
    out.S32(e.link);
    out.S32(e.cell);
    out.U32(e.node);
  }
}

std::vector<uint8_t> WriteGrid(const GridRecord& record) {
  std::vector<uint8_t> bytes;
  WriteGrid(record, bytes);
  return bytes;
}
