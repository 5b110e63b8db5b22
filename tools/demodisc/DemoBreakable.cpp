/*
 * Builds a breakable vase from the bottom up: the skinned pieces, the skeleton, the skin that ties
 * the two together, the level of detail round them and at last the node that stands in the world.
 * The records refer to one another by name id. The pieces' order is shared state: the whole vase
 * is vertex set 0 and the fragments are 1 to 4, and the skin's bones count on it. The node is also
 * entered in the world's collision and display grids, so the world record has to be written after
 * AddVase.
 */
#include "tools/demodisc/DemoBreakable.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SkelRecordWriter.h"
#include "tools/bigfile/SkinRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMaterials.h"
#include "tools/demodisc/DemoSkeleton.h"

namespace DemoBreakable {
namespace {

// The grids span -100 to 100 on x and z in eight cells a side, so a cell is 25 units wide.
constexpr float kHalf = 100.0f;
constexpr int kCells = 8;
// A box's 24 vertices and normals.
constexpr int32_t kPieceVertices = 24;
// The fragments' bones: a quarter of the vase each, in its node's space.
constexpr float kFragmentAt[4][3] = {
    {-0.2f, 0.0f, -0.2f}, {0.2f, 0.0f, -0.2f}, {-0.2f, 0.0f, 0.2f}, {0.2f, 0.0f, 0.2f}};

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// Gives the grid column or row of a coordinate, clamped to the grid: 17 gives 117 / 25 = 4.68, so
// cell 4, while 100 would give 8 and is held at 7.
int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + kHalf) / (2 * kHalf / kCells)));
  return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
}

// A skinned cube of the given half side round (x, y, z) of the skeleton's
// space, its instance data named `datas`.
void AddPiece(BigFileWriter& w, const std::string& name, const char* datas, const float at[3], float half) {
  MeshRecord m = MakeCubeMesh(half, {Id(DemoMaterials::kStone)});
  m.skinPiece = true;
  // The piece is moved into the skeleton's space here, since its vertices are shared out to bones
  // by the skin and it has no node of its own to place it.
  for (auto& p : m.points.vertices)
    for (int k = 0; k < 3; ++k) p[k] += at[k];
  // Rebuilt after the move; entries made from the unmoved cube would still lie round the origin.
  m.colVertices.clear();
  for (const auto& p : m.points.vertices) m.colVertices.push_back(ColVertex(p));
  BuildMeshGC(m);
  // Emptied before the header and the record are made, so that neither carries the cube's faces or
  // nodes.
  m.faces.clear();
  m.nodes.clear();
  const ObjectHeaderRecord h = MeshHeader(m, Id(name), Id(datas));
  w.AddRawRecord(Id("Mesh_K"), Id(name), WriteObjectHeader(h), WriteMeshRecord(m));
  w.AddRecord("MeshData_K", datas, {}, WriteMeshDataRecord(MeshDataRecord{}));
}

// Ties a whole vertex set to one bone, with 1.0 for each vertex and normal, so the piece moves
// rigidly. `set` is the index in the skin's vertexSets, and the count of 24 must match the cube
// that AddPiece makes.
SkinBoneRecord Moves(const char* bone, int16_t set) {
  SkinBoneRecord b;
  b.name = Id(bone);
  SkinBlendRecord blend;
  blend.vertexSet = set;
  for (int32_t i = 0; i < kPieceVertices; ++i) {
    blend.vertices.push_back({i, 1.0f});
    blend.normals.push_back({i, 1.0f});
  }
  b.blends.push_back(blend);
  return b;
}

void AddSkeleton(BigFileWriter& w) {
  SkelRecord r;
  r.sphere[3] = 0.8f;
  // The root comes first because its index is the parent of the four fragment bones.
  const int root = r.AddBone(Id(kRootBone), -1, 0, 0, 0);
  for (int i = 0; i < 4; ++i) r.AddBone(Id(kFragments[i]), root, kFragmentAt[i][0], kFragmentAt[i][1], kFragmentAt[i][2]);
  // subObjects and boneLists run in parallel: entry 0 is the whole vase on the root, entries 1 to
  // 4 are the fragments on their own bones.
  r.subObjects = {Id(kWhole)};
  r.boneLists = {{Id(kRootBone)}};
  for (const char* f : kFragments) {
    r.subObjects.push_back(Id(f));
    r.boneLists.push_back({Id(f)});
  }
  r.materials = {Id(DemoMaterials::kStone)};
  w.AddRecord("Skel_K", kSkeleton, {}, WriteSkelRecord(r));
}

}  // namespace

// Changes parentRecord in memory only, so the caller must write that record afterwards or the
// parent will not lead to the vase. The son link is overwritten, not appended to.
void AddVase(BigFileWriter& w, WorldRecord& world, const char* parent, const float parentAt[3],
             NodeRecord& parentRecord) {
  parentRecord.headSon = Id(kVaseNode);
  const float centre[3] = {0, 0, 0};
  AddPiece(w, "VASE_WHOLE_MESH", kWhole, centre, kVaseHalf);
  std::vector<uint32_t> sets = {Id("VASE_WHOLE_MESH")};
  for (int i = 0; i < 4; ++i) {
    const std::string mesh = std::string("VASE_FRAG_MESH") + std::to_string(i + 1);
    // Fragments have half side 0.2 and sit 0.2 off the centre, so together they fill the vase's
    // footprint but just the middle half of its height.
    AddPiece(w, mesh, kFragments[i], kFragmentAt[i], kVaseHalf / 2);
    sets.push_back(Id(mesh));
  }
  AddSkeleton(w);

  const float radius = std::sqrt(3.0f) * kVaseHalf;
  const float sphere[4] = {0, 0, 0, radius};
  SkinRecord skin;
  skin.vertexSets = sets;
  skin.bones = {Moves(kRootBone, 0)};
  for (int16_t i = 0; i < 4; ++i) skin.bones.push_back(Moves(kFragments[i], static_cast<int16_t>(i + 1)));
  w.AddRawRecord(Id("Skin_K"), Id(kSkin), WriteObjectHeader(SkinHeader(Id(kSkin), Id(kSkeleton), sphere)),
                 WriteSkinRecord(skin));

  // The level of detail: its own box is what the world meets; the skin is
  // its one level, drawn with the fragments' bones.
  ObjectHeaderRecord header;
  header.name = Id(kVaseLod);
  header.templateData = Id(kVaseLodData);
  header.type = 5;
  for (int i = 0; i < 4; ++i) header.sphere[i] = sphere[i];
  LodRecord lod;
  LodBoxRecord box;
  for (int i = 0; i < 3; ++i) box.box[12 + i] = kVaseHalf;
  box.box[15] = radius;
  box.flags = 0x3;
  for (int i = 0; i < 16; ++i) header.box[i] = box.box[i];
  lod.boxes.push_back(box);
  for (const char* name : {"DURL", "COLLECT"}) {
    LodSphereRecord s;
    s.sphere[3] = kVaseHalf;
    s.flags = 0;
    s.name = Id(name);
    lod.spheres.push_back(s);
  }
  lod.hasTree = true;
  lod.treeSphere[3] = kVaseHalf;
  lod.levels = {Id(kSkin)};
  w.AddRawRecord(Id("Lod_K"), Id(kVaseLod), WriteObjectHeader(header), WriteLodRecord(lod));
  LodDataRecord data;
  data.levels = {Id(kSkeleton)};
  w.AddRecord("LodData_K", kVaseLodData, {}, WriteLodDataRecord(data));

  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    // The translation is relative to the parent, the matrices are in world space. Nothing here
    // turns the node, so the inverse just negates the position.
    r.translation[k] = kVaseAt[k] - parentAt[k];
    r.world[12 + k] = kVaseAt[k];
    r.invWorld[12 + k] = -kVaseAt[k];
  }
  r.object = Id(kVaseLod);
  // Animated (its skeleton is found through its level), and solid: a thrown
  // object that hits it tells its agent with 74.
  r.flags |= 0x4000 | 0x2000;
  r.parent = Id(parent);
  const float world4[4] = {kVaseAt[0], kVaseAt[1], kVaseAt[2], radius};
  for (int k = 0; k < 4; ++k) r.sphere[k] = world4[k];
  // The end cells are one past the last cell touched. With radius 0.69, x runs from 16.31 to 17.69
  // and gives 4 to 5, z gives 5 to 6: one cell.
  const int c0 = CellOf(kVaseAt[0] - radius), c1 = CellOf(kVaseAt[0] + radius) + 1;
  const int r0 = CellOf(kVaseAt[2] - radius), r1 = CellOf(kVaseAt[2] + radius) + 1;
  // The returned references and the same rectangle go into the node, so both grid calls must come
  // before the node is written.
  r.collisionRef = AddGridNode(world.collision, Id(kVaseNode), c0, r0, c1, r1);
  r.displayRef = AddGridNode(world.display, Id(kVaseNode), c0, r0, c1, r1);
  r.collisionRect[0] = r.displayRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = r.displayRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = r.displayRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = r.displayRect[3] = static_cast<int16_t>(r1);
  w.AddRecord("Node_K", kVaseNode, {}, NodeRecordWriter::Write(r));
}

}  // namespace DemoBreakable
