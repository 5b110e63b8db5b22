#include "tools/demodisc/DemoWater.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LightRecordWriter.h"
#include "tools/bigfile/MaterialAnimRecordWriter.h"
#include "tools/bigfile/MaterialRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SurfaceRecordWriter.h"
#include "tools/bigfile/WarpRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoHill.h"

namespace DemoWater {

SurfaceRecord Surface() {
  PatchGridSpec spec;
  spec.nx = spec.nz = kPatches;
  spec.x0 = kX;
  spec.z0 = kZ;
  spec.cell = kCell;
  spec.facesUp = true;
  spec.height = [](float, float) { return kLevel; };
  spec.material = [](int, int) { return BigFileWriter::Id(kAnim); };
  SurfaceRecord r = MakePatchGrid(spec);
  // Blue water, lighter at one corner; the texture repeats twice a patch.
  r.colors = {{0.2f, 0.45f, 0.8f}, {0.35f, 0.6f, 0.9f}};
  r.normals = {{0, 1, 0}};
  r.uvs = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  for (SurfacePatchRecord& p : r.patches)
    for (int k = 0; k < 4; ++k) {
      p.colors[k] = k == 2 ? 1 : 0;
      p.normals[k] = 0;
      p.uv1[k] = p.uv2[k] = static_cast<uint16_t>(k);
    }
  return r;
}

uint32_t AddPond(BigFileWriter& w, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent) {
  MaterialRecord water;
  water.color[0] = 0.6f, water.color[1] = 0.8f, water.color[2] = 1.0f;
  water.renderFlags = 0x800000 | 7;
  water.paramsA[2] = kSlope;
  water.paramsB[0] = kAmplitude;
  water.paramsB[1] = kTimeScale;
  water.links[0] = "TEX_I8";
  w.AddRecord("Material_K", kMaterial, MaterialRecordWriter::Links(water), MaterialRecordWriter::Write(water));
  // A playing animation: each of its steps updates the height map.
  MaterialAnimRecord anim;
  anim.flags = 0x1 | 0x10;
  anim.duration = 4.0f;
  anim.target = kMaterial;
  w.AddRecord("MaterialAnim_K", kAnim, MaterialAnimRecordWriter::Links(anim), MaterialAnimRecordWriter::Write(anim));

  const SurfaceRecord surface = Surface();
  const uint32_t id = BigFileWriter::Id(kPond);
  const ObjectHeaderRecord header = SurfaceHeader(surface, BigFileWriter::Id(kSurface));
  w.AddRawRecord(BigFileWriter::Id("Surface_K"), BigFileWriter::Id(kSurface), WriteObjectHeader(header),
                 WriteSurfaceRecord(surface));
  NodeRecord node;
  node.parent = parent ? parent : BigFileWriter::Id("ROOT");
  node.prevBrother = prev;
  node.nextBrother = next;
  node.object = BigFileWriter::Id(kSurface);
  for (int i = 0; i < 4; ++i) node.sphere[i] = header.sphere[i];
  // The level's grids are 8 x 8 cells of 25 units from -100.
  const auto cell = [](float v) { return static_cast<int>(std::floor((v + 100.0f) / 25.0f)); };
  const int c0 = cell(kX), c1 = cell(kX + kPatches * kCell) + 1;
  const int r0 = cell(kZ), r1 = cell(kZ + kPatches * kCell) + 1;
  node.collisionRef = AddGridNode(world.collision, id, c0, r0, c1, r1);
  node.collisionRect[0] = static_cast<int16_t>(c0);
  node.collisionRect[1] = static_cast<int16_t>(r0);
  node.collisionRect[2] = static_cast<int16_t>(c1);
  node.collisionRect[3] = static_cast<int16_t>(r1);
  node.displayRef = AddGridNode(world.display, id, c0, r0, c1, r1);
  for (int i = 0; i < 4; ++i) node.displayRect[i] = node.collisionRect[i];
  w.AddRecord("Node_K", kPond, {}, NodeRecordWriter::Write(node));
  return id;
}

uint32_t AddDaylight(BigFileWriter& w, WorldRecord& world, uint32_t prev, uint32_t next) {
  // Its direction (0, 0, 1), from the ground toward the light, turned 60
  // degrees about x: up and to the north, so that the slopes take the light
  // unevenly.
  LightRecord light;
  light.rotation[0] = -0.5f;
  light.rotation[3] = std::sqrt(0.75f);
  light.color[0] = 1.0f;
  light.color[1] = 0.95f;
  light.color[2] = 0.85f;
  // Dim enough that the hill's default material (half its colour given off
  // as its own) stays short of white where the light falls straight.
  light.intensity = 0.45f;
  light.ambient[0] = light.ambient[1] = 0.05f;
  light.ambient[2] = 0.06f;
  const std::string data = std::string(kDaylight) + "_DATA", object = std::string(kDaylight) + "_LIGHT";
  w.AddRecord("LightData_K", data, {}, LightRecordWriter::LightData(LightDataRecord{}));
  ObjectHeaderRecord header;
  header.name = BigFileWriter::Id(object);
  header.type = 12;
  header.flags = 0x10005C;  // directional
  header.sphere[3] = 1.0f;
  header.templateData = BigFileWriter::Id(data);
  w.AddRawRecord(BigFileWriter::Id("Light_K"), BigFileWriter::Id(object), WriteObjectHeader(header),
                 LightRecordWriter::Light(light));

  const uint32_t id = BigFileWriter::Id(kDaylight);
  NodeRecord node;
  node.parent = BigFileWriter::Id("ROOT");
  node.prevBrother = prev;
  node.nextBrother = next;
  node.headSon = BigFileWriter::Id(DemoHill::kHill);
  node.object = BigFileWriter::Id(object);
  node.flags = 0;  // a light takes no part in collisions
  w.AddRecord("Node_K", kDaylight, {}, NodeRecordWriter::Write(node));
  // The pond first: the grids list it before the hill, as they always have.
  AddPond(w, world, BigFileWriter::Id(DemoHill::kHill), 0, id);
  DemoHill::AddHill(w, world, 0, BigFileWriter::Id(kPond), id);
  return id;
}

void AddWarp(BigFileWriter& w, WorldRecord& world) {
  // A plain sky: each side fades from a pale horizon at its foot to a deeper
  // blue at its top (the faces run their texture's u or v downwards), the top
  // the deep blue, the floor the horizon's colour, so that where the ground
  // ends the eye meets no edge. The faces' colour is neutral: the texture holds
  // the sky's (the sky's drawing doubles vertex colour times texel, so a face
  // of colour one half shows its texels as they are).
  struct Face {
    const char* name;
    const char* texture;
  };
  const Face faces[6] = {
      {"SKY_TOP", "TEX_SKY_TOP"}, {"SKY_FLOOR", "TEX_SKY_FLOOR"}, {"SKY_EAST", "TEX_SKY_U"},
      {"SKY_NORTH", "TEX_SKY_U"}, {"SKY_SOUTH", "TEX_SKY_V"},     {"SKY_WEST", "TEX_SKY_U"},
  };
  WarpRecord warp;
  for (int i = 0; i < 6; ++i) {
    MaterialRecord m;
    for (float& c : m.color) c = 0.5f;
    m.color2[0] = m.color2[1] = m.color2[2] = 0.0f;
    m.renderFlags = 0x800000 | 0x20000;
    m.links[0] = faces[i].texture;
    w.AddRecord("Material_K", faces[i].name, MaterialRecordWriter::Links(m), MaterialRecordWriter::Write(m));
    warp.faces[i] = BigFileWriter::Id(faces[i].name);
  }
  // Corners 0 to 3 above, 4 to 7 below them.
  const float h = kSkyHalf;
  const float corners[8][3] = {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h},
                               {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}};
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) warp.corners[i][c] = corners[i][c];
  warp.flags = 0x100;  // no scene of its own
  w.AddRecord("Warp_K", kWarp, {}, WarpRecordWriter::Write(warp));
  world.warp = BigFileWriter::Id(kWarp);
}

}  // namespace DemoWater
