/*
 * Serialises level-of-detail objects and their per-node data, and assembles a minimal one-box
 * resource. WriteLodRecord and WriteLodDataRecord emit fields in stream order, with optional parts
 * left out entirely when their flag is off. WriteLodBox fills an object header and a record from a
 * centre and half sizes, then runs them through the same writers to get the two sections.
 */
#include "tools/bigfile/LodRecordWriter.h"

#include <cmath>

#include "tools/bigfile/RecordBytes.h"
#include "tools/bigfile/RecordCount.h"

namespace {

using record_count::Count;

void Table(RecordBytes& w, const std::vector<std::pair<uint32_t, uint32_t>>& rows) {
  w.U32(static_cast<uint32_t>(rows.size()));
  for (const auto& [id, name] : rows) {
    w.U32(id);
    w.U32(name);
  }
}

}  // namespace

void WriteLodRecord(const LodRecord& r, std::vector<uint8_t>& out) {
  RecordBytes w{out};
  w.U32(r.hasTree ? 1 : 0);
  if (r.hasTree) {
    w.S32(r.treeBone);
    for (float f : r.treeSphere) w.F32(f);
    w.U32(r.treeFlags);
    w.U32(r.treeName);
  }
  w.U32(static_cast<uint32_t>(r.spheres.size()));
  for (const LodSphereRecord& s : r.spheres) {
    for (float f : s.sphere) w.F32(f);
    w.U32(s.flags);
    w.U32(s.name);
  }
  // The override replaces only the count; the boxes that follow are still the real ones.
  w.U32(Count(r.boxes.size(), r.boxCountOverride));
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
  w.F32(r.nearFade);
  w.F32(r.farCut);
  w.F32(r.levelFactor);
  w.U32(Count(r.levels.size(), r.levelCountOverride));
  for (uint32_t l : r.levels) w.U32(l);
  w.U32(r.further);
  // Without the flag not even a zero count is written, so the sound table directly follows
  // further. An empty table with the flag set still writes its count of 0.
  if (r.withAnimTable) Table(w, r.anims);
  Table(w, r.sounds);
  w.U32(r.resourceLink);
}

std::vector<uint8_t> WriteLodRecord(const LodRecord& record) {
  std::vector<uint8_t> out;
  WriteLodRecord(record, out);
  return out;
}

std::vector<uint8_t> WriteLodDataRecord(const LodDataRecord& r) {
  // The base data's bytes start the buffer, and the rest is appended behind them.
  std::vector<uint8_t> out = WriteObjectDatas(r.base);
  RecordBytes w{out};
  w.U32(Count(r.levels.size(), r.levelCountOverride));
  for (uint32_t l : r.levels) w.U32(l);
  w.U32(r.further);
  out.push_back(r.withActor ? 1 : 0);
  // Without an actor the record ends right after the 0 byte, and the shadow, light and receiver
  // fields are ignored.
  if (!r.withActor) return out;
  for (float f : r.shadow) w.F32(f);
  w.U32(r.lightFlags);
  for (float f : r.light) w.F32(f);
  w.U32(r.lightLink);
  w.U32(Count(r.receivers.size(), r.receiverCountOverride));
  for (const LodDataReceiverRecord& rec : r.receivers) {
    for (uint32_t l : rec.links) w.U32(l);
    w.U32(static_cast<uint32_t>(rec.indices.size()));
    for (int32_t i : rec.indices) w.S32(i);
  }
  return out;
}

LodResource WriteLodBox(uint32_t name, uint32_t level, const float centre[3], const float half[3], uint32_t flags,
                        uint32_t datas, uint32_t further) {
  LodResource res;
  ObjectHeaderRecord h;
  h.name = name;
  h.templateData = datas;
  h.type = 5;
  for (int i = 0; i < 3; ++i) h.sphere[i] = centre[i];
  // The half diagonal is the smallest radius that encloses the box: half sizes 3, 4 and 12 give
  // 13.
  h.sphere[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
  LodRecord r;
  LodBoxRecord b;
  for (int i = 0; i < 3; ++i) {
    // Identity axes, so the box is axis-aligned. For centre (10, 20, 30) and those half sizes, the
    // rows are 1 0 0 10, 0 1 0 20, 0 0 1 30 and 3 4 12 13.
    for (int j = 0; j < 3; ++j) b.box[i * 4 + j] = i == j ? 1.0f : 0.0f;
    b.box[i * 4 + 3] = centre[i];
    b.box[12 + i] = half[i];
  }
  b.box[15] = h.sphere[3];
  // The object's bounding box is its collision box, so that the draw's box
  // test sees the object's real extent.
  for (int i = 0; i < 16; ++i) h.box[i] = b.box[i];
  // The header's sphere and box must be complete by now, as this turns them into bytes.
  res.links = WriteObjectHeader(h);
  b.flags = flags;
  r.boxes.push_back(b);
  // A level of 0 gives an empty list, not a list holding a zero id.
  if (level) r.levels.push_back(level);
  r.further = further;
  res.data = WriteLodRecord(r);
  return res;
}
