/*
 * Serialises collision volumes and emitters and assembles a whole volume resource. Resource
 * derives the header's sphere from the same box placements that Write stores, so both sections
 * describe the same extent. Records of either kind pass through Cut at the end, which can shorten
 * the finished bytes but not extend them.
 */
#include "tools/bigfile/CollisionVolRecordWriter.h"

#include <algorithm>
#include <cmath>

#include "tools/bigfile/RecordBytes.h"

namespace {

void Cut(std::vector<uint8_t>& out, int64_t truncate) {
  if (truncate >= 0 && static_cast<std::size_t>(truncate) < out.size()) out.resize(static_cast<std::size_t>(truncate));
}

}  // namespace

// The sizes scale the unit cube's axes and the centre is the translation: size 4 around centre 10
// covers 8 to 12 on that axis.
CollisionVolBoxRecord CollisionVolBoxRecord::Aligned(float cx, float cy, float cz, float sx, float sy, float sz) {
  CollisionVolBoxRecord b;
  b.placement[0] = sx;
  b.placement[5] = sy;
  b.placement[10] = sz;
  b.placement[12] = cx;
  b.placement[13] = cy;
  b.placement[14] = cz;
  return b;
}

std::vector<uint8_t> CollisionVolRecordWriter::Write(const CollisionVolRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  w.U32(r.boxCountOverride >= 0 ? static_cast<uint32_t>(r.boxCountOverride) : static_cast<uint32_t>(r.boxes.size()));
  for (const CollisionVolBoxRecord& b : r.boxes) {
    for (float f : b.placement) w.F32(f);
    w.Raw(b.carried.data(), b.carried.size());
  }
  w.U32(r.inMessage);
  w.U32(r.outMessage);
  for (uint32_t id : r.nodeParams) w.U32(id);
  for (float f : r.floatParams) w.F32(f);
  w.U32(r.nodeAnimCountOverride >= 0 ? static_cast<uint32_t>(r.nodeAnimCountOverride)
                                      : static_cast<uint32_t>(r.nodeAnims.size()));
  for (uint32_t id : r.nodeAnims) w.U32(id);
  w.U32(static_cast<uint32_t>(r.matAnims.size()));
  for (uint32_t id : r.matAnims) w.U32(id);
  w.U32(r.agentClass);
  w.F32(r.startTime);
  Cut(out, r.truncate);
  return out;
}

std::vector<uint8_t> CollisionVolRecordWriter::Emiter(const EmiterRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  for (float f : r.params) w.F32(f);
  Cut(out, r.truncate);
  return out;
}

VolumeResource CollisionVolRecordWriter::Resource(uint32_t name, const CollisionVolRecord& record) {
  VolumeResource res;
  ObjectHeaderRecord h;
  h.name = name;
  h.type = 14;
  // Drawn by nothing: out of the display grid, without the draw flag.
  h.flags = (0xFFE30u & ~0x20u) | 0x4u;
  BoundingSphere(record, h.sphere);
  res.links = WriteObjectHeader(h);
  res.data = Write(record);
  return res;
}

void CollisionVolRecordWriter::BoundingSphere(const CollisionVolRecord& record, float sphere[4]) {
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  for (const CollisionVolBoxRecord& b : record.boxes) {
    for (int c = 0; c < 8; ++c) {
      // The three low bits of c choose the corner's signs: c = 5 is +x, -y, +z.
      const float s[3] = {(c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f};
      for (int k = 0; k < 3; ++k) {
        // Multiplies the corner as a row vector and adds the translation. The fourth column is
        // left out, so the result holds only for affine placements.
        const float v = s[0] * b.placement[k] + s[1] * b.placement[4 + k] + s[2] * b.placement[8 + k] +
                        b.placement[12 + k];
        // The first corner replaces the initial zeros; otherwise a volume away from the origin
        // would be stretched to include it.
        lo[k] = any ? std::min(lo[k], v) : v;
        hi[k] = any ? std::max(hi[k], v) : v;
      }
      any = true;
    }
  }
  // The radius is half the diagonal of the extent: sides 2, 4 and 4 give 1 + 4 + 4 = 9, so 3.
  // Without boxes the centre and radius are all 0.
  float r2 = 0;
  for (int k = 0; k < 3; ++k) {
    sphere[k] = 0.5f * (lo[k] + hi[k]);
    r2 += 0.25f * (hi[k] - lo[k]) * (hi[k] - lo[k]);
  }
  sphere[3] = std::sqrt(r2);
}
