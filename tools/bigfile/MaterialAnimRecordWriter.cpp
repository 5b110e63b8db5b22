/*
 * Serialises a material animation by chaining the keyframer writers on one buffer, and lists the
 * resource names it refers to. The tracks carry no tags, so their order alone identifies them.
 */
#include "tools/bigfile/MaterialAnimRecordWriter.h"

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> MaterialAnimRecordWriter::Write(const MaterialAnimRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  out.push_back(r.flags);
  w.F32(r.duration);
  // Empty tracks still write their headers, so a record with no keys is 73 bytes long.
  AppendKeyframerHdl(out, r.texture);
  AppendKeyframerVec2fLinear(out, r.trackFlags, r.offset);
  AppendKeyframerVec2fLinear(out, r.trackFlags, r.scale);
  AppendKeyframerFloatLinearComp(out, r.trackFlags, r.angle);
  AppendKeyframerVec3fLinear(out, r.trackFlags, r.color);
  AppendKeyframerVec3fLinear(out, r.trackFlags, r.color2);
  AppendKeyframerFloatLinearComp(out, r.trackFlags, r.alpha);
  AppendKeyframerVec4fLinear(out, r.trackFlags, r.paramsA);
  AppendKeyframerVec4fLinear(out, r.trackFlags, r.paramsB);
  AppendKeyframerFlag(out, r.wordA);
  AppendKeyframerFlag(out, r.renderFlags);
  AppendKeyframerFlag(out, r.wordB);
  w.U32(r.target.empty() ? 0 : BigFileWriter::Id(r.target));
  // Cut last, so that the limit counts from the flag byte through the target id.
  if (r.truncate >= 0 && static_cast<std::size_t>(r.truncate) < out.size()) out.resize(static_cast<std::size_t>(r.truncate));
  return out;
}

std::vector<std::string> MaterialAnimRecordWriter::Links(const MaterialAnimRecord& r,
                                                         const std::vector<std::string>& textures) {
  // Texture names come from the caller because the record's texture keys hold only ids.
  std::vector<std::string> out;
  if (!r.target.empty()) out.push_back(r.target);
  out.insert(out.end(), textures.begin(), textures.end());
  return out;
}
