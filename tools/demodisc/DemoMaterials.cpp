/*
 * Turns the header's two material tables into Material_K records, one per row, each linked to its
 * texture by name. The first loop carries over opacity, angle and texture transform; the second
 * sets only colours and flags and leaves the rest at the record's defaults.
 */
#include "tools/demodisc/DemoMaterials.h"

#include <cmath>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MaterialRecordWriter.h"

namespace DemoMaterials {

void AddMaterials(BigFileWriter& writer) {
  for (const Material& m : kMaterials) {
    MaterialRecord r;
    r.alpha = m.alpha;
    r.renderFlags = 0x800000 | m.flags;
    r.angle = m.angle;
    r.texFlags = m.texFlags;
    // The record carries its texture matrix; the turned one is written as
    // the material would build it about the texture's centre.
    const float s = std::sin(m.angle), c = std::cos(m.angle);
    r.tMatrix[0][0] = c, r.tMatrix[0][1] = -s, r.tMatrix[1][0] = s, r.tMatrix[1][1] = c;
    if (m.texFlags & 0x10) {
      // Shifts the turned coordinates so that the texture's centre stays put: u = v = 0.5 gives
      // 0.5(c + s) + 0.5 - 0.5(c + s) = 0.5, whatever the angle.
      r.tMatrix[2][0] = 0.5f - 0.5f * (c + s);
      r.tMatrix[2][1] = 0.5f - 0.5f * (c - s);
    }
    r.links[0] = m.texture;
    writer.AddRecord("Material_K", m.name, MaterialRecordWriter::Links(r), MaterialRecordWriter::Write(r));
  }
  for (const LevelMaterial& m : kLevelMaterials) {
    MaterialRecord r;
    for (float& c : r.color2) c = m.emissive;
    for (float& c : r.color) c = m.diffuse;
    r.renderFlags = 0x800000 | m.flags;
    r.links[0] = m.texture;
    writer.AddRecord("Material_K", m.name, MaterialRecordWriter::Links(r), MaterialRecordWriter::Write(r));
  }
}

}  // namespace DemoMaterials
