/*
 * Appends object headers and builds the data record as untagged bytes, so the sequence of writes
 * is the format.
 */
#include "tools/bigfile/ObjectRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

std::size_t WriteObjectHeader(const ObjectHeaderRecord& r, std::vector<uint8_t>& bytes) {
  // The vector may already hold earlier records, so the length is measured from here. With two
  // links it is 12 + 8 + 90 = 110 bytes.
  const std::size_t start = bytes.size();
  RecordBytes out{bytes};
  out.U32(r.name);
  // An override of 0 also counts as set; the links written below stay the same.
  out.U32(r.countOverride >= 0 ? static_cast<uint32_t>(r.countOverride) : static_cast<uint32_t>(r.links.size()));
  for (uint32_t id : r.links) out.U32(id);
  out.U32(r.templateData);
  for (float f : r.sphere) out.F32(f);
  for (float f : r.box) out.F32(f);
  out.F32(r.fadeDist);
  out.U32(r.flags);
  out.U16(r.type);
  return bytes.size() - start;
}

std::vector<uint8_t> WriteObjectHeader(const ObjectHeaderRecord& record) {
  std::vector<uint8_t> bytes;
  WriteObjectHeader(record, bytes);
  return bytes;
}

std::vector<uint8_t> WriteObjectDatas(const ObjectDatasRecord& r) {
  std::vector<uint8_t> bytes;
  RecordBytes out{bytes};
  out.U32(r.flags);
  for (float f : r.color) out.F32(f);
  return bytes;
}
