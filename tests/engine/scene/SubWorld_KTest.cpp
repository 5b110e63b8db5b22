// Sub-worlds, their ranges and the warp: the records read from big files
// (and refused when they do not hold together), the range test, the warp's
// face test, its scene list and which of its scene nodes draw.
#include "engine/scene/SubWorld_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/geometry/Object_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/Warp_K.h"
#include "tests/support/WorldLoading.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/SubWorldRecordWriter.h"
#include "tools/bigfile/WarpRecordWriter.h"

namespace subworld_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// The rectangle is stored as least x, least z, greatest x, greatest z, and the outline as flat x,
// z pairs, so eight numbers make four points. The outline goes round the corners in order; the
// caller must give the smaller coordinates first for the two to agree.
SubWorldRangeRecord Square(float x0, float z0, float x1, float z1) {
  SubWorldRangeRecord r;
  r.rect[0] = x0;
  r.rect[1] = z0;
  r.rect[2] = x1;
  r.rect[3] = z1;
  r.polygon = {x0, z0, x1, z0, x1, z1, x0, z1};
  return r;
}

// ------------------------------------------------------------------ range

TEST(SubWorldRange_K, InsideNeedsBothTheRectangleAndTheOutline) {
  // An L: the square (0..10, 0..10) less its upper right quarter; the
  // rectangle is the whole square.
  SubWorldRange_K r;
  r.rect = {{0, 0}, {10, 10}};
  // Corners in walking order, with the last edge closing back from (0, 10) to (0, 0). At (8, 8) a
  // ray toward -x crosses the edges at x = 5 and x = 0, an even count, so the point is outside; at
  // (2, 8) it crosses only x = 0 and the point is inside.
  const Vec2f l[] = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
  r.polygon.SetSize(6);
  for (int i = 0; i < 6; ++i) r.polygon[i] = l[i];
  const struct {
    Vec2f p;
    bool inside;
  } cases[] = {
      {{2, 2}, true},   {{8, 2}, true},    {{2, 8}, true},
      {{8, 8}, false},                        // in the rectangle, in the notch of the outline
      {{11, 2}, false}, {{-1, 2}, false},  // outside the rectangle
      // On the rectangle's border, inside only where the outline's crossing
      // count (a ray toward -x, edges half-open in z) accepts the point.
      {{0, 5}, false},  // the left border
      {{10, 2}, true},  // the right border
      {{5, 0}, false},  // the bottom border
  };
  for (const auto& c : cases) EXPECT_EQ(r.Inside(c.p), c.inside) << c.p.x << ", " << c.p.y;

  // Without an outline nothing is inside.
  SubWorldRange_K empty;
  empty.rect = {{0, 0}, {10, 10}};
  EXPECT_FALSE(empty.Inside(Vec2f(5, 5)));
}

// ---------------------------------------------------------------- loading

class SubWorldLoadTest : public WorldLoadingFixture {
 protected:
  void SetUp() override {
    WorldLoadingFixture::SetUp();
    scope->cm().RegisterClass("SubWorld_K", "ResourceObject_K", SubWorld_K::NewObject);
    scope->cm().RegisterClass("Warp_K", "ResourceObject_K", Warp_K::NewObject);
  }
  // A big file of lone nodes and one sub-world or warp record.
  // Each load is a file of its own, its piece named after it.
  void Load(const char* cls, const std::vector<uint8_t>& record, const std::vector<std::string>& nodes) {
    // Counting first makes the first load PIECE1. The name is set before the file is built because
    // the record, the file and the later lookup in Piece all use it, so a test that loads twice
    // gets the newest object.
    piece = "PIECE" + std::to_string(++loads);
    BigFileWriter w;
    // Default records carry no links, so these nodes have neither parent nor sons; they are there
    // to be the targets of ids in the record under test.
    for (const std::string& n : nodes) w.AddRecord("Node_K", n, {}, NodeRecordWriter::Write(NodeRecord{}));
    w.AddRecord(cls, piece, {}, record);
    LoadFile(piece + ".DRV", w.Build());
  }
  Node_KHdl NodeNamed(const char* n) { return Node_KHdl(scope->cm().GetObjectByName(Name_K(n), Name_K("Node_K"))); }
  template <class T>
  T* Piece() {
    return dynamic_cast<T*>(scope->cm().GetPtr(scope->cm().GetObjectByName(Name_K(piece.c_str()))));
  }
  std::string piece;
  int loads = 0;
};

TEST_F(SubWorldLoadTest, ASubWorldRecordGivesItsWordsLeavesAndLinks) {
  SubWorldFileRecord r;
  for (uint32_t i = 0; i < 5; ++i) r.raw[i] = 10 + i;
  SubWorldLeafRecord a;
  a.parent = Id("BASE");
  a.root = Id("ROOT_A");
  a.nodes = {Id("ROOT_A"), Id("N1")};
  a.word = 0xABCD;
  a.range = Square(1, 2, 3, 4);
  // The count is set, yet the loaded range must have no boxes, and the second leaf must still read
  // correctly from where the first one ends.
  a.range.boxCount = 2;  // skipped
  SubWorldLeafRecord b;
  b.parent = Id("BASE");
  b.root = Id("ROOT_B");
  b.range = Square(5, 6, 7, 8);
  r.leaves = {a, b};
  Load("SubWorld_K", SubWorldRecordWriter::Write(r), {"BASE", "ROOT_A", "ROOT_B", "N1"});

  SubWorld_K* sub = Piece<SubWorld_K>();
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(Said("SubWorld_K"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sub->GetRawWords()[i], 10u + i);
  ASSERT_EQ(sub->GetLeaves().GetSize(), 2);
  const SubWorldLeaf_K& la = sub->GetLeaves()[0];
  EXPECT_EQ(la.parent, NodeNamed("BASE"));
  EXPECT_EQ(la.root, NodeNamed("ROOT_A"));
  ASSERT_EQ(la.nodes.GetSize(), 2);
  EXPECT_EQ(la.nodes[1], NodeNamed("N1"));
  EXPECT_EQ(la.word, 0xABCDu);
  EXPECT_FLOAT_EQ(la.range.rect.vMax.y, 4.0f);
  EXPECT_EQ(la.range.polygon.GetSize(), 4);
  EXPECT_EQ(la.range.boxes.GetSize(), 0);
  const SubWorldLeaf_K& lb = sub->GetLeaves()[1];
  EXPECT_EQ(lb.root, NodeNamed("ROOT_B"));
  EXPECT_TRUE(lb.range.Inside(Vec2f(6, 7)));
  EXPECT_EQ(sub->GetAnimations().GetSize(), 0);
}

// A refused record still yields an object, but one with no leaves at all: in the cut case the
// first of the two leaves is whole, and even so it must not be kept.
TEST_F(SubWorldLoadTest, ARecordThatDoesNotHoldTogetherLeavesAnEmptySubWorld) {
  SubWorldLeafRecord leaf;
  leaf.root = Id("ROOT_A");
  leaf.range = Square(0, 0, 1, 1);
  const struct {
    const char* what;
    SubWorldFileRecord record;
    int cut;  // bytes taken off the end
  } cases[] = {
      {"a leaf count past the record", [&] {
         SubWorldFileRecord r;
         r.leaves = {leaf};
         // The largest signed 32-bit number, while one leaf follows. Multiplying it by a leaf's
         // size in 32 bits would overflow, so the count has to be held against the bytes left.
         r.leafCountOverride = 0x7FFFFFFF;
         return r;
       }(), 0},
      {"a polygon count past the record", [&] {
         SubWorldFileRecord r;
         r.leaves = {leaf};
         // At two 4-byte floats a point, 2^28 points claim 2^31 bytes, one more than a signed
         // 32-bit number can hold, so a size check done in such a type would miss it.
         r.leaves[0].range.pointCountOverride = 1 << 28;
         return r;
       }(), 0},
      {"a record cut short", [&] {
         SubWorldFileRecord r;
         r.leaves = {leaf, leaf};
         return r;
       }(), 10},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = SubWorldRecordWriter::Write(c.record);
    bytes.resize(bytes.size() - c.cut);
    Load("SubWorld_K", bytes, {"ROOT_A"});
    SubWorld_K* sub = Piece<SubWorld_K>();
    ASSERT_NE(sub, nullptr) << c.what;
    EXPECT_EQ(sub->GetLeaves().GetSize(), 0) << c.what;
    EXPECT_TRUE(Said("does not hold together")) << c.what;
  }
}

TEST_F(SubWorldLoadTest, AWarpRecordGivesItsFacesSceneAndBlock) {
  WarpRecord r;
  r.faces[2] = Id("FACE2");
  r.root = Id("SKY");
  r.flags = 0x13;
  // Corner i gets 3i, 3i + 1 and 3i + 2, so all 24 numbers differ and the z of corner 7 must come
  // back as 7 * 3 + 2 = 23.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) r.corners[i][k] = static_cast<float>(i * 3 + k);
  r.values[2] = 75.0f;
  // SKY_SON is loaded but not linked under SKY, so the scene list counted below holds the root
  // alone.
  Load("Warp_K", WarpRecordWriter::Write(r), {"SKY", "SKY_SON", "FACE2"});
  Warp_K* warp = Piece<Warp_K>();
  ASSERT_NE(warp, nullptr);
  EXPECT_FALSE(Said("Warp_K"));
  EXPECT_EQ(warp->GetSceneRoot(), NodeNamed("SKY"));
  EXPECT_EQ(warp->GetFaceLink(2), NodeNamed("FACE2"));
  // A node lends no material.
  EXPECT_TRUE(warp->GetFaceMaterial(2).IsNull());
  EXPECT_EQ(warp->GetBlock().flags, 0x13u);
  EXPECT_FLOAT_EQ(warp->GetBlock().corners[7].z, 23.0f);
  EXPECT_FLOAT_EQ(warp->GetBlock().values[2], 75.0f);
  // Loading done, the scene list holds the tree.
  EXPECT_EQ(warp->GetSceneNodes().GetSize(), 1);

  std::vector<uint8_t> cut = WarpRecordWriter::Write(r);
  cut.resize(cut.size() - 4);
  // SKY is in this file too, so a null scene root can only come from the record being refused, not
  // from a link that finds no node.
  Load("Warp_K", cut, {"SKY"});
  warp = Piece<Warp_K>();
  ASSERT_NE(warp, nullptr);
  EXPECT_TRUE(Said("does not hold together"));
  EXPECT_TRUE(warp->GetSceneRoot().IsNull());
}

// ------------------------------------------------------------------- warp

// A world-less scene: a warp, nodes and objects that count their draws.
class WarpTest : public WorldLoadingFixture {
 protected:
  class CountingObject_K : public Object_K {
   public:
    static BaseObject_K* NewObject() { return NewObjectOf<CountingObject_K>(); }
    void Draw(DrawInfo_K& info, ObjectDatas_K*) override { drawn.push_back(info.node); }
    std::vector<Node_K*> drawn;
  };

  void SetUp() override {
    WorldLoadingFixture::SetUp();
    scope->cm().RegisterClass("Warp_K", "ResourceObject_K", Warp_K::NewObject);
    scope->cm().RegisterClass("CountingObject_K", "Object_K", CountingObject_K::NewObject);
    scope->cm().RegisterClass("ObjectDatas_K", "ResourceObject_K", NewObjectOf<ObjectDatas_K>);
    warpHdl = scope->cm().NewObject(Name_K("Warp_K"), Name_K("SKYBOX"));
    object = dynamic_cast<CountingObject_K*>(
        scope->cm().GetPtr(scope->cm().NewObject(Name_K("CountingObject_K"), Name_K("OBJ"))));
    // With 0x20 the object draws itself, as the first row of the draw table below shows; without
    // it a node needs data that draws.
    object->SetFlags(0x20);
  }
  Node_K* NewNode(const char* name, Node_K* parent) {
    const Node_KHdl h(scope->cm().NewObject(Name_K("Node_K"), Name_K(name)));
    if (parent) parent->AddSon(h, false, true);
    return h.GetPtr();
  }
  Warp_K* warp() { return warpHdl.GetPtr(); }

  Warp_KHdl warpHdl;
  CountingObject_K* object = nullptr;
};

TEST_F(WarpTest, AFaceIsSeenUnlessItsCornersAllLieOutsideOneSidePlaneOrBeforeTheNear) {
  // A camera at (100, 0, 0) looking down +z, near 1, far 300, 90 degrees.
  const Vec3f eye(100, 0, 0);
  Mat4x4 rot;
  rot.SetIdentity();
  Frustrum_K f;
  // Half width and near distance are both 1, so the sides open at 45 degrees, and at z = 10 the
  // view runs from -10 to 10 in x around the eye.
  f.BuildFrustrum(rot, eye, 1.0f, 1.0f, 1.0f, 300.0f);
  Mat4x4 cameraWorld;
  cameraWorld.SetIdentity();
  // The corners are given relative to the camera, and this matrix carries them to the world: a
  // corner at x = -5 lands at 95, while the view matrix below takes the 100 off again.
  cameraWorld.m[3][0] = eye.x;
  Mat4x4 view;
  view.SetIdentity();
  view.m[3][0] = -eye.x;

  WarpBlock_K& b = warp()->GetBlock();
  auto face0 = [&](std::initializer_list<Vec3f> c) {
    int i = 0;
    // Faces[0] turns the face's own corner order into indices of the box's corners; four points at
    // most may be given.
    for (const Vec3f& p : c) b.corners[Warp_K::Faces[0][i++]] = p;
  };
  // In the near case the corners sit 0.1 off the axis at depth 0.5, well inside the side planes,
  // so the near distance of 1 alone refuses them.
  const struct {
    const char* what;
    std::vector<Vec3f> corners;
    bool seen;
  } cases[] = {
      {"ahead, across the view", {{-5, -5, 10}, {5, -5, 10}, {5, 5, 10}, {-5, 5, 10}}, true},
      {"all before the near distance", {{-0.1f, -0.1f, 0.5f}, {0.1f, -0.1f, 0.5f}, {0.1f, 0.1f, 0.5f}, {-0.1f, 0.1f, 0.5f}}, false},
      {"behind the camera", {{-5, -5, -10}, {5, -5, -10}, {5, 5, -10}, {-5, 5, -10}}, false},
      {"all left of the view", {{-50, -1, 10}, {-40, -1, 10}, {-40, 1, 10}, {-50, 1, 10}}, false},
      {"one corner reaching into the view", {{-50, -1, 10}, {0, 0, 10}, {-40, 1, 10}, {-50, 1, 10}}, true},
  };
  for (const auto& c : cases) {
    face0({c.corners[0], c.corners[1], c.corners[2], c.corners[3]});
    EXPECT_EQ(warp()->TestFaceVsFrustrum(f, cameraWorld, view, 0), c.seen) << c.what;
  }
  EXPECT_FALSE(warp()->TestFaceVsFrustrum(f, cameraWorld, view, 6));
}

TEST_F(WarpTest, TheSceneListFollowsTheTreeAndOnlyNodesThatMayDrawAreDrawn) {
  Node_K* root = NewNode("SKY", nullptr);
  Node_K* a = NewNode("A", root);
  Node_K* b = NewNode("B", root);
  warp()->SetSceneRoot(root->GetNodeHdl());
  warp()->LoadDone();
  EXPECT_EQ(warp()->GetSceneNodes().GetSize(), 3);
  // Building the list takes these flags off the root, so that a flag found there later stands for
  // a new change.
  EXPECT_EQ(root->GetFlag() & (Node_K::NF_SON_CHANGED | Node_K::NF_LIGHTING_CHANGED), 0u);

  // A son added later shows after the next update.
  Node_K* c = NewNode("C", root);
  warp()->Update();
  EXPECT_EQ(warp()->GetSceneNodes().GetSize(), 4);

  const ObjectDatas_KHdl datasHdl(scope->cm().NewObject(Name_K("ObjectDatas_K"), Name_K("D")));
  ObjectDatas_K* datas = datasHdl.GetPtr();
  a->SetObject(object);
  b->SetObject(object);
  c->SetObject(object);
  c->SetObjectDatas(datasHdl);
  // Exclusion bit 2 matches node flag 0x200000 but not 0x100000. The data is hidden per viewport
  // by 0x1000 shifted left by the viewport's number: 0x2000 hides it in viewport 1 and not in 0.
  // The object keeps 0x20 in those rows, so the data's flag alone decides.
  const struct {
    const char* what;
    uint32_t nodeFlags, objectFlags, dataFlags;
    long viewport, bit;
    bool drawn;
  } cases[] = {
      {"an object that draws itself", 0, 0x20, 0, 0, 0, true},
      {"hidden", Node_K::NF_HIDDEN, 0x20, 0, 0, 0, false},
      {"carrying the draw's exclusion bit", 0x200000, 0x20, 0, 0, 2, false},
      {"carrying another exclusion bit", 0x100000, 0x20, 0, 0, 2, true},
      {"data hidden in this viewport", 0, 0x20, 0x1000 << 1, 1, 0, false},
      {"data hidden in another viewport", 0, 0x20, 0x1000 << 1, 0, 0, true},
      {"data hidden everywhere", 0, 0x20, 0x2, 0, 0, false},
      {"neither object nor data draws", 0, 0, 0, 0, 0, false},
      {"the data draws itself", 0, 0, 0x100, 0, 0, true},
  };
  for (const auto& t : cases) {
    // Cleared first, so that no flag from creation or an earlier case adds to this one.
    c->DisableFlag(0xFFFFFFFF);
    c->EnableFlag(t.nodeFlags);
    object->SetFlags(t.objectFlags);
    datas->SetFlags(t.dataFlags);
    EXPECT_EQ(Warp_K::DrawsSceneNode(*c, t.viewport, t.bit), t.drawn) << t.what;
  }
  EXPECT_FALSE(Warp_K::DrawsSceneNode(*root, 0, 0));  // no object

  // Drawn in list order; flag 0x100 leaves the scene undrawn.
  c->DisableFlag(0xFFFFFFFF);
  // The last table row left the object unable to draw itself and the data drawing; both are put
  // back so that A, B and C all draw through the object.
  object->SetFlags(0x20);
  datas->SetFlags(0);
  DrawInfo_K info;
  warp()->DrawScene(info);
  // Four nodes are in the list, but SKY has no object.
  EXPECT_EQ(object->drawn.size(), 3u);
  object->drawn.clear();
  warp()->GetBlock().flags = WarpBlock_K::WF_NO_SCENE | 0x3F;
  warp()->DrawScene(info);
  EXPECT_TRUE(object->drawn.empty());
}

}  // namespace

}  // namespace subworld_ktest
