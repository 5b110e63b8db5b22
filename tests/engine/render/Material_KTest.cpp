/*
 * Follows a material from its binary record through the flags and texture matrix derived from its
 * fields to its user object, its clone and a handle collection. The fixture's Load sets the class
 * manager's load limit, runs the material's Load on a cursor and finishes with EndLoad, while the
 * other tests go through the setters. User objects come from factories that the manager in
 * gData.MaterialMgr keeps by kind, and their static counters show when they are made, released and
 * deleted. Bitmaps and materials made by the helpers are held by the test roots, so they outlive a
 * collection.
 */
#include "engine/render/Material_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <memory>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/gc/MaterialGC_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tools/bigfile/MaterialRecordWriter.h"

namespace material_ktest {

namespace {

// A material user that tells its kind and when it was released and deleted.
struct TestUser_K : MaterialUser_K {
  explicit TestUser_K(long k) : kind(k) { ++made; }
  ~TestUser_K() override { ++deleted; }
  // Counts without deleting, so a test can tell a user that was released from one that was also
  // destroyed.
  void Release() override { ++released; }
  long kind;
  static int made, released, deleted;
};
int TestUser_K::made = 0, TestUser_K::released = 0, TestUser_K::deleted = 0;
// A factory takes no argument, so each kind needs a function of its own. The kind stored in the
// object tells which factory ran.
MaterialUser_K* MakeUser5() { return new TestUser_K(5); }
MaterialUser_K* MakeUser7() { return new TestUser_K(7); }

class Material_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = std::make_unique<ObjectSystemScope>();
    cm().RegisterClass("Bitmap_K", "Object_K", Bitmap_K::NewObject);
    // The name Material_K is bound to the factory of MaterialGC_K, so an object made by class name
    // is of the derived type. The clone test relies on this.
    cm().RegisterClass("Material_K", "BaseObject_K", MaterialGC_K::NewObject);
    // The tests register user kinds of their own.
    manager.RemoveUserKinds();
    gData.MaterialMgr = &manager;
    // The counters are static and would otherwise carry over from the test before.
    TestUser_K::made = TestUser_K::released = TestUser_K::deleted = 0;
  }
  void TearDown() override {
    // The scope goes while gData.MaterialMgr is still set, so materials destroyed with it can
    // reach the manager.
    scope.reset();
    gData.MaterialMgr = nullptr;
    HostFixture::TearDown();
  }
  ClassManager_K& cm() { return scope->cm(); }
  // A bitmap resource of that name and transparency kind, kept by the test root.
  Bitmap_K* NewBitmap(const char* name, uint8_t transparency) {
    const BaseObject_KHdl h = cm().NewResource(Name_K("Bitmap_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    // The raw pointer handed back stays valid through a collection because the handle was put
    // among the roots first.
    Bitmap_K* b = Bitmap_KHdl(h).GetPtr();
    b->SetTransparency(transparency);
    return b;
  }
  Material_K* NewMaterial(const Name_K& name) {
    const BaseObject_KHdl h = cm().NewResource(Name_K("Material_K"), name);
    ObjectSystemScope::Roots().push_back(h);
    return Material_KHdl(h).GetPtr();
  }
  // Loads a record the way a big file's loader does, then completes it.
  void Load(Material_K& m, std::vector<uint8_t> rec) {
    // The spare byte gives even an empty record an allocated buffer, so data() is a real address
    // when the cut is 0. It must come before the pointers below are taken, since reserve may move
    // the bytes.
    rec.reserve(rec.size() + 1);
    // The limit is one past the record's last byte, which is how a short record can be noticed.
    cm().SetLoadLimit(rec.data() + rec.size());
    void* cursor = rec.data();
    m.Load(&cursor);
    consumed = static_cast<long>(static_cast<uint8_t*>(cursor) - rec.data());
    // The limit points into rec, which dies with this call, so it must not stay set.
    cm().SetLoadLimit(nullptr);
    m.EndLoad();
  }
  std::unique_ptr<ObjectSystemScope> scope;
  MaterialManager_K manager;
  long consumed = 0;
};

TEST_F(Material_KTest, ARecordIsReadFieldByFieldAndItsLinksResolveByName) {
  NewBitmap("CUTOUT", 1);
  MaterialRecord r;
  // Each field gets a value of its own, often in its last component, so that a field read from the
  // wrong place shows up in the getters below.
  r.color[0] = 0.25f, r.color[1] = 0.5f, r.color[2] = 0.75f;
  r.alpha = 1.0f;
  r.color2[2] = 0.125f;
  r.tMatrix[2][0] = 3.0f;  // the loaded matrix stands until UpdateTMatrix
  r.paramsA[3] = 4.0f;
  r.paramsB[0] = 50.0f;
  r.angle = 1.5f, r.offset[0] = 0.25f, r.scale[1] = 2.0f;
  r.wordA = 0x12345678, r.wordB = 0xCAFEBABE;
  r.renderFlags = 0x800000 | 0x100 | 0x40;  // a stale alpha-test bit is recomputed
  r.texFlags = 0x10 | 0x0F;                 // link bits are recomputed, the centre bit kept
  r.links[0] = "CUTOUT";
  r.links[2] = "MISSING";
  Material_K m;
  Load(m, MaterialRecordWriter::Write(r));
  EXPECT_EQ(consumed, static_cast<long>(Material_K::kLoadSize));
  EXPECT_FLOAT_EQ(m.GetDiffuse().z, 0.75f);
  EXPECT_FLOAT_EQ(m.GetEmissive().z, 0.125f);
  EXPECT_FLOAT_EQ(m.GetTMatrix(2, 0), 3.0f);
  EXPECT_FLOAT_EQ(m.GetParamsA().w, 4.0f);
  EXPECT_FLOAT_EQ(m.GetParams().x, 50.0f);
  EXPECT_FLOAT_EQ(m.GetTexAngle(), 1.5f);
  EXPECT_FLOAT_EQ(m.GetTexOffset().x, 0.25f);
  EXPECT_FLOAT_EQ(m.GetTexScale().y, 2.0f);
  EXPECT_EQ(m.GetWordA(), 0x12345678u);
  EXPECT_EQ(m.GetWordB(), 0xCAFEBABEu);
  // Bit i stands for link i: link 0 gives 0x1, and link 2 would give 0x4 but names no bitmap.
  EXPECT_EQ(m.GetTexFlags(), 0x10 | 0x1) << "only link 0 resolves";
  EXPECT_EQ(m.GetRenderFlags(), 0x800000u | 0x100 | 0x40) << "alpha-tested by its texture, not blended";
  EXPECT_TRUE(m.GetBitmap(2).IsNull());
}

TEST_F(Material_KTest, AShortRecordIsReportedAndTheMaterialKeepsItsDefaults) {
  MaterialRecord r;
  r.alpha = 0.5f;
  r.renderFlags = 0x1000;
  // The number is the length kept, so 0 is an empty record and the others stop partway through.
  for (int64_t cut : {0, 100, 144, 160}) {
    SCOPED_TRACE(cut);
    r.truncate = cut;
    Material_K m;
    Load(m, MaterialRecordWriter::Write(r));
    EXPECT_TRUE(scope->ConsoleSaid("shorter than"));
    // The record says 0.5 for alpha and 0x1000 for the flags, both unlike the defaults, so a
    // record applied in part would be seen here.
    EXPECT_FLOAT_EQ(m.GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(m.GetDiffuse().x, 0.5f);
    EXPECT_EQ(m.GetRenderFlags(), Material_K::DefaultRdrFlag);
    EXPECT_EQ(m.GetWordA(), 7u);
    EXPECT_FLOAT_EQ(m.GetTexAngle(), -1.0f);
  }
}

TEST_F(Material_KTest, ChangedBlendsOnAlphaOrBlendModeElseAsTheTextureSays) {
  Bitmap_K* opaque = NewBitmap("OPAQUE", 255);
  Bitmap_K* cutout = NewBitmap("CUT", 1);
  Bitmap_K* translucent = NewBitmap("GLASS", 2);
  // Alpha below 1 blends even at 0.999, and so does either of the flags 0x1000 and 0x2000.
  // Otherwise transparency 1 gives the alpha test, 2 gives blending and 255 neither. The case with
  // 0x60 and no texture shows that stale bits are cleared, and the last one that alpha 0.5 wins
  // over a cutout texture.
  struct Case {
    float alpha;
    uint32_t flags;
    Bitmap_K* texture;
    uint32_t expect;  // of 0x20 and 0x40
  } cases[] = {
      {0.999f, 0, opaque, 0x20},       {1.0f, 0x2000, opaque, 0x20},  {1.0f, 0x1000, nullptr, 0x20},
      {1.0f, 0, cutout, 0x40},         {1.0f, 0, translucent, 0x20},  {1.0f, 0, opaque, 0},
      {1.0f, 0x60, nullptr, 0},        {0.5f, 0, cutout, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alpha << " " << c.flags << " " << (c.texture ? c.texture->GetDebugRscName() : "-"));
    Material_K m;
    m.SetRenderFlags(c.flags);
    m.SetBitmap(c.texture ? Bitmap_KHdl(c.texture->GetHandle()) : Bitmap_KHdl(), 0);
    // Opacity comes last and no Changed() follows: the flag bits are expected to be up to date
    // once the setters have returned.
    m.SetOpacity(c.alpha);
    EXPECT_EQ(m.GetRenderFlags() & 0x60u, c.expect);
    EXPECT_EQ(m.GetTexFlags() & 0x0F, c.texture ? 1 : 0);
  }
}

TEST_F(Material_KTest, TheTextureMatrixTurnsAboutTheCentreOrTheOrigin) {
  struct Case {
    float angle, offsetU, offsetV;
    bool centred;
    float m00, m01, m10, m11, m20, m21;
  } cases[] = {
      {0.0f, 0, 0, true, 1, 0, 0, 1, 0, 0},
      {0.0f, 0, 0, false, 1, 0, 0, 1, -1, -1},
      {std::numbers::pi_v<float> / 2, 0.25f, 0, true, 0, -1, 1, 0, 0.25f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << (c.centred ? " centred" : ""));
    Material_K m;
    m.SetTexAngle(c.angle);
    m.SetTexOffset(Vec2f(c.offsetU, c.offsetV));
    m.SetTexScale(Vec2f(1, 1));
    m.SetTexFlags(c.centred ? Material_K::TF_CENTERED : 0);
    m.UpdateTMatrix();
    const float expect[3][2] = {{c.m00, c.m01}, {c.m10, c.m11}, {c.m20, c.m21}};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(m.GetTMatrix(r, k), expect[r][k], 1e-5f) << r << k;
    EXPECT_FLOAT_EQ(m.GetTMatrix(2, 2), 1.0f) << "the third column is kept";
  }
}

TEST_F(Material_KTest, AKindWithAUserGetsOneAndKeepsItUntilAnotherKind) {
  manager.AddUserKind(5, MakeUser5);
  manager.AddUserKind(7, MakeUser7);
  manager.AddUserKind(5, MakeUser7);  // a known kind keeps its factory
  Material_K m;
  m.SetCode(5);
  // SetCode stores the kind; the user is looked at after Changed, which brings it in line with
  // that kind.
  m.Changed();
  ASSERT_NE(m.GetUser(), nullptr);
  EXPECT_EQ(static_cast<TestUser_K*>(m.GetUser())->kind, 5);
  MaterialUser_K* first = m.GetUser();
  m.SetCode(0);
  m.Changed();
  EXPECT_EQ(m.GetUser(), first) << "kind 0 keeps the user";
  m.SetCode(5);
  m.Changed();
  EXPECT_EQ(TestUser_K::made, 1) << "the same kind again makes none";
  m.SetCode(7);
  m.Changed();
  ASSERT_NE(m.GetUser(), nullptr);
  EXPECT_EQ(static_cast<TestUser_K*>(m.GetUser())->kind, 7);
  // Moving from kind 5 to kind 7 both releases and deletes the old user, once each.
  EXPECT_EQ(TestUser_K::released, 1);
  EXPECT_EQ(TestUser_K::deleted, 1);
  m.SetCode(9);  // no user of that kind
  m.Changed();
  EXPECT_EQ(m.GetUser(), nullptr);
  // The kind is remembered even though no factory answers to it, and the user of kind 7 is gone.
  EXPECT_EQ(m.GetUserKind(), 9u);
  m.SetCode(7);
  m.Changed();
  m.Clean();
  EXPECT_EQ(m.GetUser(), nullptr);
  EXPECT_EQ(m.GetUserKind(), 0u);
  // Three were made: one of kind 5 and two of kind 7, the second after kind 9. They went at the
  // change to 7, at the change to 9 and in Clean.
  EXPECT_EQ(TestUser_K::deleted, TestUser_K::made);
}

TEST_F(Material_KTest, ACloneIsANewResourceNamedAfterTheSourceCarryingItsNameAndState) {
  Name_K thousand;
  // The source's resource name comes from the number 1000, and the clone's resource name is that
  // number in decimal with _CL behind it.
  cm().GetNameFromId(1000, thousand);
  Material_K* source = NewMaterial(thousand);
  ASSERT_NE(source, nullptr);
  // This name is separate from the resource name: the clone carries it over unchanged while its
  // resource name differs.
  source->SetName(Name_K("SHOWN"), false);
  Bitmap_K* glass = NewBitmap("GLASS", 2);
  source->SetDiffuse(Vec3f(0.1f, 0.2f, 0.3f));
  source->GetParams() = Vec4f(1, 2, 3, 4);
  source->SetWordA(0x55);
  source->SetTexAngle(std::numbers::pi_v<float> / 2);
  source->SetTexOffset(Vec2f(0.25f, 0));
  source->SetTexFlags(Material_K::TF_CENTERED);
  source->SetBitmap(glass->GetHandle(), 3);
  manager.AddUserKind(5, MakeUser5);
  source->SetCode(5);
  source->Changed();

  Material_KHdl out;
  source->Clone(out);
  Material_K* copy = out.GetPtr();
  ASSERT_NE(copy, nullptr);
  // Until now only the local handle refers to the clone; as a root it would survive a collection.
  ObjectSystemScope::Roots().push_back(out);
  EXPECT_NE(dynamic_cast<MaterialGC_K*>(copy), nullptr) << "made by class name";
  EXPECT_EQ(cm().GetRecName(out), Name_K("1000_CL"));
  EXPECT_EQ(copy->GetName(), Name_K("SHOWN"));
  EXPECT_FLOAT_EQ(copy->GetDiffuse().y, 0.2f);
  EXPECT_FLOAT_EQ(copy->GetParams().w, 4.0f);
  EXPECT_EQ(copy->GetWordA(), 0x55u);
  EXPECT_EQ(copy->GetBitmap(3), Bitmap_KHdl(glass->GetHandle()));
  EXPECT_EQ(copy->GetTexFlags(), Material_K::TF_CENTERED | 0x8);
  // A quarter turn about the centre puts 1 at (2, 1), as in the matrix test above, where an
  // unturned centred matrix has 0.
  EXPECT_NEAR(copy->GetTMatrix(2, 1), 1.0f, 1e-5f) << "the copy's matrix is rebuilt";
  // Two materials sharing one user would each release and delete it, so the clone must get another
  // from the factory.
  EXPECT_NE(copy->GetUser(), source->GetUser()) << "a user of its own";
}

TEST_F(Material_KTest, ACloneOfAClassThatCannotBeMadeStaysNull) {
  ObjectSystemScope bare;  // no class registered
  Material_K m;
  // The handle starts out non-null, so the test proves that a failed Clone clears it and does not
  // just leave it alone.
  Material_KHdl out = Material_KHdl(BaseObject_KHdl(1, 1));
  m.Clone(out);
  EXPECT_TRUE(out.IsNull());
}

TEST_F(Material_KTest, AKeptMaterialKeepsItsLinkedBitmapsThroughACollection) {
  // Neither bitmap goes among the roots. After the collection LINKED is reachable through slot 1
  // of the rooted material, LOOSE through nothing.
  const BaseObject_KHdl linked = cm().NewResource(Name_K("Bitmap_K"), Name_K("LINKED"));
  const BaseObject_KHdl loose = cm().NewResource(Name_K("Bitmap_K"), Name_K("LOOSE"));
  Material_K* m = NewMaterial(Name_K("MAT"));
  m->SetBitmap(linked, 1);
  cm().CheckHandles();
  EXPECT_NE(cm().GetPtr(linked), nullptr);
  EXPECT_EQ(cm().GetPtr(loose), nullptr);
}

}  // namespace

}  // namespace material_ktest
