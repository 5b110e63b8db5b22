/*
 * Serialises mesh records to bytes and builds the derived parts of a mesh. The writers append to
 * one byte vector in a fixed field order, with counts ahead of the lists they size. The builders
 * work from the faces and collision vertices: the tree reorders the faces into leaf ranges, then
 * the console part groups those faces by material into display lists. A face corner is a single
 * index into positions, normals and texture coordinates alike, so these arrays must stay parallel.
 * Changing faces or vertices afterwards leaves the tree, lists and header bounds stale until they
 * are rebuilt.
 */
#include "tools/bigfile/MeshRecordWriter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "tools/bigfile/RecordBytes.h"
#include "tools/bigfile/RecordCount.h"

namespace {

using record_count::Count;

using P3 = std::array<float, 3>;

// The limits start inverted, so the first point added sets both ends of each axis. With no points
// Centre() yields 0, which looks like a real position; callers must test the flag instead.
struct Bounds {
  P3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  bool empty = true;
  void Add(const P3& p) {
    empty = false;
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
  P3 Centre() const { return {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2}; }
};

// Undoes the scaling of ColVertex: 1536 gives 1.5. Boxes built from these points therefore bound
// the rounded vertices that are stored, not the unrounded input.
P3 FromCol(const std::array<int16_t, 3>& v) { return {v[0] / 1024.0f, v[1] / 1024.0f, v[2] / 1024.0f}; }

}  // namespace

// The stream carries no field tags, so moving or adding a write here shifts every byte after it.
void WriteMeshRecord(const MeshRecord& r, std::vector<uint8_t>& out) {
  WritePointsRecord(r.points, out);
  RecordBytes w{out};
  w.U32(static_cast<uint32_t>(r.uvs.size()));
  for (const auto& uv : r.uvs)
    for (float f : uv) w.F32(f);
  w.U32(static_cast<uint32_t>(r.normals.size()));
  for (const auto& n : r.normals)
    for (float f : n) w.F32(f);
  w.U32(static_cast<uint32_t>(r.strips.size()));
  for (const MeshStripRecord& s : r.strips) {
    w.U32(static_cast<uint32_t>(s.indices.size()));
    for (int16_t i : s.indices) w.U16(static_cast<uint16_t>(i));
    w.U32(s.material);
    w.U32(s.second);
  }
  // These names have no count of their own; they rely on the strip count above. An unskinned mesh
  // writes nothing here, not even a zero.
  if (r.skinPiece)
    for (const MeshStripRecord& s : r.strips) w.U32(s.materialName);
  w.U32(static_cast<uint32_t>(r.stripExts.size()));
  for (uint32_t v : r.stripExts) {
    w.U32(v);
    // A count of 3 is followed by 24 zero bytes.
    out.insert(out.end(), std::size_t{8} * v, 0);
  }
  w.U32(static_cast<uint32_t>(r.materials.size()));
  for (uint32_t m : r.materials) w.U32(m);
  w.F32(r.nearDist);
  w.F32(r.farDist);
  w.S32(r.shadowSize);
  for (uint32_t u : r.unread) w.U32(u);
  w.U32(static_cast<uint32_t>(r.spheres.size()));
  for (const LodSphereRecord& s : r.spheres) {
    for (float f : s.sphere) w.F32(f);
    w.U32(s.flags);
    w.U32(s.name);
  }
  w.U32(static_cast<uint32_t>(r.boxes.size()));
  for (const LodBoxRecord& b : r.boxes) {
    for (float f : b.box) w.F32(f);
    w.U32(b.flags);
    w.U32(b.name);
  }
  w.U32(static_cast<uint32_t>(r.cylinders.size()));
  for (const LodCylindreRecord& c : r.cylinders) {
    for (float f : c.cyl) w.F32(f);
    w.U32(c.flags);
    w.U32(c.name);
  }
  // An override changes just the number written. The faces that follow are still the ones in the
  // vector.
  w.U32(Count(r.faces.size(), r.faceCountOverride));
  for (const MeshFaceRecord& f : r.faces) {
    for (uint16_t c : f.corners) w.U16(c);
    w.U16(f.material);
  }
  w.U32(static_cast<uint32_t>(r.nodes.size()));
  // The child indices sit between the two box corners and the face range after them: 12 + 4 + 12 +
  // 4 = 32 bytes a node.
  for (const MeshNodeRecord& n : r.nodes) {
    for (float f : n.min) w.F32(f);
    w.U16(n.first);
    w.U16(n.second);
    for (float f : n.max) w.F32(f);
    w.U16(n.firstFace);
    w.U16(n.faceCount);
  }
  w.U32(Count(r.colVertices.size(), r.colVertexCountOverride));
  for (const auto& v : r.colVertices)
    for (int16_t c : v) w.U16(static_cast<uint16_t>(c));
  // An absent console part leaves no marker or zero count; the record ends with the collision
  // vertices.
  if (!r.gc.present) return;
  w.U32(static_cast<uint32_t>(r.gc.uvs.size()));
  for (int16_t v : r.gc.uvs) w.U16(static_cast<uint16_t>(v));
  w.U32(static_cast<uint32_t>(r.gc.normals.size()));
  for (int8_t v : r.gc.normals) out.push_back(static_cast<uint8_t>(v));
  w.U32(Count(r.gc.lists.size(), r.gc.listCountOverride));
  for (const auto& list : r.gc.lists) {
    // Rounds up to a multiple of 32: 33 bytes become 64, with 31 zeros appended below. Lists from
    // MeshGroupList already have such a length and gain nothing. Both size words include the
    // padding.
    const std::size_t size = (list.size() + 31) / 32 * 32;
    w.U32(static_cast<uint32_t>(size));
    w.U32(static_cast<uint32_t>(size));
    out.insert(out.end(), list.begin(), list.end());
    out.insert(out.end(), size - list.size(), 0);
  }
  w.U32(static_cast<uint32_t>(r.gc.groupMaterials.size()));
  for (int32_t m : r.gc.groupMaterials) w.S32(m);
}

// The list is a three-byte header (opcode with vertex format, then a 16-bit vertex count), the
// indices and zero padding. The count field can express at most 21845 triangles. Two unskinned
// triangles start 0x91, 0, 6 and take 3 + 6 * 4 * 2 = 51 bytes, padded to 64.
std::vector<uint8_t> MeshGroupList(const std::vector<std::array<uint16_t, 3>>& triangles, bool skinned) {
  std::vector<uint8_t> out;
  const std::size_t count = triangles.size() * 3;
  out.push_back(static_cast<uint8_t>(0x90 | (skinned ? 2 : 1)));
  out.push_back(static_cast<uint8_t>(count >> 8));
  out.push_back(static_cast<uint8_t>(count));
  // Must agree with the format in the first byte, since the index is repeated once for each
  // attribute of that format.
  const int attributes = skinned ? 3 : 4;
  for (const auto& t : triangles)
    for (uint16_t i : t)
      for (int a = 0; a < attributes; ++a) {
        out.push_back(static_cast<uint8_t>(i >> 8));
        out.push_back(static_cast<uint8_t>(i));
      }
  out.resize((out.size() + 31) / 32 * 32, 0);
  return out;
}

// Replaces the whole console part, so a repeated call does not append to old lists, and a list
// count override set earlier is lost.
void BuildMeshGC(MeshRecord& r) {
  MeshGCRecord& gc = r.gc;
  gc = MeshGCRecord();
  gc.present = true;
  // Rounds to nearest, then clamps so that the narrowing casts below cannot wrap: a texture
  // coordinate of 40 would be 40960 and becomes 32767, a normal component of 1 becomes 64.
  const auto fixed = [](float v, float scale, int lo, int hi) {
    const long f = std::lround(v * scale);
    return f < lo ? lo : f > hi ? hi : static_cast<int>(f);
  };
  for (const auto& uv : r.uvs)
    for (float f : uv) gc.uvs.push_back(static_cast<int16_t>(fixed(f, 1024.0f, -32768, 32767)));
  for (const auto& n : r.normals)
    for (float f : n) gc.normals.push_back(static_cast<int8_t>(fixed(f, 64.0f, -128, 127)));
  std::vector<uint16_t> order;
  std::vector<std::vector<std::array<uint16_t, 3>>> groups;
  for (const MeshFaceRecord& f : r.faces) {
    // Finds the group of the face's material. order and groups grow together, so index g means the
    // same material in both.
    std::size_t g = 0;
    while (g < order.size() && order[g] != f.material) ++g;
    if (g == order.size()) {
      order.push_back(f.material);
      groups.emplace_back();
    }
    groups[g].push_back({f.corners[0], f.corners[1], f.corners[2]});
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Each list gets its groupMaterials entry in the same pass, which keeps the two vectors
    // aligned. For a skinned piece, a material index beyond the materials list is stored as the
    // index itself.
    gc.lists.push_back(MeshGroupList(groups[g], r.skinPiece));
    // A skinned piece names its groups' materials, which its skeleton holds.
    if (r.skinPiece)
      gc.groupMaterials.push_back(
          order[g] < r.materials.size() ? static_cast<int32_t>(r.materials[order[g]]) : static_cast<int32_t>(order[g]));
    else
      gc.groupMaterials.push_back(order[g]);
  }
}

// Vertices are not shared between sides, because one index also selects the normal and texture
// corner.
MeshRecord MakeCubeMesh(float half, const std::vector<uint32_t>& materials) {
  MeshRecord m;
  // Each side: its normal axis and sign, and two in-plane axes wound so
  // that (u x v) points out.
  for (int side = 0; side < 6; ++side) {
    // Sides 0 and 1 are +x and -x, 2 and 3 are +y and -y, 4 and 5 are +z and -z.
    const int axis = side / 2;
    const float sign = side % 2 ? -1.0f : 1.0f;
    const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    // Taken before the side's four corners are pushed, so the sides start at 0, 4, 8 and so on.
    const uint16_t base = static_cast<uint16_t>(m.colVertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      std::array<float, 3> p{0, 0, 0};
      p[axis] = sign * half;
      p[ua] = c[0] * half;
      // Flipping this axis on negative sides reverses the winding, so the same corner order faces
      // outward on both sides of an axis.
      p[va] = c[1] * half * sign;
      std::array<float, 3> n{0, 0, 0};
      n[axis] = sign;
      m.points.vertices.push_back(p);
      m.colVertices.push_back(ColVertex(p));
      m.normals.push_back(n);
      m.uvs.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
    }
    // Clamped to the last material: with two materials the x sides use 0, the y and z sides 1. An
    // empty list also gives index 0.
    const uint16_t material = static_cast<uint16_t>(materials.size() > 1 ? std::min<std::size_t>(axis, materials.size() - 1) : 0);
    m.faces.push_back({{base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)}, material});
    m.faces.push_back({{base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)}, material});
  }
  m.materials = materials;
  // The tree goes first because it reorders the faces, and the console part takes its group order
  // from their first use.
  BuildMeshTree(m, 4);
  BuildMeshGC(m);
  return m;
}

std::vector<uint8_t> WriteMeshRecord(const MeshRecord& record) {
  std::vector<uint8_t> bytes;
  WriteMeshRecord(record, bytes);
  return bytes;
}

// Edges name faces and points by index, so each list must be written in vector order. A face takes
// 32 bytes, an edge 16.
void WriteMeshVolume(const MeshVolumeRecord& v, std::vector<uint8_t>& out) {
  RecordBytes w{out};
  w.U32(static_cast<uint32_t>(v.points.size()));
  for (const auto& p : v.points)
    for (float f : p) w.F32(f);
  w.U32(static_cast<uint32_t>(v.extra.size()));
  for (const auto& p : v.extra)
    for (float f : p) w.F32(f);
  w.U32(static_cast<uint32_t>(v.faces.size()));
  for (const MeshVolumeFaceRecord& f : v.faces) {
    for (uint32_t p : f.points) w.U32(p);
    w.U32(f.word);
    for (float n : f.normal) w.F32(n);
    w.F32(f.facing);
  }
  w.U32(static_cast<uint32_t>(v.edges.size()));
  for (const MeshVolumeEdgeRecord& e : v.edges) {
    for (uint32_t f : e.faces) w.U32(f);
    for (uint32_t p : e.points) w.U32(p);
  }
}

std::vector<uint8_t> WriteMeshDataRecord(const MeshDataRecord& r) {
  std::vector<uint8_t> bytes = WriteObjectDatas(r.base);
  WriteMeshVolume(r.volume, bytes);
  return bytes;
}

// The 16-bit result covers -32 up to just under 32 units, so coordinates must stay in that range.
// 1.5 becomes 1536.
std::array<int16_t, 3> ColVertex(const P3& p) {
  std::array<int16_t, 3> v;
  for (int i = 0; i < 3; ++i) v[i] = static_cast<int16_t>(std::lround(p[i] * 1024.0f));
  return v;
}

// Recurses over ranges of an index array and collects the faces leaf by leaf. Nodes are numbered
// parent first, then the whole first subtree, then the second. Without faces the tree is left
// empty.
void BuildMeshTree(MeshRecord& r, std::size_t leafFaces) {
  r.nodes.clear();
  if (r.faces.empty()) return;
  // With a limit of 0, a single face would split into an empty range and itself without end.
  leafFaces = std::max<std::size_t>(leafFaces, 1);
  // at() throws when a face names a collision vertex that does not exist.
  const auto corner = [&](const MeshFaceRecord& f, int k) { return FromCol(r.colVertices.at(f.corners[k])); };
  std::vector<std::size_t> order(r.faces.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<MeshFaceRecord> sorted;
  // Builds the node over order[begin, end) and returns its index.
  std::function<std::size_t(std::size_t, std::size_t)> build = [&](std::size_t begin, std::size_t end) {
    // The node's slot is reserved before its children, which puts the root at index 0. It is kept
    // as an index because growing the vector in the recursion can move the nodes.
    const std::size_t at = r.nodes.size();
    r.nodes.emplace_back();
    Bounds box, centres;
    for (std::size_t i = begin; i < end; ++i) {
      const MeshFaceRecord& f = r.faces[order[i]];
      P3 c{0, 0, 0};
      for (int k = 0; k < 3; ++k) {
        const P3 p = corner(f, k);
        box.Add(p);
        for (int j = 0; j < 3; ++j) c[j] += p[j] / 3;
      }
      centres.Add(c);
    }
    if (end - begin <= leafFaces) {
      MeshNodeRecord& n = r.nodes[at];
      // The range refers to the reordered list, where this leaf's faces land next to each other.
      // The child indices keep their 0, which marks the leaf.
      n.firstFace = static_cast<uint16_t>(sorted.size());
      n.faceCount = static_cast<uint16_t>(end - begin);
      for (std::size_t i = begin; i < end; ++i) sorted.push_back(r.faces[order[i]]);
    } else {
      // Picks the axis on which the face centres spread furthest, not the longest side of the box;
      // ties keep the lower axis.
      int axis = 0;
      for (int j = 1; j < 3; ++j)
        if (centres.hi[j] - centres.lo[j] > centres.hi[axis] - centres.lo[axis]) axis = j;
      // Leaves out the division by three, which would not change the order.
      const auto centre = [&](std::size_t face) {
        float c = 0;
        for (int k = 0; k < 3; ++k) c += corner(r.faces[face], k)[axis];
        return c;
      };
      // Splitting by count keeps both halves non-empty even when all centres coincide. Twelve
      // faces with a limit of 4 go to 6 + 6, then 3 + 3 each: 7 nodes, the root's children stored
      // as 2 and 5.
      const std::size_t mid = begin + (end - begin) / 2;
      std::nth_element(order.begin() + static_cast<long>(begin), order.begin() + static_cast<long>(mid),
                       order.begin() + static_cast<long>(end),
                       [&](std::size_t a, std::size_t b) { return centre(a) < centre(b); });
      const std::size_t first = build(begin, mid);
      const std::size_t second = build(mid, end);
      r.nodes[at].first = static_cast<uint16_t>(first + 1);
      r.nodes[at].second = static_cast<uint16_t>(second + 1);
    }
    MeshNodeRecord& n = r.nodes[at];
    for (int j = 0; j < 3; ++j) {
      n.min[j] = box.lo[j];
      n.max[j] = box.hi[j];
    }
    return at;
  };
  build(0, r.faces.size());
  // Replaced only now, since the index array refers to the old order during the whole build.
  r.faces = sorted;
}

// Corner 5 has bits 0 and 2 set, so it lies at +x, -y, +z of the centre.
MeshVolumeRecord MakeBoxVolume(const float c[3], const float h[3]) {
  MeshVolumeRecord v;
  // Corner i has the signs of bits 0 (x), 1 (y) and 2 (z).
  for (int i = 0; i < 8; ++i)
    v.points.push_back({c[0] + (i & 1 ? h[0] : -h[0]), c[1] + (i & 2 ? h[1] : -h[1]), c[2] + (i & 4 ? h[2] : -h[2]), 1});
  // Each side as four corners turning counter-clockwise seen from outside,
  // with its outward normal.
  struct Side {
    uint32_t q[4];
    float n[3];
  };
  const Side sides[6] = {{{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}}, {{0, 1, 5, 4}, {0, -1, 0}},
                         {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}}};
  // Both triangles of a side start at its first corner, so the diagonal joins corners 0 and 2 of
  // the quad.
  for (const Side& s : sides)
    for (const auto& t : {std::array<uint32_t, 3>{s.q[0], s.q[1], s.q[2]}, std::array<uint32_t, 3>{s.q[0], s.q[2], s.q[3]}}) {
      MeshVolumeFaceRecord f;
      for (int k = 0; k < 3; ++k) f.points[k] = t[k];
      for (int k = 0; k < 3; ++k) f.normal[k] = s.n[k];
      v.faces.push_back(f);
    }
  // Every pair of corners that two faces share is an edge (the 12 box edges
  // and the 6 diagonals).
  for (uint32_t a = 0; a < 8; ++a)
    for (uint32_t b = a + 1; b < 8; ++b) {
      std::vector<uint32_t> shared;
      for (uint32_t f = 0; f < v.faces.size(); ++f) {
        const auto& p = v.faces[f].points;
        const bool hasA = p[0] == a || p[1] == a || p[2] == a, hasB = p[0] == b || p[1] == b || p[2] == b;
        if (hasA && hasB) shared.push_back(f);
      }
      // Of the 28 corner pairs 18 are shared by two faces; the others, such as the body diagonal
      // 0-7, are skipped.
      if (shared.size() != 2) continue;
      // The edge runs along its first face's turn (and against its second's),
      // as the shadow draw's side quads expect.
      const auto& p = v.faces[shared[0]].points;
      // Looks for a followed by b in the first face, including its closing side. Pair 0, 2 is
      // first shared by face (0, 6, 2), which runs 2 to 0, so the edge is stored as {2, 0}.
      bool along = false;
      for (int k = 0; k < 3; ++k) along = along || (p[k] == a && p[(k + 1) % 3] == b);
      v.edges.push_back({{shared[0], shared[1]}, {along ? a : b, along ? b : a}});
    }
  return v;
}

// Works in two passes, as the radius needs the final centre. For a cube of half size 1 the radius
// is about 1.732 and the half sizes are 1.
ObjectHeaderRecord MeshHeader(const MeshRecord& r, uint32_t name, uint32_t templateData) {
  ObjectHeaderRecord h;
  h.name = name;
  h.type = 6;
  h.flags = 0xFFE30 | 0x300000 | (r.skinPiece ? 0x2u : 0u);
  h.links = r.materials;
  h.templateData = templateData;
  Bounds b;
  for (const auto& v : r.points.vertices) b.Add(v);
  // Rounding can push a collision vertex past its source point (0.7 is stored as 717 / 1024, about
  // 0.7002), so both sets count.
  for (const auto& v : r.colVertices) b.Add(FromCol(v));
  // Without any vertices the sphere and box keep their zero defaults; name, flags and links are
  // already set.
  if (b.empty) return h;
  const P3 c = b.Centre();
  float radius = 0;
  const auto reach = [&](const P3& p) {
    radius = std::max(radius, std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) +
                                        (p[2] - c[2]) * (p[2] - c[2])));
  };
  for (const auto& v : r.points.vertices) reach(v);
  for (const auto& v : r.colVertices) reach(FromCol(v));
  for (int i = 0; i < 3; ++i) h.sphere[i] = c[i];
  h.sphere[3] = radius;
  // The box: the unit axes with the centre, then the half sizes.
  const float box[16] = {1, 0, 0, c[0], 0, 1, 0, c[1], 0, 0, 1, c[2],
                         (b.hi[0] - b.lo[0]) / 2, (b.hi[1] - b.lo[1]) / 2, (b.hi[2] - b.lo[2]) / 2, 0};
  std::copy(box, box + 16, h.box);
  return h;
}
