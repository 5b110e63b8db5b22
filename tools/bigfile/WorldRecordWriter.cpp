/*
 * Serialises a world record in one forward pass, with a count word in front of each
 * variable-length list. Write, WriteRange and WriteGrid append to the same byte vector in turn, so
 * the order of the calls is the layout of the record. Moving a call moves its bytes.
 */
#include "tools/bigfile/WorldRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

namespace {

void Ids(RecordBytes& out, const std::vector<uint32_t>& ids) {
  out.U32(static_cast<uint32_t>(ids.size()));
  for (uint32_t id : ids) out.U32(id);
}

void Longs(RecordBytes& out, const std::vector<int32_t>& items) {
  out.U32(static_cast<uint32_t>(items.size()));
  for (int32_t v : items) out.S32(v);
}

}  // namespace

void WorldRecordWriter::WriteRange(const SubWorldRangeRecord& range, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  for (float f : range.rect) out.F32(f);
  out.Raw(range.reserved, sizeof range.reserved);
  // An override of 0 or more changes the count word alone; the points written below still come
  // from the polygon.
  const uint32_t points = range.pointCountOverride >= 0 ? static_cast<uint32_t>(range.pointCountOverride)
                                                        : static_cast<uint32_t>(range.polygon.size() / 2);
  out.U32(points);
  // The bound drops a trailing x without its z, in step with the halved size above: five floats
  // give two points.
  for (std::size_t i = 0; i + 1 < range.polygon.size(); i += 2) {
    out.F32(range.polygon[i]);
    out.F32(range.polygon[i + 1]);
  }
  out.U32(range.boxCount);
  bytes.insert(bytes.end(), static_cast<std::size_t>(range.boxCount) * 64, 0);
}

void WorldRecordWriter::Write(const WorldRecord& r, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  Ids(out, r.nodes);
  out.U32(r.root);
  WriteGrid(r.display, bytes);
  WriteGrid(r.collision, bytes);
  Ids(out, r.anims);
  Ids(out, r.cameraZones);
  Ids(out, r.graphs);
  Ids(out, r.occluders);
  Ids(out, r.third);
  out.U32(static_cast<uint32_t>(r.subWorlds.size()));
  for (const SubWorldRecord& s : r.subWorlds) {
    out.U32(s.kind);
    out.U32(s.reserved0);
    out.U32(s.id);
    for (uint32_t w : s.reserved1) out.U32(w);
    WriteRange(s.range, bytes);
    // The length includes the NUL, so an empty name is written as 1 and a single zero byte.
    out.U32(static_cast<uint32_t>(s.name.size() + 1));
    out.Raw(s.name.c_str(), s.name.size() + 1);
    Longs(out, s.related);
    Longs(out, s.linked);
    Longs(out, s.excludes);
  }
  out.U32(r.warp);
  out.U32(r.gameObj);
  out.U32(r.background[0]);
  out.U32(r.background[1]);
}

std::vector<uint8_t> WorldRecordWriter::Write(const WorldRecord& record) {
  std::vector<uint8_t> out;
  Write(record, out);
  return out;
}
