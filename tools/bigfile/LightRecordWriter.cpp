/*
 * Flattens light and fog structs into byte records, field by field in a fixed order. Each writer
 * fills a fresh buffer through RecordBytes and passes it to Cut last, so truncation applies to the
 * finished record.
 */
#include "tools/bigfile/LightRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

namespace {
void Floats(RecordBytes& b, const float* f, int n) {
  for (int i = 0; i < n; ++i) b.F32(f[i]);
}
// Only ever shortens: a negative length or one past the end leaves the record whole. A length of
// 10 on a Light record keeps two rotation floats and half of the third.
std::vector<uint8_t> Cut(std::vector<uint8_t> out, int64_t truncate) {
  if (truncate >= 0 && static_cast<std::size_t>(truncate) < out.size()) out.resize(static_cast<std::size_t>(truncate));
  return out;
}
}  // namespace

// A full record is 17 floats, 68 bytes.
std::vector<uint8_t> LightRecordWriter::Light(const LightRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  Floats(b, r.rotation, 4);
  Floats(b, r.direction, 3);
  Floats(b, r.color, 3);
  b.F32(r.intensity);
  Floats(b, r.ambient, 3);
  Floats(b, r.position, 3);
  return Cut(out, r.truncate);
}

std::vector<uint8_t> LightRecordWriter::LightData(const LightDataRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  b.U32(r.baseFlags);
  Floats(b, r.baseColor, 4);
  Floats(b, r.direction, 3);
  Floats(b, r.color, 3);
  Floats(b, r.position, 3);
  b.U32(r.flags);
  Floats(b, r.ambient, 3);
  return Cut(out, r.truncate);
}

// The stream order matters more than the names: start and angle come before kept, and end follows
// it. The full record is 120 bytes.
std::vector<uint8_t> LightRecordWriter::Omni(const OmniRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  Floats(b, r.projection, 16);
  Floats(b, r.color, 3);
  b.F32(r.intensity);
  Floats(b, r.effective, 3);
  b.F32(r.start);
  b.F32(r.angle);
  Floats(b, r.kept, 3);
  b.F32(r.end);
  b.U32(r.materialAnim);
  return Cut(out, r.truncate);
}

std::vector<uint8_t> LightRecordWriter::HFog(const HFogRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  Floats(b, r.fogMatrix, 16);
  Floats(b, r.rotation, 4);
  Floats(b, r.color, 3);
  Floats(b, r.translation, 3);
  Floats(b, r.scale, 3);
  // A single byte, pushed directly and not padded, so the full record has an odd length of 117
  // bytes.
  out.push_back(r.active);
  return Cut(out, r.truncate);
}

std::vector<uint8_t> LightRecordWriter::HFogData(const HFogDataRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  b.U32(r.baseFlags);
  Floats(b, r.baseColor, 4);
  Floats(b, r.fogMatrix, 16);
  Floats(b, r.color, 3);
  out.push_back(r.active);
  return Cut(out, r.truncate);
}
