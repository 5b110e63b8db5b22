/*
 * Appends a warp record's fields in a fixed order; the returning overload does the same into a
 * fresh vector. Without animations a record is 144 bytes: 24 + 4 + 4 + 112.
 */
#include "tools/bigfile/WarpRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

void WarpRecordWriter::Write(const WarpRecord& r, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  for (uint32_t f : r.faces) out.U32(f);
  out.U32(r.root);
  out.U32(static_cast<uint32_t>(r.anims.size()));
  for (uint32_t id : r.anims) out.U32(id);
  out.U32(r.flags);
  for (const auto& c : r.corners)
    for (float v : c) out.F32(v);
  for (float v : r.values) out.F32(v);
}

std::vector<uint8_t> WarpRecordWriter::Write(const WarpRecord& record) {
  std::vector<uint8_t> out;
  Write(record, out);
  return out;
}
