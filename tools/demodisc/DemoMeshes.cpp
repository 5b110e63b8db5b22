#include "tools/demodisc/DemoMeshes.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/FlareRecordWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/MaterialAnimRecordWriter.h"
#include "tools/bigfile/MaterialRecordWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/RotShapeRecordWriter.h"
#include "tools/bigfile/SystemLibraryWriter.h"
#include "tools/bigfile/TreeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMaterials.h"

namespace DemoMeshes {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

NodeRecord At(float x, float y, float z) {
  NodeRecord r;
  r.translation[0] = r.world[12] = x;
  r.translation[1] = r.world[13] = y;
  r.translation[2] = r.world[14] = z;
  r.invWorld[12] = -x;
  r.invWorld[13] = -y;
  r.invWorld[14] = -z;
  return r;
}

// Lists the node in the cells of both grids under its sphere (the level's
// grids are 8 x 8 cells of 25 units from -100).
void InGrids(WorldRecord& world, NodeRecord& node, const char* name, const float sphere[4]) {
  const auto cell = [](float v) {
    const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
    return c < 0 ? 0 : (c > 7 ? 7 : c);
  };
  const int c0 = cell(sphere[0] - sphere[3]), c1 = cell(sphere[0] + sphere[3]) + 1;
  const int r0 = cell(sphere[2] - sphere[3]), r1 = cell(sphere[2] + sphere[3]) + 1;
  for (int i = 0; i < 4; ++i) node.sphere[i] = sphere[i];
  node.collisionRef = AddGridNode(world.collision, Id(name), c0, r0, c1, r1);
  node.displayRef = AddGridNode(world.display, Id(name), c0, r0, c1, r1);
  const int16_t rect[4] = {static_cast<int16_t>(c0), static_cast<int16_t>(r0), static_cast<int16_t>(c1),
                           static_cast<int16_t>(r1)};
  for (int i = 0; i < 4; ++i) node.collisionRect[i] = node.displayRect[i] = rect[i];
}

// The ground tile: a lattice of (kCells + 1)² vertices, one strip per row
// of quads, two faces per quad in a checker of the two materials, under a
// tree of leaves of at most eight faces.
MeshRecord GroundTile() {
  MeshRecord m;
  const int n = kCells + 1;
  const float half = kCells * kCell / 2;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const std::array<float, 3> p{-half + a * kCell, 0.0f, -half + b * kCell};
      m.points.vertices.push_back(p);
      m.colVertices.push_back(ColVertex(p));
      m.normals.push_back({0, 1, 0});
      m.uvs.push_back({static_cast<float>(a), static_cast<float>(b)});
    }
  const auto at = [](int a, int b) { return static_cast<uint16_t>(a * n + b); };
  for (int a = 0; a < kCells; ++a) {
    MeshStripRecord s;
    for (int b = 0; b < n; ++b) {
      s.indices.push_back(static_cast<int16_t>(at(a, b)));
      s.indices.push_back(static_cast<int16_t>(at(a + 1, b)));
    }
    s.material = static_cast<uint32_t>(a % 2);
    m.strips.push_back(s);
  }
  for (int a = 0; a < kCells; ++a)
    for (int b = 0; b < kCells; ++b) {
      const uint16_t material = static_cast<uint16_t>((a + b) % 2);
      // Wound so that their normals point up.
      m.faces.push_back({{at(a, b), at(a, b + 1), at(a + 1, b + 1)}, material});
      m.faces.push_back({{at(a, b), at(a + 1, b + 1), at(a + 1, b)}, material});
    }
  for (const char* name : kMaterials) m.materials.push_back(Id(name));
  m.farDist = kGroundFar;
  BuildMeshTree(m, 8);
  BuildMeshGC(m);
  return m;
}

// The wall's slab: a box drawn with the console's display lists (its faces
// only build them: the level-of-detail box answers the collisions), and one
// collision box.
MeshRecord WallSlab() {
  const float* h = kWallHalf;
  MeshRecord m = MakeCubeMesh(1.0f, {Id(DemoMaterials::kStone)});
  m.colVertices.clear();
  for (auto& p : m.points.vertices) {
    for (int k = 0; k < 3; ++k) p[k] *= h[k];
    m.colVertices.push_back(ColVertex(p));
  }
  m.faces.clear();
  m.nodes.clear();
  LodBoxRecord box;
  const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, h[0], h[1], h[2], 0};
  for (int i = 0; i < 16; ++i) box.box[i] = rows[i];
  box.flags = 1;
  box.name = Id("WALL_BOX");
  m.boxes.push_back(box);
  m.shadowSize = 8;
  return m;
}

// The ground's own material, on a texture that repeats, and the animation
// that scrolls it; the foliage's and the flare's material animations.
void AddMaterialAnims(BigFileWriter& w) {
  MaterialRecord ground;
  ground.links[0] = "TEX_GRASS";
  for (float& c : ground.color2) c = DemoMaterials::kLevelEmissive;
  w.AddRecord("Material_K", kMaterials[0], MaterialRecordWriter::Links(ground), MaterialRecordWriter::Write(ground));
  MaterialAnimRecord scroll;
  scroll.flags = 0x1 | 0x10;  // playing, and again after each reset
  scroll.duration = kScrollTime;
  scroll.offset = {{0, 0, 0}, {kScrollTime, kScrollRate * kScrollTime, 0}};
  scroll.target = kMaterials[0];
  w.AddRecord("MaterialAnim_K", kGroundScroll, MaterialAnimRecordWriter::Links(scroll),
              MaterialAnimRecordWriter::Write(scroll));
  // The ground holds its material, not the animation: the level's material
  // library keeps the animation alive.
  w.AddRecord("MaterialObj_K", kMaterialLibPath, {}, SystemLibraryWriter::Data(std::vector<std::string>{kGroundScroll}));
  MaterialAnimRecord leaf;
  leaf.target = DemoMaterials::kLeaf;  // a cut-out
  w.AddRecord("MaterialAnim_K", "LEAF_ANIM", MaterialAnimRecordWriter::Links(leaf), MaterialAnimRecordWriter::Write(leaf));
  MaterialAnimRecord flare;
  flare.target = DemoMaterials::kSpray;  // additive
  for (int i = 0; i < kFlareElements; ++i) {
    const std::string name = "FLARE_ANIM" + std::to_string(i);
    w.AddRecord("MaterialAnim_K", name, MaterialAnimRecordWriter::Links(flare), MaterialAnimRecordWriter::Write(flare));
  }
}

// Upright cards around the node, each a metre and a half wide and two high.
RotShapeRecord Foliage() {
  RotShapeRecord r;
  const float places[kFoliageCards][3] = {{-1.5f, 0, -1}, {1.5f, 0, -1}, {-1, 0, 1}, {1, 0, 1.5f}};
  for (const auto& p : places) {
    r.elements.push_back(0);
    r.positions.push_back({p[0], p[1], p[2]});
    // The corners are drawn as a strip: top right, top left, then the
    // bottom vector's corner turned (bottom right) and the vector itself
    // (bottom left), so the bottom vector points left.
    r.positions.push_back({0.75f, 1.0f, 0});
    r.positions.push_back({-0.75f, -1.0f, 0});
    for (const auto& uv : {std::array<float, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) r.uvs.push_back(uv);
  }
  r.materials.push_back(Id("LEAF_ANIM"));
  r.mode = 0;
  return r;
}

// Three squares from near the centre out to the light, growing and fading.
FlareRecord SunFlare() {
  FlareRecord r;
  const float positions[kFlareElements] = {0.25f, 0.6f, 1.0f};
  const float sizes[kFlareElements] = {0.02f, 0.035f, 0.06f};
  for (int i = 0; i < kFlareElements; ++i) {
    FlareElementRecord e;
    e.color[0] = 1.0f, e.color[1] = 0.8f, e.color[2] = 0.5f, e.color[3] = 0.5f + 0.25f * i;
    e.size = sizes[i];
    e.position = positions[i];
    e.materialAnim = Id("FLARE_ANIM" + std::to_string(i));
    r.elements.push_back(e);
  }
  return r;
}

}  // namespace

uint32_t AddMeshes(BigFileWriter& w, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent) {
  // The meshes and their template data.
  const MeshRecord ground = GroundTile();
  const ObjectHeaderRecord groundHeader = MeshHeader(ground, Id(kGround), Id("GROUND_DATA"));
  w.AddRawRecord(Id("Mesh_K"), Id(kGround), WriteObjectHeader(groundHeader), WriteMeshRecord(ground));
  w.AddRecord("MeshData_K", "GROUND_DATA", {}, WriteMeshDataRecord(MeshDataRecord{}));

  const MeshRecord wall = WallSlab();
  ObjectHeaderRecord wallHeader = MeshHeader(wall, Id(kWall), Id("WALL_DATA"));
  wallHeader.fadeDist = kWallFade;
  w.AddRawRecord(Id("Mesh_K"), Id(kWall), WriteObjectHeader(wallHeader), WriteMeshRecord(wall));
  const float centre[3] = {0, 0, 0};
  MeshDataRecord wallData;
  wallData.volume = MakeBoxVolume(centre, kWallHalf);
  w.AddRecord("MeshData_K", "WALL_DATA", {}, WriteMeshDataRecord(wallData));

  // The glow: two cards, each with its position and its top and bottom
  // corners, and its four corners' texture coordinates.
  RotShapeRecord glow;
  for (float x : {-1.0f, 1.0f}) {
    glow.elements.push_back(0);
    glow.positions.push_back({x, 0, 0});
    glow.positions.push_back({0.5f, 0.5f, 0});
    glow.positions.push_back({0.5f, -0.5f, 0});
    for (const auto& uv : {std::array<float, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) glow.uvs.push_back(uv);
  }
  glow.materials.push_back(Id("DefaultMaterialAnim"));
  w.AddRawRecord(Id("RotShape_K"), Id(kGlow), WriteObjectHeader(RotShapeHeader(glow, Id(kGlow), Id("GLOW_DATA"))),
                 WriteRotShapeRecord(glow));
  RotShapeDataRecord glowData;
  glowData.flags = {0, 0};
  w.AddRecord("RotShapeData_K", "GLOW_DATA", {}, WriteRotShapeDataRecord(glowData));

  AddMaterialAnims(w);
  const RotShapeRecord foliage = Foliage();
  w.AddRawRecord(Id("RotShape_K"), Id(kFoliage),
                 WriteObjectHeader(RotShapeHeader(foliage, Id(kFoliage), Id("FOLIAGE_DATA"))),
                 WriteRotShapeRecord(foliage));
  RotShapeDataRecord foliageData;
  foliageData.flags.assign(kFoliageCards, 0);
  w.AddRecord("RotShapeData_K", "FOLIAGE_DATA", {}, WriteRotShapeDataRecord(foliageData));
  const FlareRecord flare = SunFlare();
  ObjectHeaderRecord flareHeader = FlareHeader(flare, Id(kFlare), 0xFFE30 | 0x4C, Id("FLARE_DATA"));
  flareHeader.sphere[3] = 1.0f;
  w.AddRawRecord(Id("Flare_K"), Id(kFlare), WriteObjectHeader(flareHeader), WriteFlareRecord(flare));
  w.AddRecord("FlareData_K", "FLARE_DATA", {}, WriteObjectDatas(ObjectDatasRecord{}));

  TreeRecord tree;
  tree.materials.push_back(Id("DefaultMaterialAnim"));
  tree.branches.emplace_back();
  w.AddRawRecord(Id("Tree_K"), Id(kTree), WriteObjectHeader(TreeHeader(tree, Id(kTree), 3.0f)), WriteTreeRecord(tree));

  // The nodes, in brother order: the four ground tiles, the wall, the glow,
  // the tree, the foliage and the flare.
  std::vector<std::string> names(std::begin(kGroundNodes), std::end(kGroundNodes));
  names.insert(names.end(), {kWallNode, kGlowNode, kTreeNode, kFoliageNode, kFlareNode});
  const float tile = kCells * kCell / 2;
  const float places[9][3] = {{-tile, 0, -tile},
                              {tile, 0, -tile},
                              {-tile, 0, tile},
                              {tile, 0, tile},
                              {kWallAt[0], kWallAt[1], kWallAt[2]},
                              {-10, 3, 20},
                              {-40, 0, 10},
                              {kFoliageAt[0], kFoliageAt[1], kFoliageAt[2]},
                              {kFlareAt[0], kFlareAt[1], kFlareAt[2]}};
  const uint32_t objects[9] = {Id(kGround), Id(kGround), Id(kGround),   Id(kGround), Id(kWall),
                               Id(kGlow),   Id(kTree),   Id(kFoliage), Id(kFlare)};
  const float radii[9] = {groundHeader.sphere[3], groundHeader.sphere[3], groundHeader.sphere[3],
                          groundHeader.sphere[3], wallHeader.sphere[3],   2.0f,
                          3.0f,                   3.0f,                   1.0f};
  for (std::size_t i = 0; i < names.size(); ++i) {
    NodeRecord node = At(places[i][0], places[i][1], places[i][2]);
    node.parent = parent;
    if (names[i] == kFlareNode) {
      // Turned half about y: the flare faces the start, south of it.
      const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, places[i][0], places[i][1], places[i][2], 1};
      const float inverse[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, places[i][0], -places[i][1], places[i][2], 1};
      for (int k = 0; k < 16; ++k) node.world[k] = turned[k], node.invWorld[k] = inverse[k];
      for (float* q : {node.rotation, node.worldRotation}) q[0] = 0, q[1] = 1, q[2] = 0, q[3] = 0;
      node.rotInWorld[0][0] = node.rotInWorld[2][2] = node.invRotInWorld[0][0] = node.invRotInWorld[2][2] = -1;
    }
    node.prevBrother = i == 0 ? prev : Id(names[i - 1]);
    node.nextBrother = i + 1 == names.size() ? next : Id(names[i + 1]);
    node.object = objects[i];
    const float sphere[4] = {places[i][0], places[i][1], places[i][2], radii[i]};
    // The glow and the tree take part in no collision.
    if (i >= 5) node.flags = 0;
    InGrids(world, node, names[i].c_str(), sphere);
    w.AddRecord("Node_K", names[i], {}, NodeRecordWriter::Write(node));
  }
  return Id(names[0]);
}

}  // namespace DemoMeshes
