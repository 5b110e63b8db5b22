/*
 * Checks how Mesh_K reads its record, refuses a damaged one, finds its materials and fades with
 * distance. Most tests start from one small record with every field filled, change a detail, write
 * it to bytes and load it through a MeshScope that already holds the two materials it names. A
 * record with a bad index or count must be reported, read to its end and leave an empty mesh. The
 * fade is tried as a plain function and then through Draw, and the last test loads a good and a
 * bad mesh from a big file.
 */
#include "engine/geometry/Mesh_K.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry/MeshData_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "tests/support/MeshScope.h"
#include "tests/support/WorldLoading.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"

namespace mesh_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// A mesh with something in every field: three vertices and a triangle of
// collision vertices, two strips, one extension, two materials, one
// primitive of each family, two faces under a root with two leaves.
MeshRecord Full() {
  // The counts set here are the limits that the damaged cases step over: 3 vertices, 2 materials,
  // 4 collision vertices, 2 faces and 3 tree nodes.
  MeshRecord m;
  m.points.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  m.uvs = {{0, 0}, {1, 0.5f}};
  m.normals = {{0, 1, 0}};
  m.strips = {{{0, 1, 2}, 7, 8, 0}, {{2, 1}, 9, 10, 0}};
  m.stripExts = {3};
  m.materials = {Id("STONE"), Id("GRASS")};
  m.nearDist = 2.0f;
  m.farDist = 50.0f;
  m.shadowSize = 12;
  m.unread[1] = 0xABCD;
  m.spheres.push_back({{1, 2, 3, 4}, 0x10, Id("BALL")});
  m.boxes.push_back({{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 1, 2, 3, 0}, 0x20, Id("CRATE")});
  m.cylinders.push_back({{0, 0, 0, 2, 0, 1, 0, 0, 0.5f}, 0x40, Id("POLE")});
  m.colVertices = {ColVertex({0, 0, 0}), ColVertex({1, 0, 0}), ColVertex({0, 0, 1}), ColVertex({1, 0, 1})};
  // Each face is three corners, which index the collision vertices, and then a material index.
  // Face 0 gets its flags from STONE and face 1 from GRASS.
  m.faces = {{{0, 2, 1}, 0}, {{1, 2, 3}, 1}};
  MeshNodeRecord root;
  // Child numbers in the record count from 1, so 2 and 3 name nodes[1] and nodes[2]. A node whose
  // two children are left at 0 is a leaf.
  root.first = 2;
  root.second = 3;
  root.max[0] = root.max[2] = 1;
  MeshNodeRecord a, b;
  a.firstFace = 0;
  a.faceCount = 1;
  b.firstFace = 1;
  b.faceCount = 1;
  m.nodes = {root, a, b};
  return m;
}

struct MeshFixture {
  MeshFixture() {
    stone = scope.AddMaterial("STONE", 0x3);
    grass = scope.AddMaterial("GRASS", 0x5);
  }
  Mesh_K* Load(const MeshRecord& r, long* consumed = nullptr, const char* name = "MESH") {
    // Header and data are made from the same record, so a change such as skinPiece reaches both.
    const ObjectHeaderRecord header = MeshHeader(r, Id(name));
    return scope.Load<Mesh_K>("Mesh_K", name, &header, WriteMeshRecord(r), consumed);
  }
  MeshScope scope;
  Material_K* stone = nullptr;
  Material_K* grass = nullptr;
};

}  // namespace

TEST(Mesh_KTest, AMeshReadsExactlyItsRecordAndKeepsEveryField) {
  MeshFixture f;
  long consumed = 0;
  // Every count 0: the vertex set's 16 bytes, then 11 counts and 24 bytes.
  Mesh_K* empty = f.Load(MeshRecord(), &consumed, "EMPTY");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(consumed, 16 + 68);
  EXPECT_EQ(empty->GetType(), OBJ_TYPE_MESH);

  const MeshRecord r = Full();
  const std::vector<uint8_t> bytes = WriteMeshRecord(r);
  Mesh_K* m = f.Load(r, &consumed);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  EXPECT_EQ(m->GetVertices().GetSize(), 3);
  ASSERT_EQ(m->GetUVs().GetSize(), 2);
  EXPECT_FLOAT_EQ(m->GetUVs()[1].y, 0.5f);
  EXPECT_EQ(m->GetNbNormals(), 1);
  ASSERT_EQ(m->GetStrips().GetSize(), 2);
  EXPECT_EQ(m->GetStrips()[0].indices.GetSize(), 3);
  EXPECT_EQ(m->GetStrips()[1].indices[0], 2);
  // Without the skin piece flag the strip keeps the plain number from the record; for a skinned
  // piece it is replaced by an id looked up by name.
  EXPECT_EQ(m->GetStrips()[1].material, 9u);
  EXPECT_EQ(m->GetStrips()[1].second, 10u);
  ASSERT_EQ(m->GetStripExts().GetSize(), 1);
  EXPECT_EQ(m->GetStripExts()[0].vertices.GetSize(), 3);
  EXPECT_FLOAT_EQ(m->GetNearDist(), 2.0f);
  EXPECT_FLOAT_EQ(m->GetFarDist(), 50.0f);
  EXPECT_EQ(m->GetShadowSize(), 12);
  ASSERT_EQ(m->GetSpheres().GetSize(), 1);
  EXPECT_EQ(m->GetSpheres()[0].name, Name_K("BALL"));
  ASSERT_EQ(m->GetBoxes().GetSize(), 1);
  // The box is stored as rows with the position in the fourth column, so row 2 ends in the z of
  // the centre.
  EXPECT_FLOAT_EQ(m->GetBoxes()[0].box.m[2][3], 7.0f);
  ASSERT_EQ(m->GetCylinders().GetSize(), 1);
  EXPECT_FLOAT_EQ(m->GetCylinders()[0].cyl.radius, 0.5f);
  ASSERT_EQ(m->GetColVertices().GetSize(), 4);
  // Collision vertices are held as integers with 1024 steps to a unit, so a z of 1 becomes 1024.
  EXPECT_EQ(m->GetColVertices()[3].z, 1024);

  // The materials resolve by name, and give the faces their flags.
  ASSERT_EQ(m->GetMaterials().GetSize(), 2);
  EXPECT_EQ(m->GetMaterials()[0], f.stone->GetHandle());
  EXPECT_EQ(m->GetMaterials()[1], f.grass->GetHandle());
  const auto& faces = m->GetTree().GetFaces();
  ASSERT_EQ(faces.GetSize(), 2);
  EXPECT_EQ(faces[1].corners[2], 3);
  EXPECT_EQ(m->GetFaceCollisionFlag(faces[0]), 0x3u);
  EXPECT_EQ(m->GetFaceCollisionFlag(faces[1]), 0x5u);

  // Children 2 and 3: the leaf word names node 1, visited first, and the
  // child word node 2.
  const auto& nodes = m->GetTree().GetNodes();
  ASSERT_EQ(nodes.GetSize(), 3);
  // Despite its name, IsLeaf is nonzero for a node that has children and 0 for a leaf, as the root
  // and node 2 show.
  EXPECT_NE(nodes[0].IsLeaf(), 0u);
  // The loaded tree counts nodes from 0, so the record's child 2 has become 1.
  EXPECT_EQ(nodes[0].GetFirstChild(), 1u);
  EXPECT_EQ(nodes[0].GetSecondChild(), 2u);
  EXPECT_FLOAT_EQ(nodes[0].max.z, 1.0f);
  EXPECT_EQ(nodes[2].IsLeaf(), 0u);
  EXPECT_EQ(nodes[2].GetFirstFaceId(), 1);
  EXPECT_EQ(nodes[2].GetFaceNb(), 1);

  // Clean empties the arrays and keeps the distances, so that it can load again.
  m->Clean();
  EXPECT_EQ(m->GetVertices().GetSize(), 0);
  EXPECT_EQ(m->GetStrips().GetSize(), 0);
  EXPECT_EQ(m->GetTree().GetNodes().GetSize(), 0);
  EXPECT_EQ(m->GetColVertices().GetSize(), 0);
  EXPECT_FLOAT_EQ(m->GetFarDist(), 50.0f);
  EXPECT_EQ(m->GetShadowSize(), 12);
}

TEST(Mesh_KTest, ASkinnedPieceReadsItsStripsMaterialNamesAndEndsWithTheManagersIds) {
  MeshFixture f;
  MeshRecord r = Full();
  // The names are set before both loads, yet only the skinned load reads them. That is why the two
  // sizes differ by 4 bytes for each of the two strips.
  r.strips[0].materialName = Id("FACE");
  r.strips[1].materialName = Id("SCARF");
  long plain = 0, skinned = 0;
  f.Load(r, &plain, "PLAIN");
  r.skinPiece = true;
  Mesh_K* m = f.Load(r, &skinned, "PIECE");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(skinned, plain + 4 * 2);
  EXPECT_EQ(m->GetFlags() & Object_K::OF_SKIN_PIECE, Object_K::OF_SKIN_PIECE);
  // The id of the name takes the place of the 7 that the record holds for this strip.
  EXPECT_EQ(static_cast<long>(m->GetStrips()[0].material), f.scope.animations().GetMaterialByName(Name_K("FACE")));
  EXPECT_EQ(static_cast<long>(m->GetStrips()[1].material), f.scope.animations().GetMaterialByName(Name_K("SCARF")));
  EXPECT_NE(m->GetStrips()[0].material, m->GetStrips()[1].material);
}

TEST(Mesh_KTest, AMeshWhoseIndicesLeaveTheirArraysIsReportedAndLeftEmpty) {
  // Each case spoils a fresh copy of the full record in one respect, mostly by the first value out
  // of range: corner 4 of 4 collision vertices, material 2 of 2, child number 4 of 3 nodes. The
  // leaf case asks for faces 1 and 2 where only 0 and 1 exist. The override cases write a count
  // that the data behind it does not fill.
  const struct Case {
    const char* fault;
    std::function<void(MeshRecord&)> spoil;
  } cases[] = {
      {"a face names a corner beyond the collision vertices", [](MeshRecord& m) { m.faces[1].corners[1] = 4; }},
      {"a face names a material beyond the materials", [](MeshRecord& m) { m.faces[0].material = 2; }},
      {"a strip names a vertex beyond the vertices", [](MeshRecord& m) { m.strips[1].indices[1] = 3; }},
      {"a strip names a vertex beyond the vertices", [](MeshRecord& m) { m.strips[0].indices[0] = -1; }},
      {"a tree node's child is the root or beyond the nodes", [](MeshRecord& m) { m.nodes[0].second = 4; }},
      {"a tree node's child is the root or beyond the nodes", [](MeshRecord& m) { m.nodes[0].first = 0; }},
      {"a tree node's child is the root or beyond the nodes",
       [](MeshRecord& m) {
         // Child number 1 is the root itself, so a walk that followed it would go round for ever.
         m.nodes[2].first = 1;
         m.nodes[2].second = 2;
       }},
      {"a tree node is reached twice", [](MeshRecord& m) { m.nodes[0].second = 2; }},
      {"a tree node is reached twice",
       [](MeshRecord& m) {  // node 2 (1-based 3) leads back to node 1
         m.nodes[2].first = 2;
         m.nodes[2].second = 2;
       }},
      {"a leaf's faces run beyond the faces", [](MeshRecord& m) { m.nodes[2].faceCount = 2; }},
      {"face count beyond the record", [](MeshRecord& m) { m.faceCountOverride = 100000; }},
      {"collision vertex count beyond the record", [](MeshRecord& m) { m.colVertexCountOverride = 5; }},
      {"the tree is deeper than its walks can hold",
       [](MeshRecord& m) {
         // A chain of 40 inner nodes, each leaving its second child (a leaf)
         // pending while the walk goes down its first.
         m.nodes.clear();
         // Inner node i lands at index 2i and its leaf at 2i + 1. Counted from 1, the leaf is
         // therefore 2i + 2 and the next inner node 2i + 3. For i = 0, first is 3 (index 2) and
         // second is 2 (index 1).
         for (uint16_t i = 0; i < 40; ++i) {
           MeshNodeRecord inner;
           inner.first = static_cast<uint16_t>(2 * i + 3);
           inner.second = static_cast<uint16_t>(2 * i + 2);
           m.nodes.push_back(inner);
           m.nodes.emplace_back();  // a leaf of no faces
         }
         // The last inner node, i = 39, names 81 as its first child, which is this closing leaf at
         // index 80.
         m.nodes.emplace_back();
       }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the console lines apart. Several cases expect the same
    // text, and an earlier report could otherwise pass for a later one.
    MeshFixture f;
    MeshRecord r = Full();
    c.spoil(r);
    const std::vector<uint8_t> bytes = WriteMeshRecord(r);
    long consumed = 0;
    Mesh_K* m = f.Load(r, &consumed);
    ASSERT_NE(m, nullptr) << c.fault;
    EXPECT_TRUE(f.scope.ConsoleSaid((std::string(c.fault) + ", dropped").c_str())) << c.fault;
    // The whole record counts as read even when a count in it is wrong, so that a loader can go on
    // with the next object.
    EXPECT_EQ(consumed, static_cast<long>(bytes.size())) << c.fault;
    // Arrays that were sound themselves are emptied too, so no part of a refused mesh stays in
    // use.
    EXPECT_EQ(m->GetVertices().GetSize(), 0) << c.fault;
    EXPECT_EQ(m->GetTree().GetFaces().GetSize(), 0) << c.fault;
    EXPECT_EQ(m->GetTree().GetNodes().GetSize(), 0) << c.fault;
    EXPECT_EQ(m->GetMaterials().GetSize(), 0) << c.fault;
  }
}

TEST(Mesh_KTest, ATreeAsDeepAsItsWalksLoads) {
  MeshFixture f;
  MeshRecord r = Full();
  // The chain of the refused case, cut to keep 32 pending nodes at most.
  r.nodes.clear();
  // After 31 inner nodes, 31 leaves are waiting beside the last first child, which makes 32. One
  // more inner node would make it 33.
  for (uint16_t i = 0; i < 31; ++i) {
    MeshNodeRecord inner;
    inner.first = static_cast<uint16_t>(2 * i + 3);
    inner.second = static_cast<uint16_t>(2 * i + 2);
    r.nodes.push_back(inner);
    r.nodes.emplace_back();
  }
  r.nodes.emplace_back();
  Mesh_K* m = f.Load(r);
  ASSERT_NE(m, nullptr);
  // 31 inner nodes, 31 leaves beside them and the closing leaf.
  EXPECT_EQ(m->GetTree().GetNodes().GetSize(), 63);
}

TEST(Mesh_KTest, MaterialsResolveAmongTheMeshsOwnLinksWhenLoadedFromAuxiliaryMemory) {
  MeshFixture f;
  MeshRecord r = Full();
  Mesh_K* m = f.Load(r);
  ASSERT_NE(m, nullptr);
  // What the auxiliary-memory load runs: the data again, then the links'
  // pass of the mesh's own list, without the class manager's names.
  const std::vector<uint8_t> bytes = WriteMeshRecord(r);
  // Load moves the cursor forward through the bytes, so it gets a pointer of its own, and the
  // vector has to live until the read is over.
  void* cursor = const_cast<uint8_t*>(bytes.data());
  m->Load(&cursor);
  // This has to come after Load, which brings in the material names from the record; the links'
  // pass turns them into the handles checked below.
  m->EndLoadLinks();
  EXPECT_EQ(m->GetMaterials()[0], f.stone->GetHandle());
  EXPECT_EQ(m->GetMaterials()[1], f.grass->GetHandle());
}

TEST(Mesh_KTest, AMeshKeepsItsMaterialsAliveThroughACollectionAndPassesOverMissingOnes) {
  MeshFixture f;
  // No mesh names this material. It is the counterpart to STONE and shows that the collection
  // really removes something.
  f.scope.AddMaterial("UNUSED", 1);
  MeshRecord r = Full();
  r.materials[1] = Id("NOWHERE");
  Mesh_K* m = f.Load(r);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->GetMaterials()[1].IsNull());
  // Face 1 uses the material that was not found. Its flags read as 0, so a null handle has to be
  // allowed for here.
  EXPECT_EQ(m->GetFaceCollisionFlag(m->GetTree().GetFaces()[1]), 0u);
  // The mesh is the only root, so STONE can survive only by being reached through it.
  ObjectSystemScope::Roots() = {m->GetHandle()};
  f.scope.cm().CheckHandles();
  EXPECT_FALSE(f.scope.cm().GetObjectByName(Name_K("STONE")).IsNull());
  EXPECT_TRUE(f.scope.cm().GetObjectByName(Name_K("UNUSED")).IsNull());
  // The roots are reached without a scope object, so a handle left in them would still be there
  // for later tests.
  ObjectSystemScope::Roots().clear();
}

// ---------------------------------------------------------------------- fade

TEST(Mesh_KTest, TheFadeHidesBeyondTheFarDistanceFadesOutPastTheFadeDistanceAndInPastTheNear) {
  // N and F are the near and far distances, D the fade distance and A the data's alpha; d, s and g
  // are the view's distance, scale and factor. An F or D of 0 switches that limit off.
  struct Row {
    float N, F, D, A, d, s, g, alpha;
  };
  // Past D * s * g the alpha falls to 0 over one unit, and that unit is not stretched. With D 10,
  // A 0.8 and d 10.5, half is gone and 0.8 * 0.5 = 0.4 remains. With s 2 the fade begins at 20, so
  // 20.5 is again half way.
  const Row rows[] = {
      {0, 0, 10, 1, 10.5f, 1, 1, 0.5f},   // half way out
      {0, 0, 10, 0.8f, 10.5f, 1, 1, 0.4f},
      {0, 0, 10, 1, 11, 1, 1, 0},
      {0, 0, 10, 1, 30, 1, 1, 0},
      {0, 0, 10, 1, 15, 1, 2, 1},         // the factor stretches the fade distance
      {0, 0, 10, 1, 20.5f, 2, 1, 0.5f},   // so does the distance scale
      {0, 50, 10, 1, 50.001f, 1, 1, 0},   // far: cut whatever the fade distance
      {0, 50, 0, 1, 50, 1, 1, 1},         // at the far distance still drawn
      {0, 50, 0, 1, 100, 1, 2, 1},
      {0, 50, 0, 1, 100.01f, 1, 2, 0},
      {2, 0, 0, 1, 1.9f, 1, 1, 0},        // near: hidden closer
      {2, 0, 0, 1, 2.5f, 1, 1, 0.5f},     // fading in over one unit
      {2, 0, 0, 1, 3, 1, 1, 1},
      {2, 0, 0, 1, 4.5f, 2, 1, 0.5f},
      {2, 0, 10, 1, 10.5f, 1, 1, 0.5f},   // the far fade wins while it fades
      {0, 0, 0, 0.5f, 100, 1, 1, 0.5f},   // nothing fades: the data's alpha
  };
  for (const Row& r : rows) {
    FadeView_K v;
    v.distance = r.d;
    v.scale = r.s;
    v.factor = r.g;
    EXPECT_NEAR(Mesh_K::Fade(r.N, r.F, r.D, r.A, v), r.alpha, 1e-5f)
        << "N " << r.N << " F " << r.F << " D " << r.D << " A " << r.A << " d " << r.d << " s " << r.s << " g " << r.g;
  }
}

TEST(Mesh_KTest, DrawFadesByTheCameraDistanceToTheNodeScaledByViewAndNode) {
  MeshFixture f;
  Mesh_K* m = f.Load(Full());
  ASSERT_NE(m, nullptr);
  // The record brings a near distance of 2 and a far distance of 50; both are switched off so that
  // the fade distance alone decides.
  m->SetDistances(0, 0);
  m->SetFadeDist(10);
  Node_K* node = f.scope.NewNode("AT");
  node->SetObject(m);
  node->SetTranslation(Vec3f(100, 0, 0));
  node->SetScale(2);
  node->Changed();
  node->Update(nullptr, nullptr);
  DrawInfo_K info;
  info.node = node;
  info.viewScale = 0.5f;  // s = 0.5 x 2
  info.fadeScale = 1;
  // The camera stands 10.5 along z from the node. With s = 1 the fade begins at 10, so half of the
  // alpha is left.
  info.cameraPos = Vec4f(100, 0, 10.5f, 1);
  // In the draw info, factor is the alpha that Draw may overwrite, not the stretching factor of
  // FadeView_K.
  info.factor = 1;
  m->Draw(info, nullptr);
  EXPECT_NEAR(info.factor, 0.5f, 1e-5f);

  // Nothing fades and the data is opaque: the alpha the world set stays.
  m->SetFadeDist(0);
  m->SetDistances(0, 0);
  info.factor = 0.7f;
  m->Draw(info, nullptr);
  EXPECT_FLOAT_EQ(info.factor, 0.7f);
  // A data alpha below 1 fades even then.
  MeshData_K data;
  data.SetDfltColorAlpha(0.25f);
  // The data's alpha replaces the 0.7 and is not multiplied with it, which would give 0.175.
  m->Draw(info, &data);
  EXPECT_FLOAT_EQ(info.factor, 0.25f);
}

namespace {

class MeshFileTest : public WorldLoadingFixture {
 protected:
  void SetUp() override {
    // The base class goes first because the scope used on the next line is set up there.
    WorldLoadingFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("Points_K", "Object_K", Points_K::NewObject);
    cm.RegisterClass("Mesh_K", "Points_K", Mesh_K::NewObject);
    cm.RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
  }
};

}  // namespace

TEST_F(MeshFileTest, ABadMeshInABigFileIsReportedWithTheFileAndItsNameAndTheRestLoads) {
  BigFileWriter w;
  // The materials have empty records; the meshes need them only as names to resolve.
  w.AddRecord("Material_K", "STONE", {}, {});
  w.AddRecord("Material_K", "GRASS", {}, {});
  MeshRecord good = Full();
  w.AddRawRecord(Id("Mesh_K"), Id("GOOD"), WriteObjectHeader(MeshHeader(good, Id("GOOD"))), WriteMeshRecord(good));
  MeshRecord bad = Full();
  bad.faces[0].corners[0] = 9;
  w.AddRawRecord(Id("Mesh_K"), Id("BAD"), WriteObjectHeader(MeshHeader(bad, Id("BAD"))), WriteMeshRecord(bad));
  LoadFile("WORLD/MESHES.DRV", w.Build());
  // The report shows the name's id as a signed number, so an id with its top bit set appears
  // negative, and the expected line has to be built with the same cast.
  const std::string line = std::string("MESHES.DRV: Mesh_K ") + std::to_string(static_cast<int>(Id("BAD"))) +
                           ": a face names a corner beyond the collision vertices, dropped";
  EXPECT_TRUE(Said(line.c_str())) << line;
  // The refused mesh still used up its declared size, so the loader has no second complaint.
  EXPECT_FALSE(Said("did not read the declared data size"));
  auto* g = dynamic_cast<Mesh_K*>(scope->cm().GetPtr(scope->cm().GetObjectByName(Name_K("GOOD"))));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetTree().GetFaces().GetSize(), 2);
  EXPECT_FALSE(g->GetMaterials()[1].IsNull());
  auto* b = dynamic_cast<Mesh_K*>(scope->cm().GetPtr(scope->cm().GetObjectByName(Name_K("BAD"))));
  // The refused mesh stays an object that can be found by name; only its contents are gone.
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetTree().GetFaces().GetSize(), 0);
}

}  // namespace mesh_ktest
