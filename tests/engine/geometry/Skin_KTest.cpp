/*
 * Builds skin records in memory, loads them through a scratch mesh scope and checks what the
 * engine makes of them. A fixture first registers the skin and skeleton classes and loads the mesh
 * piece that the skins refer to by id, since a skin whose piece is absent comes out empty. Each
 * test starts from one valid record and either loads it as it is, adds class tables or spoils one
 * value. The last test hangs a skin and a skeleton on one node and sends collision queries through
 * the skin, using a bone's stale flag to tell whether the skeleton was consulted.
 */
#include "engine/geometry/Skin_K.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry/Mesh_K.h"
#include "engine/geometry/Skel_K.h"
#include "tests/support/MeshScope.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/SkelRecordWriter.h"
#include "tools/bigfile/SkinRecordWriter.h"

namespace skin_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// Centre at the origin and radius 3, put in the header of every skin here. On a node moved to x =
// 5 it spans x from 2 to 8, which the query test relies on.
const float kSphere[4] = {0, 0, 0, 3};

// One bone moving all four vertices and normals of vertex set `set`.
SkinBoneRecord Moves(const char* bone, int16_t set) {
  SkinBoneRecord b;
  b.name = Id(bone);
  SkinBlendRecord blend;
  blend.vertexSet = set;
  for (int32_t i = 0; i < 4; ++i) {
    // Vertices and normals get different weights, so a reader that mixed up the two lists would
    // show in the checks.
    blend.vertices.push_back({i, 0.5f});
    blend.normals.push_back({i, 1.0f});
  }
  b.blends.push_back(blend);
  return b;
}

// A skin of the vertex set PIECE moved by HIPS, HEAD and HIPS again.
SkinRecord Good() {
  SkinRecord r;
  r.vertexSets = {Id("PIECE")};
  r.reserved = {{1, 2, 3, 4, 5, 6, 7, 8}};
  // HIPS appears twice so that the sharing of a node id between bones of one name can be tested.
  // The spoiling rows also address these three bones by position.
  r.bones = {Moves("HIPS", 0), Moves("HEAD", 0), Moves("HIPS", 0)};
  return r;
}

// A skeleton whose one bone ROOT carries a box (at the origin), a named
// sphere 2 above it and a contact sphere 2 below.
SkelRecord Skeleton() {
  SkelRecord r;
  r.AddBone(Id("ROOT"), -1);
  SkelBoxRecord box;
  for (int i = 0; i < 3; ++i) box.box[12 + i] = 0.5f;
  box.bone = Id("ROOT");
  r.boxes.push_back(box);
  SkelSphereRecord named;
  named.sphere[1] = 2;
  named.sphere[3] = 0.5f;
  named.bone = Id("ROOT");
  r.namedSpheres.push_back(named);
  // Copying keeps the radius of 0.5 and the bone, so the two spheres differ only in height: the
  // named one spans y from 1.5 to 2.5, the contact one from -2.5 to -1.5.
  SkelSphereRecord contact = named;
  contact.sphere[1] = -2;
  r.contactSpheres.push_back(contact);
  return r;
}

struct SkinFixture {
  // The order matters: classes are registered before anything is loaded, and PIECE is in place
  // before a test loads a skin that names it.
  SkinFixture() {
    scope.cm().RegisterClass("Skin_K", "Object_K", Skin_K::NewObject);
    scope.cm().RegisterClass("Skel_K", "PointsData_K", Skel_K::NewObject);
    MeshRecord piece;
    // Four vertices and four normals make 0 to 3 the valid indices for a blend, the same range
    // that the valid record fills.
    for (int i = 0; i < 4; ++i) {
      piece.points.vertices.push_back({float(i), 0, 0});
      piece.normals.push_back({0, 1, 0});
    }
    piece.skinPiece = true;
    const ObjectHeaderRecord h = MeshHeader(piece, Id("PIECE"));
    scope.Load<Mesh_K>("Mesh_K", "PIECE", &h, WriteMeshRecord(piece));
  }
  Skin_K* Load(const SkinRecord& r, const char* name = "SKIN", long* consumed = nullptr) {
    const ObjectHeaderRecord h = SkinHeader(Id(name), 0, kSphere);
    return scope.Load<Skin_K>("Skin_K", name, &h, WriteSkinRecord(r), consumed);
  }
  MeshScope scope;
};

}  // namespace

TEST(Skin_KTest, ASkinReadsItsRecordAndBindsItsBonesByName) {
  SkinFixture f;
  long consumed = 0;
  const SkinRecord r = Good();
  Skin_K* skin = f.Load(r, "SKIN", &consumed);
  ASSERT_NE(skin, nullptr);
  // Reading must end exactly at the record's last byte; a field skipped or read twice would change
  // the count.
  EXPECT_EQ(consumed, static_cast<long>(WriteSkinRecord(r).size()));
  EXPECT_EQ(skin->GetType(), OBJ_TYPE_SKIN);
  EXPECT_TRUE(skin->GetFlags() & Object_K::OF_KIND_ON);
  ASSERT_EQ(skin->GetVertexSets().GetSize(), 1);
  EXPECT_NE(Object_KHdl(skin->GetVertexSets()[0]).GetPtr(), nullptr);
  ASSERT_EQ(skin->GetReserved().GetSize(), 1);
  // The last of the eight bytes is checked because it is right only if the whole block was read in
  // step.
  EXPECT_EQ(skin->GetReserved()[0].bytes[7], 8);
  ASSERT_EQ(skin->GetBones().GetSize(), 3);
  const auto& bones = skin->GetBones();
  EXPECT_EQ(bones[0].node, f.scope.animations().GetNodeByName(Name_K("HIPS")));
  EXPECT_EQ(bones[1].node, f.scope.animations().GetNodeByName(Name_K("HEAD")));
  EXPECT_EQ(bones[0].node, bones[2].node) << "bones of one name share a node id";
  ASSERT_EQ(bones[1].blends.GetSize(), 1);
  EXPECT_EQ(bones[1].blends[0].vertices.GetSize(), 4);
  EXPECT_EQ(bones[1].blends[0].vertices[3].vertex, 3);
  EXPECT_FLOAT_EQ(bones[1].blends[0].vertices[3].weight, 0.5f);
  EXPECT_FLOAT_EQ(bones[1].blends[0].normals[2].weight, 1.0f);
  // Without the flag no class table is registered or found.
  long row = -1;
  EXPECT_FALSE(skin->HasClassTables());
  EXPECT_FALSE(f.scope.animations().GetClassID(skin->GetName(), skin->GetResourceName(), row, false));
}

TEST(Skin_KTest, ClassTablesAreFiledUnderTheSkinsNames) {
  SkinFixture f;
  // The tables are added to an otherwise valid record, so the three bones expected at the end show
  // that reading them leaves the rest of the skin intact.
  SkinRecord r = Good();
  r.withTables = true;
  r.anims = {{3, Id("WALK")}};
  r.sounds = {{1, Id("STEP")}, {2, Id("JUMP")}};
  long consumed = 0;
  Skin_K* skin = f.Load(r, "TABLED", &consumed);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(consumed, static_cast<long>(WriteSkinRecord(r).size())) << "the sound table is passed over too";
  EXPECT_TRUE(skin->HasClassTables());
  long row = -1;
  // The same lookup fails in the test above for a skin without tables, so success here comes from
  // the registration made during this load.
  EXPECT_TRUE(f.scope.animations().GetClassID(skin->GetName(), skin->GetResourceName(), row, false));
  EXPECT_EQ(skin->GetBones().GetSize(), 3);
}

TEST(Skin_KTest, ABadSkinIsReportedAndDropped) {
  struct Row {
    const char* what;
    std::function<void(SkinRecord&)> spoil;
  };
  // Each row breaks one value of a valid record, mostly by the smallest step out of range: with
  // one vertex set only set 0 exists, so 1 and -1 fail, and with four vertices index 4 is the
  // first one too far.
  const Row rows[] = {
      {"a vertex set beyond the list", [](SkinRecord& r) { r.bones[1].blends[0].vertexSet = 1; }},
      {"a negative vertex set", [](SkinRecord& r) { r.bones[1].blends[0].vertexSet = -1; }},
      {"a vertex beyond its set", [](SkinRecord& r) { r.bones[0].blends[0].vertices[2].index = 4; }},
      {"a normal beyond its set", [](SkinRecord& r) { r.bones[2].blends[0].normals[0].index = -1; }},
      {"a vertex set that is not loaded", [](SkinRecord& r) { r.vertexSets[0] = Id("NOWHERE"); }},
      {"more bones than the record holds", [](SkinRecord& r) { r.boneCountOverride = 1000000; }},
  };
  for (const Row& row : rows) {
    // A fresh fixture for each row gives it a console of its own, so a message left by an earlier
    // row cannot satisfy the check.
    SkinFixture f;
    SkinRecord r = Good();
    row.spoil(r);
    Skin_K* skin = f.Load(r);
    // A bad record still yields an object; it is the contents that are dropped, so callers see a
    // skin without bones and not a null pointer.
    ASSERT_NE(skin, nullptr) << row.what;
    EXPECT_EQ(skin->GetBones().GetSize(), 0) << row.what;
    EXPECT_TRUE(f.scope.ConsoleSaid("Skin_K")) << row.what;
  }
  // A stream cut short inside a blend.
  SkinFixture f;
  std::vector<uint8_t> bytes = WriteSkinRecord(Good());
  bytes.resize(bytes.size() / 2);
  const ObjectHeaderRecord h = SkinHeader(Id("CUT"), 0, kSphere);
  Skin_K* cut = f.scope.Load<Skin_K>("Skin_K", "CUT", &h, bytes);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetBones().GetSize(), 0);
  // The vertex sets must be gone as well: a failed read leaves no half-filled skin behind.
  EXPECT_EQ(cut->GetVertexSets().GetSize(), 0);
  EXPECT_TRUE(f.scope.ConsoleSaid("Skin_K"));
}

TEST(Skin_KTest, QueriesReachTheSkeletonsVolumesThroughTheirFamilies) {
  SkinFixture f;
  Skin_K* skin = f.Load(Good());
  Skel_K* skel = f.scope.Load<Skel_K>("Skel_K", "SKEL", nullptr, WriteSkelRecord(Skeleton()));
  ASSERT_NE(skin, nullptr);
  ASSERT_NE(skel, nullptr);
  skel->Update();
  Node_K* node = f.scope.NewNode("SKINNED");
  node->SetObject(skin);
  node->SetObjectDatas(skel->GetHandle());
  // The node is moved, marked as changed and updated before any query, so that its world matrix
  // and sphere stand at x = 5 when the segments are tested.
  node->SetTranslation(Vec3f(5, 0, 0));
  node->Changed();
  node->Update(nullptr, nullptr);
  BoneNode_K* root = skel->GetRoot();
  // Set by hand as a probe: a query that gets as far as the bone's volumes clears it, one that
  // stops at the node's sphere does not.
  root->EnableBoneFlag(BoneNode_K::INV_STALE);

  // A segment beside the node's sphere (radius 3 at x = 5) asks nothing of
  // the skeleton: its bone's inverse stays stale.
  ColLineResult_K line;
  const Segment_K beside(Vec3f(9, 5, 0), Vec3f(9, -5, 0));
  // The mask 0x3800 is 0x800, 0x1000 and 0x2000 together, so the miss cannot come from a family
  // left out. The segment runs at x = 9, 4 from the centre and outside the radius of 3.
  EXPECT_FALSE(skin->GetCollisionLines(node, skel, beside, line, ColMask(0x3800, ~0u), 0));
  EXPECT_TRUE(root->GetBoneFlag() & BoneNode_K::INV_STALE);
  // Falling on the node: the box answers with 0x800, the named sphere with 0x1000.
  const Segment_K down(Vec3f(5, 5, 0), Vec3f(5, -5, 0));
  EXPECT_TRUE(skin->GetCollisionLines(node, skel, down, line, ColMask(0x800, ~0u), 0));
  EXPECT_EQ(ColMaskHigh(line.flags), 0x800u);
  EXPECT_FALSE(root->GetBoneFlag() & BoneNode_K::INV_STALE);
  // Emptying the result keeps the box's hit from standing in for, or competing with, the answer of
  // the next family.
  line.Reset();
  EXPECT_TRUE(skin->GetCollisionLines(node, skel, down, line, ColMask(0x1000, ~0u), 0));
  EXPECT_EQ(ColMaskHigh(line.flags), 0x1000u);
  line.Reset();
  EXPECT_FALSE(skin->GetCollisionLines(node, skel, down, line, ColMask(0x2000, ~0u), 0))
      << "the contact spheres are not reached through a skin";

  ColSphereResultArray_K out;
  // The sphere reaches from y = -3 to 3 and so encloses the box and both skeleton spheres;
  // whatever is absent from the results is absent because of the mask.
  const Sphere_K onAll(Vec3f(5, 0, 0), 3);
  EXPECT_FALSE(skin->GetCollisionSphere(node, skel, onAll, out, ColMask(0x2000, ~0u), 0));
  EXPECT_EQ(out.GetSize(), 0);
  EXPECT_TRUE(skin->GetCollisionSphere(node, skel, onAll, out, ColMask(0x1000, ~0u), 0));
  ASSERT_EQ(out.GetSize(), 1) << "the named sphere, not the box";
  EXPECT_EQ(ColMaskHigh(out[0].flags), 0x1000u);
  out.Empty();
  // 0x1800 asks for the box and the named sphere at once, hence two contacts after the list was
  // emptied.
  EXPECT_TRUE(skin->GetCollisionSphere(node, skel, onAll, out, ColMask(0x1800, ~0u), 0));
  EXPECT_EQ(out.GetSize(), 2);

  ColLineResult_K moving;
  // The sphere of radius 1 falls from y = 5 to -5 straight through all three volumes with every
  // family wanted, yet a moving sphere gets no answer through a skin.
  EXPECT_EQ(skin->GetCollisionMovingSphere(node, skel, Capsule_K(Vec3f(5, 5, 0), Vec3f(0, -1, 0), 10, 1), moving,
                                           ColMask(0x3800, ~0u), 0),
            0);
  EXPECT_FALSE(moving.found);
}

}  // namespace skin_ktest
