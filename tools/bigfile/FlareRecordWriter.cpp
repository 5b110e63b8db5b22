/*
 * Serialises a lens flare's data and builds its object header from the same elements, so the
 * animation ids in the data also appear among the header's links.
 */
#include "tools/bigfile/FlareRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> WriteFlareRecord(const FlareRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  out.push_back(r.enabled);
  w.U32(r.countOverride >= 0 ? static_cast<uint32_t>(r.countOverride) : static_cast<uint32_t>(r.elements.size()));
  for (const FlareElementRecord& e : r.elements) {
    for (float c : e.color) w.F32(c);
    w.F32(e.size);
    w.F32(e.position);
    for (const auto& uv : e.uvs) {
      w.F32(uv[0]);
      w.F32(uv[1]);
    }
    w.U32(e.materialAnim);
  }
  return out;
}

ObjectHeaderRecord FlareHeader(const FlareRecord& r, uint32_t name, uint32_t flags, uint32_t templateData) {
  ObjectHeaderRecord h;
  h.name = name;
  h.type = 19;
  h.flags = flags;
  // An element with id 0 adds no link, and an id shared by two elements is linked twice.
  for (const FlareElementRecord& e : r.elements)
    if (e.materialAnim) h.links.push_back(e.materialAnim);
  h.templateData = templateData;
  return h;
}
