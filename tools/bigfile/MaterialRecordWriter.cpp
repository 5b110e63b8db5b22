/*
 * Serialises a material's values and links, and lists the names behind those links. Write turns
 * names into ids, while Links returns the names themselves.
 */
#include "tools/bigfile/MaterialRecordWriter.h"

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> MaterialRecordWriter::Write(const MaterialRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  for (float v : r.color) w.F32(v);
  w.F32(r.alpha);
  for (float v : r.color2) w.F32(v);
  w.F32(r.spare);
  for (const auto& row : r.tMatrix)
    for (float v : row) w.F32(v);
  for (float v : r.paramsA) w.F32(v);
  for (float v : r.paramsB) w.F32(v);
  w.F32(r.angle);
  for (float v : r.offset) w.F32(v);
  for (float v : r.scale) w.F32(v);
  w.U32(r.wordA);
  w.U32(r.renderFlags);
  w.U32(r.wordB);
  out.push_back(r.texFlags);
  // An empty link still writes a 0 id, so later links keep their positions.
  for (const std::string& link : r.links) w.U32(link.empty() ? 0 : BigFileWriter::Id(link));
  if (r.truncate >= 0 && static_cast<std::size_t>(r.truncate) < out.size()) out.resize(static_cast<std::size_t>(r.truncate));
  return out;
}

std::vector<std::string> MaterialRecordWriter::Links(const MaterialRecord& r) {
  std::vector<std::string> out;
  for (const std::string& link : r.links)
    if (!link.empty()) out.push_back(link);
  return out;
}
