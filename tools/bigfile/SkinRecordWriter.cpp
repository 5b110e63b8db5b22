/*
 * Serializes a skin's weights as nested counted lists, bone by bone and then vertex set by vertex
 * set, and builds its object header. The header is made from separate arguments, so the caller
 * keeps it in agreement with the record.
 */
#include "tools/bigfile/SkinRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

namespace {

void Weights(RecordBytes& out, const std::vector<SkinWeightRecord>& weights) {
  out.U32(static_cast<uint32_t>(weights.size()));
  for (const SkinWeightRecord& w : weights) {
    out.S32(w.index);
    out.F32(w.weight);
  }
}

void Table(RecordBytes& out, const std::vector<std::pair<uint32_t, uint32_t>>& rows) {
  out.U32(static_cast<uint32_t>(rows.size()));
  for (const auto& [id, name] : rows) {
    out.U32(id);
    out.U32(name);
  }
}

}  // namespace

std::vector<uint8_t> WriteSkinRecord(const SkinRecord& r) {
  std::vector<uint8_t> bytes;
  RecordBytes out{bytes};
  out.U32(static_cast<uint32_t>(r.vertexSets.size()));
  for (uint32_t v : r.vertexSets) out.U32(v);
  out.U32(static_cast<uint32_t>(r.reserved.size()));
  for (const auto& rec : r.reserved) out.Raw(rec.data(), rec.size());
  out.U32(r.boneCountOverride >= 0 ? static_cast<uint32_t>(r.boneCountOverride)
                                   : static_cast<uint32_t>(r.bones.size()));
  for (const SkinBoneRecord& b : r.bones) {
    out.U32(b.name);
    out.U32(static_cast<uint32_t>(b.blends.size()));
    for (const SkinBlendRecord& blend : b.blends) {
      out.U16(static_cast<uint16_t>(blend.vertexSet));
      // Vertices and normals are two lists with separate counts, so their lengths may differ.
      Weights(out, blend.vertices);
      Weights(out, blend.normals);
    }
  }
  // This byte tells a reader whether the tables follow. When it is 0, any rows in them are left
  // out.
  bytes.push_back(r.withTables ? 1 : 0);
  if (r.withTables) {
    Table(out, r.anims);
    Table(out, r.sounds);
  }
  return bytes;
}

ObjectHeaderRecord SkinHeader(uint32_t name, uint32_t skeleton, const float sphere[4]) {
  ObjectHeaderRecord h;
  h.name = name;
  h.templateData = skeleton;
  h.type = 3;
  h.flags |= 0x100000;
  for (int i = 0; i < 4; ++i) h.sphere[i] = sphere[i];
  // Makes an axis-aligned box from the sphere. For i = 1, box[5] is 1, box[7] the centre's y and
  // box[13] the half size, equal to the radius.
  for (int i = 0; i < 3; ++i) {
    h.box[i * 4 + i] = 1.0f;
    h.box[i * 4 + 3] = sphere[i];
    h.box[12 + i] = sphere[3];
  }
  h.box[15] = sphere[3];
  return h;
}
