// The supports' stand-ins read from their nodes: a bumper pad's kind, throw
// values (a bad number reported and kept at 0) and child targets; poles
// among the rope service's ropes; and the jump points found near a set of
// points.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Spline_K.h"
#include "game/objects/agents/IT_Bumper.h"
#include "game/objects/services/ObjPointJump_G.h"
#include "game/objects/services/PointJump_G.h"
#include "game/objects/services/Ropes_G.h"
#include "tests/support/SceneScope.h"

namespace supportobjects_gtest {

namespace {

// Builds small node trees for the support classes to read. Both classes are registered before a
// test runs because the helpers and the rope test create their objects by class name.
class SupportObjects : public testing::Test {
 protected:
  void SetUp() override {
    scene.cm().RegisterClass("Spline_K", "Object_K", Spline_K::NewObject);
    scene.cm().RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
    root = scene.NewNode("ROOT");
  }
  // Makes a keyword record from text, where a semicolon separates the lines as in the bumper
  // cases. The handle goes into the shared roots and the caller gets a bare pointer.
  UserDefine_K* Text(const std::string& text) {
    const BaseObject_KHdl h = scene.cm().NewObject("UserDefine_K");
    ObjectSystemScope::Roots().push_back(h);
    auto* ud = dynamic_cast<UserDefine_K*>(scene.cm().GetPtr(h));
    ud->GetCmd().SetText(text.data(), static_cast<long>(text.size()));
    return ud;
  }
  // Takes a world position, so the node is linked under its parent before it is placed:
  // DESTINATION, a son of PAD at (1, 0, 1), still ends up at (9, 2, 1) in the world. Empty text
  // leaves the node without a keyword record.
  Node_K* Add(Node_K* parent, const char* name, const std::string& text, const Vec3f& at) {
    Node_K* n = scene.NewNode(name);
    n->SetObject(scene.NewObject((std::string(name) + "_OBJ").c_str()));
    if (!text.empty()) n->SetUserDefine(Text(text));
    Link(parent, n);
    n->SetFromWorldTrans(at);
    n->Update();
    return n;
  }

  SceneScope scene;
  Node_K* root = nullptr;
};

// The rows show that keywords match in lower case too, that throw values are read even when no
// line names a kind, and that values not given stay 0.
TEST_F(SupportObjects, ABumperTakesItsKindAndThrowValuesFromItsLines) {
  struct Case {
    const char* text;
    CreatureBumper_G::Kind kind;
    float heightEjection, coefEjection, heightCancel, coefCancel;
  } cases[] = {
      {"BUMPER_IMMEDIAT", CreatureBumper_G::IMMEDIAT, 0, 0, 0, 0},
      {"bumper_immediat_nolink", CreatureBumper_G::IMMEDIAT_NOLINK, 0, 0, 0, 0},
      {"BUMPER_COMPRESSION", CreatureBumper_G::COMPRESSION, 0, 0, 0, 0},
      {"BUMPER_CATAPULTE;HEIGHT_EJECTION 3.5;COEF_SPEED_EJECTION 2;HEIGHT_CANCEL 1;COEF_SPEED_CANCEL 0.5",
       CreatureBumper_G::CATAPULTE, 3.5f, 2, 1, 0.5f},
      {"HEIGHT_EJECTION 2", CreatureBumper_G::NONE, 2, 0, 0, 0},
      {"BUMPER_CATAPULTE;HEIGHT_EJECTION nan;COEF_SPEED_EJECTION x", CreatureBumper_G::CATAPULTE, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new pad for each row, so no value from the row before can hide one that was not read.
    IT_Bumper pad;
    pad.ReadSettings(Text(c.text), "PAD");
    EXPECT_EQ(pad.kind, c.kind) << c.text;
    EXPECT_FLOAT_EQ(pad.heightEjection, c.heightEjection) << c.text;
    EXPECT_FLOAT_EQ(pad.coefSpeedEjection, c.coefEjection) << c.text;
    EXPECT_FLOAT_EQ(pad.heightCancel, c.heightCancel) << c.text;
    EXPECT_FLOAT_EQ(pad.coefSpeedCancel, c.coefCancel) << c.text;
  }
  // Both messages stem from the last row. "nan" has to be refused by name, since common float
  // parsers accept it as a number.
  EXPECT_TRUE(scene.ConsoleSaid("HEIGHT_EJECTION nan is no number"));
  EXPECT_TRUE(scene.ConsoleSaid("COEF_SPEED_EJECTION x is no number"));
  IT_Bumper none;
  none.ReadSettings(nullptr, "PAD");
  EXPECT_EQ(none.kind, CreatureBumper_G::NONE) << "a node without lines is walked over";
}

TEST_F(SupportObjects, ABumperAimsAtItsChildNodesAndWithoutAnimationsThrowsAsSoonAsItEjects) {
  Node_K* padNode = Add(root, "PAD", "BUMPER_CATAPULTE", Vec3f(1, 0, 1));
  Add(padNode, "DESTINATION", "", Vec3f(9, 2, 1));
  IT_Bumper pad;
  Node_KHdl h = padNode->GetNodeHdl();
  pad.UseNode(h);
  EXPECT_EQ(pad.kind, CreatureBumper_G::CATAPULTE);
  Vec3f at;
  ASSERT_TRUE(pad.GetDestinationPos(at));
  EXPECT_EQ(at, Vec3f(9, 2, 1));
  EXPECT_FALSE(pad.GetCancelPos(at)) << "no CANCEL child";
  EXPECT_EQ(pad.GetCompressionDuration(), 0.0f);
  Quat rot;
  // With no animation to link to there are no link infos, and the compression lasts 0.
  EXPECT_FALSE(pad.GetLinkInfos(at, rot));
  pad.StartCompression();
  EXPECT_FALSE(pad.IsPlayerEjected());
  // No time passes between this call and the check, so the ejection itself must count as the
  // throw; the compression before it did not.
  pad.StartEjection();
  EXPECT_TRUE(pad.IsPlayerEjected());
}

// The bar runs from x = 0 to x = 2 at height 3, so the query point (1, 3.1, 0) lies 0.1 from it,
// within the 0.2 allowed. Asking for EQUILIBRE at the same point finds nothing, which shows that
// the type filters and not the distance.
TEST_F(SupportObjects, PolesAreRopesOfTheirOwnKindAndJumpPointsAreFoundNearAnyPoint) {
  Node_K* bar = scene.NewNode("BAR");
  auto* spline = dynamic_cast<Spline_K*>(scene.cm().GetPtr(scene.cm().NewObject("Spline_K")));
  ObjectSystemScope::Roots().push_back(spline->GetHandle());
  SplinePointArray_K p;
  p.Add(Vec3f(0, 3, 0));
  p.Add(Vec3f(2, 3, 0));
  spline->BuildSpline(p);
  spline->SetType(OBJ_TYPE_SPLINE);
  bar->SetObject(spline);
  bar->SetUserDefine(Text("POLE"));
  Link(root, bar);
  bar->Update();
  Add(root, "PERCH1", "POINTJUMP", Vec3f(5, 1, 0));
  Add(root, "PERCH2", "POINTJUMP", Vec3f(8, 1, 0));
  // Stands among the perches but has no POINTJUMP line, so the count of 2 below also proves that
  // it was passed over.
  Add(root, "PLAIN", "FOLLOW 3", Vec3f(5.1f, 1, 0));

  Ropes_G ropes;
  ropes.ParseHierarchy(root->GetNodeHdl());
  ASSERT_EQ(ropes.GetRopeCount(), 1);
  EXPECT_EQ(ropes.GetRope(0)->type, POLE);
  EXPECT_NE(ropes.GetNearestRopeFromPos(Vec3f(1, 3.1f, 0), nullptr, 0.2f, POLE, nullptr, false), nullptr);
  EXPECT_EQ(ropes.GetNearestRopeFromPos(Vec3f(1, 3.1f, 0), nullptr, 0.2f, EQUILIBRE, nullptr, false), nullptr);

  PointJump_G points;
  points.ParseHierarchy(root->GetNodeHdl());
  // Parsing the same tree again must not list the perches twice.
  points.ParseHierarchy(root->GetNodeHdl());
  ASSERT_EQ(points.GetCount(), 2) << "read once";
  // Only the second point is in range of a perch: it is about 0.14 from PERCH2, under the limit of
  // 0.23. The third is 0.3 from PERCH1, and the first is 5 away.
  Vec3f path[3] = {Vec3f(0, 1, 0), Vec3f(7.9f, 1.1f, 0), Vec3f(5.3f, 1, 0)};
  Vec3f at;
  ObjPointJump_G* found = points.GetNearestFromArrayPos(3, path, 0.23f, &at);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(at, Vec3f(8, 1, 0)) << "the nearest to any point";
  // With a count of 1 only the first point is searched from, and the output position may be null.
  EXPECT_EQ(points.GetNearestFromArrayPos(1, path, 0.23f, nullptr), nullptr);
  points.Minimize();
  EXPECT_EQ(points.GetCount(), 0);
}

}  // namespace

}  // namespace supportobjects_gtest
