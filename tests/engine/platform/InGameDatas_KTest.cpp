// The interface items read from their description text, and the in-game
// object window: its pixel rectangle and projection values, and the turner
// of its root.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Txt_K.h"
#include "engine/platform/InGameDatas_K.h"
#include "engine/platform/InGameObjects_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/BigFileWriter.h"

namespace ingamedatas_ktest {

namespace {

// Registers the classes the tests create by name, since NewObject and NewResource are given class
// names here. The scope and the text bytes live as long as the test.
class InGameDatasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope.cm().RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject);
    scope.cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    scope.cm().RegisterClass("InGameDatas_K", "ManipulatorDraw_K", InGameDatas_K::NewObject);
    scope.cm().RegisterClass("InGameObjects_K", "Manipulator_K", InGameObjects_K::NewObject);
    scope.cm().RegisterClass("InGameObjectsManipulator_K", "Manipulator_K", InGameObjectsManipulator_K::NewObject);
  }
  // A text resource named path holding text.
  void AddText(const char* path, const std::string& text) {
    auto* t = dynamic_cast<Txt_K*>(scope.cm().GetPtr(scope.cm().NewResource(Name_K("Txt_K"), Name_K(path))));
    ASSERT_NE(t, nullptr);
    // Kept in a member so the buffer outlives this call; the next AddText replaces it.
    bytes = BigFileWriter::TextData(text);
    void* cursor = bytes.data();
    t->Load(&cursor);
  }
  InGameDatas_K* Load(const std::string& text) {
    // The resource is named with > between the parts while LoadDataDesc below is given
    // backslashes; the load succeeds just because the two forms lead to the same resource.
    AddText("DB:>HUD>T.ITM", text);
    auto* d = dynamic_cast<InGameDatas_K*>(scope.cm().GetPtr(scope.cm().NewObject("InGameDatas_K")));
    EXPECT_NE(d, nullptr);
    // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used in one that returns a
    // value, so the null case needs its own guard.
    if (d) {
      EXPECT_TRUE(d->LoadDataDesc("DB:\\HUD\\T.ITM"));
    }
    return d;
  }
  SceneScope scope;
  std::vector<uint8_t> bytes;
};

TEST_F(InGameDatasTest, TheItemGrammarFillsEachField) {
  // The first item mixes known words with strays: junk before ITEM and BOGUS at the end must not
  // stop the parse, and braces work with or without spaces around them.
  InGameDatas_K* d = Load(
      "junk ITEM first { NAME{PRESS ITEM_CROSS TO JUMP } ALIGN HCENTER ALIGN VCENTER KEYWORD{JUMP} "
      "PARAM { A B C D E } HIDE TRUE GREY FALSE START_COLOR 255 0 51 CENTER 300 7 SCALE 0.5 FONT{NONE} BOGUS }\n"
      "ITEM { GREY TRUE }");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetNbItems(), 2);
  const ItemData& a = d->GetItem(0);
  // ITEM_CROSS inside a name becomes the single byte 0x80, and the space before the closing brace
  // is not kept.
  EXPECT_STREQ(a.text, "PRESS \x80 TO JUMP");
  EXPECT_EQ(a.flags, 0x3C | ItemData::kHidden | ItemData::kCentred);
  EXPECT_EQ(a.keyword, Name_K("JUMP"));
  EXPECT_EQ(a.nbParams, 4);  // at most four kept
  EXPECT_EQ(a.params[3], Name_K("D"));
  EXPECT_FLOAT_EQ(a.startColor[0], 1.0f);
  // Colours are given as 0 to 255 and stored as fractions: 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(a.startColor[2], 0.2f);
  // The text sets no end colour, so 0.5 is the value an item starts with.
  EXPECT_FLOAT_EQ(a.endColor[0], 0.5f);
  // 300 does not fit a byte and wraps to 300 - 256 = 44.
  EXPECT_EQ(a.centerX, static_cast<uint8_t>(300));  // kept as a byte
  EXPECT_EQ(a.centerY, 7);
  EXPECT_FLOAT_EQ(a.scale, 0.5f);
  EXPECT_EQ(a.font, 255);  // no such font

  const ItemData& b = d->GetItem(1);  // neither NAME nor KEYWORD
  EXPECT_STREQ(b.text, "NO_DATAS");
  EXPECT_EQ(b.keyword, Name_K("NO_DATAS"));
  EXPECT_EQ(b.flags, ItemData::kGrey);
  EXPECT_EQ(d->GetViewportIndex(), 6);
}

TEST_F(InGameDatasTest, ALongNameIsCutAt127CharactersAndAMissingFileLoadsNothing) {
  std::string words;
  // 40 words of 5 characters make 200, well past the limit.
  for (int i = 0; i < 40; ++i) words += "WORD ";
  InGameDatas_K* d = Load("ITEM { NAME { " + words + "} }");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetNbItems(), 1);
  EXPECT_EQ(std::strlen(d->GetItem(0).text), 127u);
  // A file cut inside an item keeps what it read.
  EXPECT_TRUE(d->LoadDataDesc("DB:\\HUD\\T.ITM"));
  EXPECT_FALSE(d->LoadDataDesc("DB:\\HUD\\NONE.ITM"));
  // Loading adds to the items already held: the second load of the same file makes 2, and the
  // failed one leaves that count alone. The cut file's item therefore comes next, at index 2.
  EXPECT_EQ(d->GetNbItems(), 2);
  AddText("DB:>HUD>CUT.ITM", "ITEM { NAME { OPEN");
  EXPECT_TRUE(d->LoadDataDesc("DB:\\HUD\\CUT.ITM"));
  EXPECT_STREQ(d->GetItem(2).text, "OPEN");
}

TEST_F(InGameDatasTest, TheObjectWindowInPixelsAndItsProjectionValues) {
  auto* o = dynamic_cast<InGameObjects_K*>(scope.cm().GetPtr(scope.cm().NewObject("InGameObjects_K")));
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->GetCamera().GetPtr(), nullptr);  // made with the set
  EXPECT_FLOAT_EQ(o->GetCamera().GetPtr()->GetFarClip(), 20.0f);
  EXPECT_EQ(o->GetCameraNode().GetPtr()->GetName(), Name_K("InGameCameraNode"));
  Viewport_K vp;
  vp.SetPosAndSize(0, 0, 640, 480);
  long x, y, w, h;
  float a, b, c, d;
  ASSERT_TRUE(o->GetInGameVpDrawParams(&vp, x, y, w, h, a, b, c, d));  // the made area
  // On a 640 by 480 viewport these pixels are a tenth of each side for the corner and three tenths
  // for the size.
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 48);
  EXPECT_EQ(w, 192);
  EXPECT_EQ(h, 144);
  // Tangent of half the field of view, from which the four expected projection values are worked
  // out.
  const float t = std::tan(o->GetCamera().GetPtr()->GetFov() / 2.0f);
  EXPECT_NEAR(b, t * 0.75f, 1e-5f);  // wider than high
  EXPECT_NEAR(a, (4.0f / 3.0f) * t, 1e-5f);
  // Half the window's width over t, that is 96 / t; c is the same for the height, 72 / t, hence
  // the factor 0.75.
  EXPECT_NEAR(d, 192.0f / (2.0f * t), 1e-2f);
  EXPECT_NEAR(c, d * 0.75f, 1e-2f);
  // The window is now 0.1 x 640 = 64 wide and 0.5 x 480 = 240 high, so b takes the full tangent
  // instead of the reduced one.
  o->SetPosAndSize(0.5f, 0.2f, 0.1f, 0.5f);  // higher than wide
  ASSERT_TRUE(o->GetInGameVpDrawParams(&vp, x, y, w, h, a, b, c, d));
  EXPECT_NEAR(b, t, 1e-5f);
  EXPECT_NEAR(a, 2.0f * t * (64.0f / 240.0f) * 0.75f, 1e-5f);
  // The first two rectangles start inside but end at 1.05 of the width or height, and the next two
  // start below zero. NAN compares false with everything, so it is refused only if the range test
  // asks for values inside rather than values outside.
  const float out[][4] = {{0.75f, 0.1f, 0.3f, 0.3f}, {0.1f, 0.8f, 0.1f, 0.25f}, {-0.01f, 0.1f, 0.3f, 0.3f},
                          {0.1f, -0.01f, 0.3f, 0.3f}, {NAN, 0.1f, 0.3f, 0.3f}};
  for (const auto& r : out) {
    o->SetPosAndSize(r[0], r[1], r[2], r[3]);
    EXPECT_FALSE(o->GetInGameVpDrawParams(&vp, x, y, w, h, a, b, c, d)) << r[0] << " " << r[1];
  }
}

TEST_F(InGameDatasTest, EachTurnerTurnsItsOwnRootOnceEverySixSeconds) {
  auto* o = dynamic_cast<InGameObjects_K*>(scope.cm().GetPtr(scope.cm().NewObject("InGameObjects_K")));
  ASSERT_NE(o, nullptr);
  Node_K* root = scope.NewNode("ROOT");
  root->SetTranslation(Vec3f(1, 2, 3));
  Link(root, scope.NewNode("SON"));
  Node_KHdl rh = root->GetNodeHdl();
  o->SetRoot(rh);
  EXPECT_EQ(root->GetTranslation().x, 0.0f);  // the root's transform is reset
  o->GetAllNodes();
  // The root counts as well as its son.
  EXPECT_EQ(o->GetNbObjects(), 2);
  InGameObjectsManipulator_K* turners[2];
  for (auto*& m : turners) {
    m = dynamic_cast<InGameObjectsManipulator_K*>(
        scope.cm().GetPtr(scope.cm().NewObject("InGameObjectsManipulator_K")));
    ASSERT_NE(m, nullptr);
    // Both turners share one target, so the different angles checked below show that each keeps
    // its own.
    BaseObject_KHdl target = o->GetHandle();
    m->SetTarget(target);
  }
  turners[1]->Update(1.5f);
  for (int i = 0; i < 3; ++i) turners[0]->Update(1.5f);  // three quarters of a turn
  // The root holds the angle before the last step: a half turn.
  EXPECT_NEAR(std::fabs(root->GetRotation().y), 1.0f, 1e-4f);
  EXPECT_NEAR(turners[0]->GetAngle(), 3.0f * 3.14159265f / 2.0f, 1e-4f);
  EXPECT_NEAR(turners[1]->GetAngle(), 3.14159265f / 2.0f, 1e-4f);
  for (int i = 0; i < 2; ++i) turners[0]->Update(1.5f);
  // Five steps of a quarter turn make 450 degrees, less 360 gives 90.
  EXPECT_NEAR(turners[0]->GetAngle(), 3.14159265f / 2.0f, 1e-4f);  // past a turn, brought back
}

}  // namespace

}  // namespace ingamedatas_ktest
