/*
 * Appends the vertex-set block to a vector the caller owns, so a larger record can start with it.
 */
#include "tools/bigfile/PointsRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

void WritePointsRecord(const PointsRecord& r, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  out.U32(r.vertexCountOverride >= 0 ? static_cast<uint32_t>(r.vertexCountOverride)
                                     : static_cast<uint32_t>(r.vertices.size()));
  for (const auto& v : r.vertices)
    for (float f : v) out.F32(f);
  out.U32(r.tbvtx);
  // The size_t factor keeps the product from wrapping in 32 bits where size_t is wider; 3 records
  // give 48 zero bytes.
  bytes.insert(bytes.end(), std::size_t{16} * r.tbvtx, 0);
  out.U32(r.morphBase);
  bytes.insert(bytes.end(), std::size_t{16} * r.morphBase, 0);
  out.U32(static_cast<uint32_t>(r.targets.size()));
  for (const PointsMorphTarget& t : r.targets) {
    out.U32(t.name);
    out.U32(t.values);
    bytes.insert(bytes.end(), std::size_t{16} * t.values, 0);
  }
}
