#include "tools/demodisc/DemoLights.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GraphRecordWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LightRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace DemoLights {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// A node at a place given in world space under a parent at the origin.
NodeRecord At(float x, float y, float z, const char* parent) {
  NodeRecord r;
  r.translation[0] = r.world[12] = x;
  r.translation[1] = r.world[13] = y;
  r.translation[2] = r.world[14] = z;
  r.invWorld[12] = -x;
  r.invWorld[13] = -y;
  r.invWorld[14] = -z;
  r.flags = 0;  // lights and fogs take no part in collisions
  r.parent = Id(parent);
  return r;
}

// The object header of a light kind: no grid, its own type and flags.
std::vector<uint8_t> Header(const std::string& name, uint16_t type, uint32_t flags, const std::string& data) {
  ObjectHeaderRecord h;
  h.name = Id(name);
  h.type = type;
  h.flags = flags;
  h.sphere[3] = 1.0f;
  if (!data.empty()) h.templateData = Id(data);
  return WriteObjectHeader(h);
}

}  // namespace

uint32_t AddLights(BigFileWriter& w, WorldRecord& world, uint32_t prevBrother, uint32_t nextBrother,
                   uint32_t firstLit, uint32_t lastLit) {
  const float s = std::sqrt(0.5f);  // the fog's quarter turn

  // The sun: turned so that its direction (0, 0, 1), from the level toward
  // the light as the renderer places it, points to kSunDir, 45 degrees up in
  // the south-west: behind and to the left of the start's view, so that the
  // faces a player sees of a box each take the light differently. The turn
  // of (0, 0, 1) onto a unit d is the half-way quaternion (1 + d.z, z x d).
  LightRecord sun;
  {
    const float* d = kSunDir;
    const float q[4] = {-d[1], d[0], 0.0f, 1.0f + d[2]};
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i) sun.rotation[i] = q[i] / len;
  }
  sun.color[0] = 1.0f;
  sun.color[1] = 0.9f;
  sun.color[2] = 0.7f;
  sun.intensity = 0.8f;
  sun.ambient[0] = sun.ambient[1] = 0.3f;
  sun.ambient[2] = 0.35f;
  w.AddRecord("LightData_K", "Sun_DATA", {}, LightRecordWriter::LightData(LightDataRecord{}));
  w.AddRawRecord(Id("Light_K"), Id("Sun_LIGHT"), Header("Sun_LIGHT", 12, 0x10005C, "Sun_DATA"),
                 LightRecordWriter::Light(sun));

  // The lamp: a warm omni light over the third box.
  OmniRecord lamp;
  lamp.color[0] = 1.0f;
  lamp.color[1] = 0.6f;
  lamp.color[2] = 0.3f;
  lamp.intensity = 1.5f;
  lamp.kept[2] = kLampReach;
  lamp.start = kLampFull;
  lamp.end = kLampReach;
  w.AddRawRecord(Id("Omni_K"), Id("Lamp_OMNI"), Header("Lamp_OMNI", 16, 0x100008, ""), LightRecordWriter::Omni(lamp));

  // The fog: its z axis turned up and stretched over its depth, so that it
  // thickens upwards from its base.
  HFogRecord mist;
  mist.rotation[0] = -s;
  mist.rotation[3] = s;
  mist.translation[1] = kFogBase;
  mist.scale[2] = kFogDepth;
  mist.color[0] = 0.7f;
  mist.color[1] = 0.75f;
  mist.color[2] = 0.8f;
  w.AddRecord("HFogData_K", "Mist_DATA", {}, LightRecordWriter::HFogData(HFogDataRecord{}));
  w.AddRawRecord(Id("HFog_K"), Id("Mist_FOG"), Header("Mist_FOG", 13, 0x5C, "Mist_DATA"), LightRecordWriter::HFog(mist));

  // The graph: the row 0-1-2, the detour 0-3-4-2 and the row's middle joined
  // to the detour's corners.
  GraphRecord graph;
  GraphLevelRecord& level = graph.levels.emplace_back();
  for (const auto& p : kPathPoints) {
    GraphVertexRecord v;
    v.position[0] = p[0];
    v.position[2] = p[1];
    level.vertices.push_back(v);
  }
  level.Join(0, 1);
  level.Join(1, 2);
  level.Join(0, 3);
  level.Join(3, 4);
  level.Join(4, 2);
  level.FillBuckets(2);
  w.AddRawRecord(Id("Graph_K"), Id("Paths_GRAPH"), Header("Paths_GRAPH", 17, 0xC, ""), WriteGraphRecord(graph));
  world.graphs.push_back(Id("Paths_GRAPH"));

  NodeRecord sunNode = At(0, 0, 0, "ROOT");
  sunNode.object = Id("Sun_LIGHT");
  sunNode.prevBrother = prevBrother;
  sunNode.nextBrother = Id(kMist);
  sunNode.headSon = firstLit ? firstLit : Id(kLamp);
  w.AddRecord("Node_K", kSun, {}, NodeRecordWriter::Write(sunNode));

  NodeRecord lampNode = At(kLampAt[0], kLampAt[1], kLampAt[2], kSun);
  lampNode.object = Id("Lamp_OMNI");
  lampNode.prevBrother = lastLit;
  // Listed in the display grid over its reach, so that the views that see
  // those cells light their draws with it (and the boxes under it cast their
  // shadows from it).
  {
    const auto cell = [](float v) {
      const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
      return c < 0 ? 0 : (c > 7 ? 7 : c);
    };
    const int c0 = cell(kLampAt[0] - kLampReach), c1 = cell(kLampAt[0] + kLampReach) + 1;
    const int r0 = cell(kLampAt[2] - kLampReach), r1 = cell(kLampAt[2] + kLampReach) + 1;
    for (int i = 0; i < 3; ++i) lampNode.sphere[i] = kLampAt[i];
    lampNode.sphere[3] = kLampReach;
    lampNode.displayRef = AddGridNode(world.display, Id(kLamp), c0, r0, c1, r1);
    const int16_t rect[4] = {static_cast<int16_t>(c0), static_cast<int16_t>(r0), static_cast<int16_t>(c1),
                             static_cast<int16_t>(r1)};
    for (int i = 0; i < 4; ++i) lampNode.displayRect[i] = rect[i];
  }
  w.AddRecord("Node_K", kLamp, {}, NodeRecordWriter::Write(lampNode));

  NodeRecord mistNode = At(0, 0, 0, "ROOT");
  mistNode.object = Id("Mist_FOG");
  mistNode.prevBrother = Id(kSun);
  mistNode.nextBrother = nextBrother;
  mistNode.headSon = Id(kPaths);
  w.AddRecord("Node_K", kMist, {}, NodeRecordWriter::Write(mistNode));

  NodeRecord pathsNode = At(0, 0, 0, kMist);
  pathsNode.object = Id("Paths_GRAPH");
  w.AddRecord("Node_K", kPaths, {}, NodeRecordWriter::Write(pathsNode));
  return Id(kSun);
}

}  // namespace DemoLights
