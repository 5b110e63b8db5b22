/*
 * Serializes rotating shapes and their per-element data, and derives an object header from the
 * same shape. The vertex set is appended first, then the shape's own lists, each behind its count.
 * The header takes its links from the materials and its sphere from the positions.
 */
#include "tools/bigfile/RotShapeRecordWriter.h"

#include <algorithm>
#include <cmath>

#include "tools/bigfile/RecordBytes.h"

void WriteRotShapeRecord(const RotShapeRecord& r, std::vector<uint8_t>& out) {
  WritePointsRecord(r.points, out);
  RecordBytes w{out};
  w.U32(static_cast<uint32_t>(r.elements.size()));
  for (uint32_t e : r.elements) w.U32(e);
  // The names have no count of their own: a reader relies on the element count, so a short list is
  // padded with 0 and surplus names are dropped.
  if (r.skinPiece)
    for (std::size_t i = 0; i < r.elements.size(); ++i) w.U32(i < r.elementNames.size() ? r.elementNames[i] : 0);
  w.U32(static_cast<uint32_t>(r.positions.size()));
  for (const auto& p : r.positions)
    for (float f : p) w.F32(f);
  w.U32(static_cast<uint32_t>(r.uvs.size()));
  for (const auto& uv : r.uvs)
    for (float f : uv) w.F32(f);
  w.U32(static_cast<uint32_t>(r.materials.size()));
  for (uint32_t m : r.materials) w.U32(m);
  w.F32(r.nearDist);
  w.U16(r.mode);
}

std::vector<uint8_t> WriteRotShapeRecord(const RotShapeRecord& record) {
  std::vector<uint8_t> bytes;
  WriteRotShapeRecord(record, bytes);
  return bytes;
}

std::vector<uint8_t> WriteRotShapeDataRecord(const RotShapeDataRecord& r) {
  std::vector<uint8_t> bytes = WriteObjectDatas(r.base);
  RecordBytes w{bytes};
  w.U32(r.countOverride >= 0 ? static_cast<uint32_t>(r.countOverride) : static_cast<uint32_t>(r.flags.size()));
  for (uint16_t f : r.flags) w.U16(f);
  // The flags set the number of states written, so states beyond them are left out.
  for (std::size_t i = 0; i < r.flags.size(); ++i) {
    if (i < r.states.size())
      w.Raw(r.states[i].data(), r.states[i].size());
    else
      bytes.insert(bytes.end(), 28, 0);
  }
  return bytes;
}

ObjectHeaderRecord RotShapeHeader(const RotShapeRecord& r, uint32_t name, uint32_t templateData) {
  ObjectHeaderRecord h;
  h.name = name;
  h.type = 4;
  h.flags = 0xFFE30 | (r.skinPiece ? 0x2u : 0u);
  h.links = r.materials;
  h.templateData = templateData;
  // Without positions there is nothing to enclose, and the sphere keeps its default.
  if (r.positions.empty()) return h;
  std::array<float, 3> lo = r.positions[0], hi = r.positions[0];
  for (const auto& p : r.positions)
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  float radius = 0;
  // The centre is the middle of the bounding box, not the average: x values 0, 1 and 5 give 2.5.
  for (int i = 0; i < 3; ++i) h.sphere[i] = (lo[i] + hi[i]) / 2;
  // Measuring real positions can give a tighter sphere than half the box diagonal: (±2,0,0) and
  // (0,±1,0) give 2, not 2.236.
  for (const auto& p : r.positions) {
    float d2 = 0;
    for (int i = 0; i < 3; ++i) d2 += (p[i] - h.sphere[i]) * (p[i] - h.sphere[i]);
    radius = std::max(radius, std::sqrt(d2));
  }
  h.sphere[3] = radius;
  return h;
}
