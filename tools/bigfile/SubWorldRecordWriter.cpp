/*
 * Serialises a sub-world record in a single pass, with counted id lists going through Ids and
 * ranges through WorldRecordWriter.
 */
#include "tools/bigfile/SubWorldRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

namespace {

void Ids(RecordBytes& out, const std::vector<uint32_t>& ids) {
  out.U32(static_cast<uint32_t>(ids.size()));
  for (uint32_t id : ids) out.U32(id);
}

}  // namespace

void SubWorldRecordWriter::Write(const SubWorldFileRecord& r, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  for (uint32_t w : r.raw) out.U32(w);
  // A negative override selects the real count; the leaves written below stay the same either way.
  out.U32(r.leafCountOverride >= 0 ? static_cast<uint32_t>(r.leafCountOverride)
                                   : static_cast<uint32_t>(r.leaves.size()));
  for (const SubWorldLeafRecord& leaf : r.leaves) {
    out.U32(leaf.parent);
    out.U32(leaf.root);
    Ids(out, leaf.nodes);
    out.U32(leaf.word);
    // Appends to the same vector as out, so the order of the calls is the order of the bytes.
    WorldRecordWriter::WriteRange(leaf.range, bytes);
  }
  Ids(out, r.anims);
}

std::vector<uint8_t> SubWorldRecordWriter::Write(const SubWorldFileRecord& record) {
  std::vector<uint8_t> out;
  Write(record, out);
  return out;
}
