/*
 * Turns a TreeRecord into its data bytes and, separately, into the object header that goes with
 * them.
 */
#include "tools/bigfile/TreeRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> WriteTreeRecord(const TreeRecord& r) {
  std::vector<uint8_t> bytes;
  RecordBytes w{bytes};
  w.U32(static_cast<uint32_t>(r.materials.size()));
  for (uint32_t m : r.materials) w.U32(m);
  w.U32(r.word);
  for (uint32_t b : r.block) w.U32(b);
  // An override of 0 or more replaces the count word alone: 3 with one branch writes 3, then 796
  // bytes.
  w.U32(r.branchCountOverride >= 0 ? static_cast<uint32_t>(r.branchCountOverride)
                                   : static_cast<uint32_t>(r.branches.size()));
  for (const auto& b : r.branches) w.Raw(b.data(), b.size());
  return bytes;
}

ObjectHeaderRecord TreeHeader(const TreeRecord& r, uint32_t name, float radius) {
  ObjectHeaderRecord h;
  h.name = name;
  h.type = 21;
  h.links = r.materials;
  h.sphere[3] = radius;
  return h;
}
