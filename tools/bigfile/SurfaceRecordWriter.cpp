/*
 * Builds patch surfaces and serialises them. MakePatchGrid creates the points, shared edges,
 * corner attributes and patches with their bounds; MakeEdgeCol returns edges for the caller to
 * store, BuildEdgeTree groups the stored collision edges, and BuildSeadIndex bins the patches by
 * their boxes. The parts refer to each other by index, so the tree and the voxel index have to be
 * rebuilt when the lists under them change. SurfaceHeader derives its bounds from the vertices,
 * and WriteSurfaceRecord emits everything in a fixed order.
 */
#include "tools/bigfile/SurfaceRecordWriter.h"

#include <algorithm>
#include <cmath>

#include "tools/bigfile/RecordBytes.h"

namespace {

using P3 = std::array<float, 3>;

P3 Add(const P3& a, const P3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
P3 Sub(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dist(const P3& a, const P3& b) {
  const P3 d = Sub(a, b);
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The axis-aligned bounds of some points.
struct Bounds {
  // Starts inverted, so the first point added sets both ends.
  P3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  void Add(const P3& p) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
  }
  P3 Centre() const { return {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2}; }
};

// The sixteen control points of a patch, as the engine builds its net.
std::array<P3, 16> Net(const SurfaceRecord& r, const SurfacePatchRecord& p) {
  // Row and column of the three points each edge supplies. Its fourth point is the start of the
  // next edge, so four edges fill the twelve border points, walking (0,0), (0,3), (3,3), (3,0).
  static constexpr int kPlace[4][3][2] = {{{0, 0}, {0, 1}, {0, 2}},
                                          {{0, 3}, {1, 3}, {2, 3}},
                                          {{3, 3}, {3, 2}, {3, 1}},
                                          {{3, 0}, {2, 0}, {1, 0}}};
  std::array<P3, 16> net{};
  for (int k = 0; k < 4; ++k) {
    const SurfaceEdgeRecord& e = r.edges[p.edges[k]];
    // Bit 0x2 << k marks edge k as walked backwards: 0x8 for edge 2 and 0x10 for edge 3.
    const bool rev = p.flags & (0x2 << k);
    const uint16_t pts[3] = {rev ? e.end : e.start, rev ? e.ctrlEnd : e.ctrlStart, rev ? e.ctrlStart : e.ctrlEnd};
    for (int n = 0; n < 3; ++n) net[kPlace[k][n][0] * 4 + kPlace[k][n][1]] = r.points.vertices[pts[n]];
  }
  const auto at = [&](int i, int j) { return net[i * 4 + j]; };
  // Each inner point completes a parallelogram with the nearest corner and its two border
  // neighbours: corner (0,0,0) with (1,0,0) and (0,0,1) gives (1,0,1). Only border points are
  // read, so they must be in place first.
  net[5] = Sub(Add(at(0, 1), at(1, 0)), at(0, 0));
  net[6] = Sub(Add(at(0, 2), at(1, 3)), at(0, 3));
  net[10] = Sub(Add(at(2, 3), at(3, 2)), at(3, 3));
  net[9] = Sub(Add(at(3, 1), at(2, 0)), at(3, 0));
  return net;
}

void WriteEdgeCols(RecordBytes& out, const std::vector<SurfaceEdgeColRecord>& list) {
  out.U32(static_cast<uint32_t>(list.size()));
  for (const SurfaceEdgeColRecord& e : list) {
    for (float f : e.sphere) out.F32(f);
    out.U32(e.flags);
    out.U32(e.edge);
    out.U32(0);
    out.U32(0);
  }
}

// Appends the tree node over collision edges [lo, hi) and returns its number.
int16_t AddTreeNode(SurfaceRecord& r, std::size_t lo, std::size_t hi) {
  // The slot is reserved before recursing, so a parent precedes its children and the root is node
  // 0.
  const auto node = static_cast<int16_t>(r.tree.size());
  r.tree.emplace_back();
  // The first half takes the odd edge: [0, 5) splits into [0, 3) and [3, 5). With a single edge
  // the second half is empty.
  const std::size_t mid = lo + (hi - lo + 1) / 2;
  const std::size_t from[2] = {lo, mid}, to[2] = {mid, hi};
  SurfaceTreeRecord t;
  float lo2[2] = {1e30f, 1e30f}, hi2[2] = {-1e30f, -1e30f};
  std::vector<std::array<float, 3>> circles;  // x, z, radius of the children
  for (int k = 0; k < 2; ++k) {
    if (from[k] == to[k]) {
      // Shifting by k turns the flag for the first child into the one for the second, 0x4 into
      // 0x8; the edge flag below works alike.
      t.flags |= SurfaceTreeRecord::NO_FIRST << k;
      continue;
    }
    if (to[k] - from[k] == 1) {
      t.flags |= SurfaceTreeRecord::FIRST_IS_EDGE << k;
      // With the edge flag set, child is a position in edgeCols; without it, a node number in the
      // tree.
      t.child[k] = static_cast<int16_t>(from[k]);
      const float* s = r.edgeCols[from[k]].sphere;
      circles.push_back({s[0], s[2], s[3]});
    } else {
      t.child[k] = AddTreeNode(r, from[k], to[k]);
      // Fetched after the recursion, which can grow r.tree and move its storage. For the same
      // reason t is a local copy, stored into its slot only at the end.
      const float* c = r.tree[static_cast<std::size_t>(t.child[k])].circle;
      circles.push_back({c[0], c[2], c[3]});
    }
  }
  for (const auto& c : circles)
    for (int a = 0; a < 2; ++a) {
      lo2[a] = std::min(lo2[a], c[a] - c[2]);
      hi2[a] = std::max(hi2[a], c[a] + c[2]);
    }
  const float cx = (lo2[0] + hi2[0]) / 2, cz = (lo2[1] + hi2[1]) / 2;
  float radius = 0;
  // The circle is centred on the box around the child circles and reaches the far side of each:
  // radius 1 at x = 0 and at x = 10 gives centre 5 and radius 6.
  for (const auto& c : circles) radius = std::max(radius, std::hypot(c[0] - cx, c[1] - cz) + c[2]);
  t.circle[0] = cx;
  t.circle[1] = 0;
  t.circle[2] = cz;
  t.circle[3] = radius;
  r.tree[static_cast<std::size_t>(node)] = t;
  return node;
}

}  // namespace

void WriteSeadIndexRecord(const SeadIndexRecord& r, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  out.U32(static_cast<uint32_t>(r.voxels.size()));
  for (const auto& v : r.voxels) {
    out.U16(static_cast<uint16_t>(v[0]));
    out.U16(static_cast<uint16_t>(v[1]));
  }
  out.U32(static_cast<uint32_t>(r.patches.size()));
  for (int16_t p : r.patches) out.U16(static_cast<uint16_t>(p));
  for (int i = 0; i < 12; ++i) out.F32(0);
  for (float f : r.rotation) out.F32(f);
  for (float f : r.half) out.F32(f);
  for (float f : r.limit) out.F32(f);
  for (float f : r.centre) out.F32(f);
  for (int i = 0; i < 4; ++i) out.F32(0);
  for (float f : r.perUnit) out.F32(f);
  out.S32(r.yStride);
  out.S32(r.xCount);
  out.S32(r.yCount);
  out.S32(r.zCount);
  out.U32(r.patchTotal);
}

std::vector<uint8_t> WriteSurfaceRecord(const SurfaceRecord& r) {
  std::vector<uint8_t> bytes;
  // Appends straight to bytes and has to come first, since the points open the record.
  WritePointsRecord(r.points, bytes);
  RecordBytes out{bytes};
  WriteEdgeCols(out, r.edgeCols);
  WriteEdgeCols(out, r.clingEdges);
  // Any override of 0 or more replaces the number only; the patches are written regardless.
  out.U32(r.patchCountOverride >= 0 ? static_cast<uint32_t>(r.patchCountOverride)
                                    : static_cast<uint32_t>(r.patches.size()));
  for (const SurfacePatchRecord& p : r.patches) {
    out.U16(p.flags);
    out.U16(p.visList);
    for (uint16_t e : p.edges) out.U16(e);
    out.U32(0);  // material word
    for (float f : p.sphere) out.F32(f);
    // 32 bytes: apex and start, then axis and cosine in the 16 bytes after
    // them, which the reader takes for the cone's axis and cosine.
    for (float f : p.cullCone) out.F32(f);
    for (float f : p.box) out.F32(f);
    out.U32(0);
    out.U32(0);
    for (uint16_t c : p.colors) out.U16(c);
    for (uint16_t n : p.normals) out.U16(n);
    for (uint16_t u : p.uv1) out.U16(u);
    for (uint16_t u : p.uv2) out.U16(u);
    out.U16(p.colSlot);
    out.U16(0);
    out.U32(p.materialAnim);
  }
  out.U32(static_cast<uint32_t>(r.edges.size()));
  for (const SurfaceEdgeRecord& e : r.edges) {
    out.U16(e.start);
    out.U16(e.end);
    out.U16(e.ctrlStart);
    out.U16(e.ctrlEnd);
  }
  // Writes a count, then as many floats as each element has: three for normals and colours, two
  // for UVs.
  const auto vectors = [&](const auto& list) {
    out.U32(static_cast<uint32_t>(list.size()));
    for (const auto& v : list)
      for (float f : v) out.F32(f);
  };
  vectors(r.normals);
  vectors(r.colors);
  vectors(r.uvs);
  out.U32(static_cast<uint32_t>(r.visWords.size()));
  for (uint16_t w : r.visWords) out.U16(w);
  out.U32(static_cast<uint32_t>(r.tree.size()));
  for (const SurfaceTreeRecord& t : r.tree) {
    for (float f : t.circle) out.F32(f);
    out.U32(t.flags);
    out.U16(static_cast<uint16_t>(t.child[0]));
    out.U16(static_cast<uint16_t>(t.child[1]));
    out.U32(0);
    out.U32(0);
  }
  // One byte tells whether an index follows; without it the record ends here.
  bytes.push_back(r.hasIndex ? 1 : 0);
  if (r.hasIndex) WriteSeadIndexRecord(r.index, bytes);
  return bytes;
}

ObjectHeaderRecord SurfaceHeader(const SurfaceRecord& r, uint32_t name) {
  ObjectHeaderRecord h;
  h.name = name;
  h.type = 1;
  h.flags = 0xFFE30 | 0x200000;
  Bounds b;
  for (const P3& v : r.points.vertices) b.Add(v);
  // Without vertices the bounds are still inverted, so the header keeps its default sphere and
  // box.
  if (!r.points.vertices.empty()) {
    const P3 c = b.Centre();
    float radius = 0;
    // Measured to the farthest vertex, so it can be smaller than the box's half diagonal stored in
    // box[15].
    for (const P3& v : r.points.vertices) radius = std::max(radius, Dist(v, c));
    h.sphere[0] = c[0];
    h.sphere[1] = c[1];
    h.sphere[2] = c[2];
    h.sphere[3] = radius;
    // The box the draw tests when the sphere crosses the frustum's sides:
    // axis-aligned around the same points.
    for (int a = 0; a < 3; ++a) {
      // The index a * 4 + a walks the diagonal (0, 5, 10), and a * 4 + 3 is the last column of the
      // same row.
      h.box[a * 4 + a] = 1.0f;
      h.box[a * 4 + 3] = c[a];
      h.box[12 + a] = (b.hi[a] - b.lo[a]) / 2;
    }
    h.box[15] = Dist(b.hi, c);
  }
  return h;
}

// Edges along z are numbered first, nz for each of the nx + 1 corner columns. Both functions must
// match the order in which MakePatchGrid pushes its edges.
uint32_t GridEdgeAlongZ(const PatchGridSpec& s, int ix, int pz) { return static_cast<uint32_t>(ix * s.nz + pz); }
uint32_t GridEdgeAlongX(const PatchGridSpec& s, int iz, int px) {
  // Skips the edges along z: with nx = 2 and nz = 3 there are 9, so iz = 1, px = 0 gives 9 + 2 =
  // 11.
  return static_cast<uint32_t>((s.nx + 1) * s.nz + iz * s.nx + px);
}

SurfaceRecord MakePatchGrid(const PatchGridSpec& s) {
  SurfaceRecord r;
  // Three steps per cell plus the closing point, so two cells need 7 points. Edges hold 16-bit
  // vertex numbers, so la * lb may not exceed 65536.
  const int la = 3 * s.nx + 1, lb = 3 * s.nz + 1;
  const float step = s.cell / 3;
  const auto height = [&](float x, float z) { return s.height ? s.height(x, z) : 0.0f; };
  // The control lattice: vertex a * lb + b at (x0 + a step, h, z0 + b step).
  for (int a = 0; a < la; ++a)
    for (int b = 0; b < lb; ++b) {
      const float x = s.x0 + a * step, z = s.z0 + b * step;
      r.points.vertices.push_back({x, height(x, z), z});
    }
  const auto vtx = [&](int a, int b) { return static_cast<uint16_t>(a * lb + b); };
  for (int ix = 0; ix <= s.nx; ++ix)
    for (int pz = 0; pz < s.nz; ++pz) {
      const int a = 3 * ix, b = 3 * pz;
      // The record holds both ends before the two control points, hence b, b + 3, b + 1, b + 2 and
      // not the order along the curve.
      r.edges.push_back({vtx(a, b), vtx(a, b + 3), vtx(a, b + 1), vtx(a, b + 2)});
    }
  for (int iz = 0; iz <= s.nz; ++iz)
    for (int px = 0; px < s.nx; ++px) {
      const int a = 3 * px, b = 3 * iz;
      r.edges.push_back({vtx(a, b), vtx(a + 3, b), vtx(a + 1, b), vtx(a + 2, b)});
    }
  // Per grid corner a normal (from the height field's slope), a colour and a UV.
  const auto corner = [&](int ix, int iz) { return static_cast<uint16_t>(ix * (s.nz + 1) + iz); };
  for (int ix = 0; ix <= s.nx; ++ix)
    for (int iz = 0; iz <= s.nz; ++iz) {
      const float x = s.x0 + ix * s.cell, z = s.z0 + iz * s.cell, e = step / 4;
      // Central differences over 2 * e: flat ground gives (0, 2e, 0), which normalises to straight
      // up, and a height rising with x tilts the normal towards -x. The cell size must not be
      // zero, or the length would be too.
      P3 n{height(x - e, z) - height(x + e, z), 2 * e, height(x, z - e) - height(x, z + e)};
      const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      r.normals.push_back({n[0] / len, n[1] / len, n[2] / len});
      r.colors.push_back({0.5f, 0.5f, 0.5f});
      r.uvs.push_back({static_cast<float>(ix), static_cast<float>(iz)});
    }
  for (int px = 0; px < s.nx; ++px)
    for (int pz = 0; pz < s.nz; ++pz) {
      SurfacePatchRecord p;
      p.flags = 0x8 | 0x10;  // edges 2 and 3 are walked backwards
      // Edges are stored towards increasing x or z, while the walk returns along its last two
      // sides. Starting along x instead of z swaps the net's rows and columns, which turns the
      // faces over.
      if (s.facesUp) {
        p.edges[0] = static_cast<uint16_t>(GridEdgeAlongX(s, pz, px));
        p.edges[1] = static_cast<uint16_t>(GridEdgeAlongZ(s, px + 1, pz));
        p.edges[2] = static_cast<uint16_t>(GridEdgeAlongX(s, pz + 1, px));
        p.edges[3] = static_cast<uint16_t>(GridEdgeAlongZ(s, px, pz));
      } else {
        p.edges[0] = static_cast<uint16_t>(GridEdgeAlongZ(s, px, pz));
        p.edges[1] = static_cast<uint16_t>(GridEdgeAlongX(s, pz + 1, px));
        p.edges[2] = static_cast<uint16_t>(GridEdgeAlongZ(s, px + 1, pz));
        p.edges[3] = static_cast<uint16_t>(GridEdgeAlongX(s, pz, px));
      }
      // Corner k has to be where edge k starts in the walk, so corners 1 and 3 trade places with
      // facesUp. One index serves colour, normal and UV because each grid corner pushed one of
      // each.
      const uint16_t corners[4] = {corner(px, pz), s.facesUp ? corner(px + 1, pz) : corner(px, pz + 1),
                                   corner(px + 1, pz + 1), s.facesUp ? corner(px, pz + 1) : corner(px + 1, pz)};
      for (int k = 0; k < 4; ++k) p.colors[k] = p.normals[k] = p.uv1[k] = p.uv2[k] = corners[k];
      p.materialAnim = s.material ? s.material(px, pz) : 0;
      r.patches.push_back(p);
      Bounds b;
      // A Bezier patch stays inside the hull of its control points, so bounds around the net also
      // hold the surface.
      for (const P3& q : Net(r, r.patches.back())) b.Add(q);
      const P3 c = b.Centre();
      SurfacePatchRecord& last = r.patches.back();
      float radius = 0;
      for (const P3& q : Net(r, last)) radius = std::max(radius, Dist(q, c));
      last.sphere[0] = c[0];
      last.sphere[1] = c[1];
      last.sphere[2] = c[2];
      last.sphere[3] = radius;
      last.cullCone[1] = 1;
      for (int a = 0; a < 3; ++a) {
        // The rows keep their default unit axes; only the centre column, the half sizes and the
        // radius are filled in.
        last.box[a * 4 + 3] = c[a];
        last.box[12 + a] = (b.hi[a] - b.lo[a]) / 2;
      }
      last.box[15] = Dist(b.hi, c);
    }
  return r;
}

// The result is only returned: the caller puts it into edgeCols or clingEdges. The sphere covers
// all four control points and therefore the whole curve.
SurfaceEdgeColRecord MakeEdgeCol(const SurfaceRecord& r, uint32_t edge, uint32_t flags) {
  const SurfaceEdgeRecord& e = r.edges[edge];
  Bounds b;
  const uint16_t pts[4] = {e.start, e.ctrlStart, e.ctrlEnd, e.end};
  for (uint16_t i : pts) b.Add(r.points.vertices[i]);
  const P3 c = b.Centre();
  SurfaceEdgeColRecord col;
  col.sphere[0] = c[0];
  col.sphere[1] = c[1];
  col.sphere[2] = c[2];
  for (uint16_t i : pts) col.sphere[3] = std::max(col.sphere[3], Dist(r.points.vertices[i], c));
  col.flags = flags;
  col.edge = edge;
  return col;
}

void BuildEdgeTree(SurfaceRecord& r) {
  r.tree.clear();
  // Leaves store positions in edgeCols, so the tree is stale once that list is reordered or
  // changed. No collision edges leave it empty.
  if (!r.edgeCols.empty()) AddTreeNode(r, 0, r.edgeCols.size());
}

void BuildSeadIndex(SurfaceRecord& r, int nx, int ny, int nz) {
  SeadIndexRecord& x = r.index;
  // Drops an earlier index, as the loops below only append.
  x = SeadIndexRecord();
  r.hasIndex = true;
  Bounds all;
  std::vector<Bounds> boxes;
  for (const SurfacePatchRecord& p : r.patches) {
    Bounds b;
    for (int a = 0; a < 3; ++a) {
      // Recovers the bounds from the centre column and half sizes, which holds only for boxes with
      // unrotated axes.
      b.lo[a] = p.box[a * 4 + 3] - p.box[12 + a];
      b.hi[a] = p.box[a * 4 + 3] + p.box[12 + a];
    }
    all.Add(b.lo);
    all.Add(b.hi);
    boxes.push_back(b);
  }
  const int counts[3] = {nx, ny, nz};
  const P3 c = all.Centre();
  float voxel[3];
  for (int a = 0; a < 3; ++a) {
    // A little room around the patches, so that none lies on the box's faces.
    const float half = (all.hi[a] - all.lo[a]) / 2 + 0.01f;
    x.half[a] = half;
    x.centre[a] = c[a];
    // Voxels per unit of length, the inverse of the voxel size below: a half size of 4 with 4
    // voxels gives 0.5 per unit and voxels 2 long.
    x.perUnit[a] = counts[a] / (2 * half);
    // Just under the count, so a coordinate clamped to it still truncates to the last voxel: 3.999
    // gives 3 of 4.
    x.limit[a] = static_cast<float>(counts[a]) - 0.001f;
    voxel[a] = 2 * half / counts[a];
  }
  x.xCount = nx;
  x.yCount = ny;
  x.zCount = nz;
  // Voxels run along x first, then z, then y, so voxel (i, j, k) is at i + k * nx + j * yStride:
  // with nx = 4 and nz = 3, (1, 2, 1) is at 1 + 4 + 24 = 29.
  x.yStride = nx * nz;
  x.patchTotal = static_cast<uint32_t>(r.patches.size());
  for (int j = 0; j < ny; ++j)
    for (int k = 0; k < nz; ++k)
      for (int i = 0; i < nx; ++i) {
        const int cell[3] = {i, j, k};
        // Start of this voxel's run in the shared patch list, then its length, still 0.
        std::array<int16_t, 2> v{static_cast<int16_t>(x.patches.size()), 0};
        for (std::size_t p = 0; p < boxes.size(); ++p) {
          bool overlaps = true;
          for (int a = 0; a < 3; ++a) {
            const float lo = c[a] - x.half[a] + cell[a] * voxel[a];
            // Touching counts as overlap, and a patch crossing voxel borders is listed in each
            // voxel it reaches.
            overlaps = overlaps && boxes[p].lo[a] <= lo + voxel[a] && boxes[p].hi[a] >= lo;
          }
          if (!overlaps) continue;
          x.patches.push_back(static_cast<int16_t>(p));
          ++v[1];
        }
        // Pushed even with no patches, because a voxel is found by its position alone.
        x.voxels.push_back(v);
      }
}
