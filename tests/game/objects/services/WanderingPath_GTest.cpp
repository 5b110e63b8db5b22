// The wandering network read from a hierarchy: which nodes are walkways,
// each end's settings and successors with their shares, lines before any
// section, a bad wait, and taking walkways out again.
#include "game/objects/services/WanderingPath_G.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Spline_K.h"
#include "tests/support/SceneScope.h"

namespace wanderingpath_gtest {

namespace {

// The tests link their nodes under one root, and ParseHierarchy reads or removes the walkways
// below it according to its second argument.
class WanderingPath : public testing::Test {
 protected:
  void SetUp() override {
    scene.cm().RegisterClass("Spline_K", "Object_K", Spline_K::NewObject);
    scene.cm().RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
    root = scene.NewNode("ROOT");
  }
  // A son of the root carrying a straight spline (or a plain object) and
  // the keyword text.
  Node_K* Add(const char* name, bool spline, const std::string& text) {
    Node_K* n = scene.NewNode(name);
    if (spline) {
      auto* s = dynamic_cast<Spline_K*>(Keep("Spline_K"));
      SplinePointArray_K p;
      p.Add(Vec3f(0, 0, 0));
      p.Add(Vec3f(5, 0, 0));
      s->BuildSpline(p);
      s->SetType(OBJ_TYPE_SPLINE);
      n->SetObject(s);
    } else {
      // A node with the keyword but no spline, to show that the text alone does not make a
      // walkway.
      n->SetObject(scene.NewObject((std::string(name) + "_OBJ").c_str()));
    }
    auto* ud = dynamic_cast<UserDefine_K*>(Keep("UserDefine_K"));
    ud->GetCmd().SetText(text.data(), static_cast<long>(text.size()));
    n->SetUserDefine(ud);
    Link(root, n);
    return n;
  }
  BaseObject_K* Keep(const char* cls) {
    const BaseObject_KHdl h = scene.cm().NewObject(cls);
    ObjectSystemScope::Roots().push_back(h);
    return scene.cm().GetPtr(h);
  }

  SceneScope scene;
  Node_K* root = nullptr;
  // Declared after the scene, so it is destroyed before the nodes its walkways refer to.
  WanderingPath_G paths;
};

TEST_F(WanderingPath, ItReadsEachEndsSettingsAndSharesOutTheSuccessors) {
  // END and START open sections, and the lines after each belong to that end until the next one.
  // The per-end arrays hold the start at index 0 and the end at 1, whichever section comes first
  // in the text.
  Node_K* a = Add("A", true,
                  "ANIM 9;WANDERING;END;ANIM 3;WAIT 1.5;SPLINE B 0.5;SPLINE C;SPLINE D;START;WAIT nan;SPLINE B");
  Add("PLAIN", true, "FOLLOW 3");
  Add("BOX", false, "WANDERING");
  Node_K* b = Add("B", true, "WANDERING");
  paths.ParseHierarchy(root->GetNodeHdl(), false);
  const WanderingSplines_G& list = paths.GetSplines();
  ASSERT_EQ(list.GetSize(), 2) << "only the splines that say WANDERING";
  // The two entries are told apart by their node, so the test does not rely on the order in which
  // the hierarchy is read.
  const WanderingSpline_G* first = list[0].spline.GetPtr() == a ? &list[0] : &list[1];
  const WanderingSpline_G* second = first == &list[0] ? &list[1] : &list[0];
  EXPECT_EQ(first->anims[0], -1) << "the line before any section changes nothing";
  EXPECT_EQ(first->anims[1], 3);
  EXPECT_EQ(first->waits[1], 1.5f);
  EXPECT_EQ(first->waits[0], 0.0f) << "a wait that is no number keeps its default";
  EXPECT_TRUE(scene.ConsoleSaid("WAIT nan is no number"));
  // C and D name no node in this hierarchy, yet each SPLINE line counts as a successor.
  ASSERT_EQ(first->endNext.GetSize(), 3);
  // B states its share of 0.5; C and D state none and split the remaining 0.5 evenly, 0.25 each.
  EXPECT_FLOAT_EQ(first->endNext[0].probability, 0.5f);
  EXPECT_FLOAT_EQ(first->endNext[1].probability, 0.25f);
  EXPECT_FLOAT_EQ(first->endNext[2].probability, 0.25f);
  ASSERT_EQ(first->startNext.GetSize(), 1);
  // A single successor without a stated share gets the whole.
  EXPECT_FLOAT_EQ(first->startNext[0].probability, 1.0f);
  EXPECT_EQ(second->spline.GetPtr(), b);
  EXPECT_EQ(second->anims[1], -1) << "a bare walkway: no animation, wait or successor";
  EXPECT_EQ(second->endNext.GetSize(), 0);

  // The same walk with true removes the walkways it finds instead of adding them.
  paths.ParseHierarchy(root->GetNodeHdl(), true);
  EXPECT_EQ(paths.GetSplines().GetSize(), 0) << "taken out again";
}

}  // namespace

}  // namespace wanderingpath_gtest
