// The rope service's least form: which nodes of a hierarchy it keeps as
// ropes and with which settings, the points it gives along a rope (the
// margin, a loop, the node's transform), and which rope it finds nearest a
// point or a set of points.
#include "game/objects/services/Ropes_G.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Spline_K.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/SceneScope.h"

namespace ropes_gtest {

namespace {

// Each test builds its nodes with Add, then calls ParseHierarchy on the root, and only then looks
// ropes up: RopeOf finds nothing before the parse.
class RopeService : public testing::Test {
 protected:
  void SetUp() override {
    // Add makes its splines and keyword texts by class name, so both classes must be known to the
    // manager before the first call.
    scene.cm().RegisterClass("Spline_K", "Object_K", Spline_K::NewObject);
    scene.cm().RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
    root = scene.NewNode("ROOT");
  }
  // A son of the root carrying a spline through the points (none: a plain
  // object) and the keyword text (none when empty), at the translation.
  Node_K* Add(const char* name, std::initializer_list<Vec3f> points, const std::string& text,
              const Vec3f& at = Vec3f(0, 0, 0)) {
    Node_K* n = scene.NewNode(name);
    if (points.size() > 0) {
      auto* spline = dynamic_cast<Spline_K*>(Keep("Spline_K"));
      SplinePointArray_K p;
      for (const Vec3f& v : points) p.Add(v);
      spline->BuildSpline(p);
      spline->SetType(OBJ_TYPE_SPLINE);
      n->SetObject(spline);
    } else {
      n->SetObject(scene.NewObject((std::string(name) + "_OBJ").c_str()));
    }
    if (!text.empty()) {
      auto* ud = dynamic_cast<UserDefine_K*>(Keep("UserDefine_K"));
      ud->GetCmd().SetText(text.data(), static_cast<long>(text.size()));
      n->SetUserDefine(ud);
    }
    Link(root, n);
    n->SetFromWorldTrans(at);
    n->Update();
    return n;
  }
  // Makes an object by class name and puts its handle in the scope's root list before handing out
  // the bare pointer, which the callers cast to the class they asked for.
  BaseObject_K* Keep(const char* cls) {
    const BaseObject_KHdl h = scene.cm().NewObject(cls);
    ObjectSystemScope::Roots().push_back(h);
    return scene.cm().GetPtr(h);
  }
  // Looks a rope up by its node, since its index follows the hierarchy's order and not the order
  // of the Add calls. Null means the service did not keep that node as a rope.
  ObjRopes_G* RopeOf(const Node_K* n) const {
    for (long i = 0; i < ropes.GetRopeCount(); ++i)
      if (ropes.GetRope(i)->node.GetPtr() == n) return ropes.GetRope(i);
    return nullptr;
  }

  SceneScope scene;
  Node_K* root = nullptr;
  // Declared after the scene, so it is destroyed before the scene whose nodes its ropes refer to.
  Ropes_G ropes;
};

TEST_F(RopeService, ItKeepsTheSplinesWhoseLinesNameARopeWithTheirSettings) {
  // The keywords are read without regard to case. RADIUS is given in hundredths: 5 becomes 0.05.
  Node_K* rope = Add("ROPE", {{0, 2, 0}, {10, 2, 0}}, "EQUILIBRE;RADIUS 5;blockatend;NOCOLLIDE");
  // The value nan is refused, so this rope keeps the default radius of 0.025, and CANFALL NO turns
  // off what the first rope has by default.
  Node_K* beam = Add("BEAM", {{0, 4, 5}, {8, 4, 5}}, "equilibre;CANFALL NO;DONTUSEMARGIN;BLOCKATSTART;RADIUS nan");
  Add("PATH", {{0, 0, 0}, {5, 0, 0}}, "FOLLOW 3");
  Add("BOX", {}, "EQUILIBRE");
  // Both points are the same, so the length is 0 and the spline is dropped with a console line
  // although it names a rope kind.
  Add("DOT", {{1, 1, 1}, {1, 1, 1}}, "EQUILIBRE");
  ropes.ParseHierarchy(root->GetNodeHdl());
  ASSERT_EQ(ropes.GetRopeCount(), 2) << "the path names no kind, the box is no spline, the dot has no length";
  EXPECT_TRUE(scene.ConsoleSaid("has no length"));
  EXPECT_TRUE(scene.ConsoleSaid("RADIUS nan is no number"));
  const ObjRopes_G* r = RopeOf(rope);
  const ObjRopes_G* b = RopeOf(beam);
  // Both look-ups must succeed before the table below goes through the pointers.
  ASSERT_TRUE(r && b);
  struct Row {
    const char* what;
    float radius, length;
    int canFall, blockAtStart, blockAtEnd, noCollide, useMargin;
  } want[2] = {{"rope", 0.05f, 10.0f, 1, 0, 1, 1, 1}, {"beam", 0.025f, 8.0f, 0, 1, 0, 0, 0}};
  // In the same order as want, so that one index pairs each rope with its expected row.
  const ObjRopes_G* got[2] = {r, b};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(got[i]->type, EQUILIBRE) << want[i].what;
    EXPECT_FLOAT_EQ(got[i]->radius, want[i].radius) << want[i].what;
    EXPECT_NEAR(got[i]->length, want[i].length, 1e-4f) << want[i].what;
    EXPECT_EQ(got[i]->canFall, want[i].canFall) << want[i].what;
    EXPECT_EQ(got[i]->blockAtStart, want[i].blockAtStart) << want[i].what;
    EXPECT_EQ(got[i]->blockAtEnd, want[i].blockAtEnd) << want[i].what;
    EXPECT_EQ(got[i]->noCollide, want[i].noCollide) << want[i].what;
    EXPECT_EQ(got[i]->useMargin, want[i].useMargin) << want[i].what;
    EXPECT_EQ(got[i]->closed, 0) << want[i].what;
    EXPECT_EQ(got[i]->GetVertices().GetSize(), 2) << want[i].what << ": a straight rope is one interval";
  }
  // Read again (the game shown once more): nothing is added.
  ropes.ParseHierarchy(root->GetNodeHdl());
  EXPECT_EQ(ropes.GetRopeCount(), 2);
  ropes.Minimize();
  EXPECT_EQ(ropes.GetRopeCount(), 0);
}

// The margin is split between the two ends. On this rope, which runs from x 1 to 11 in the world,
// a margin of 2 takes 1 from each end: t 0 gives 2, t 1 gives 10 and the middle stays at 6.
// Without a margin, t 0.25 gives 1 + 2.5 = 3.5. A margin of 30 is more than the whole length, and
// the point settles in the middle, at 6. A t outside 0 to 1 is refused.
TEST_F(RopeService, APointAlongARopeKeepsHalfTheMarginFromItsEndsButNotOnALoop) {
  Node_K* moved = Add("ROPE", {{0, 0, 0}, {10, 0, 0}}, "EQUILIBRE", Vec3f(1, 2, 3));
  // The last point repeats the first, and that is what makes the rope closed.
  Node_K* square = Add("LOOP", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}}, "EQUILIBRE");
  ropes.ParseHierarchy(root->GetNodeHdl());
  ObjRopes_G* rope = RopeOf(moved);
  ObjRopes_G* loop = RopeOf(square);
  ASSERT_TRUE(rope && loop);
  struct Case {
    float t, margin, x;  // x along the rope, in the world
    bool found;
  } cases[] = {
      {0.0f, 0.0f, 1.0f, true},   {1.0f, 0.0f, 11.0f, true},  {0.25f, 0.0f, 3.5f, true},
      {0.0f, 2.0f, 2.0f, true},   {1.0f, 2.0f, 10.0f, true},  {0.5f, 2.0f, 6.0f, true},
      {0.0f, 30.0f, 6.0f, true},  {-0.001f, 0.0f, 0, false},  {1.001f, 0.0f, 0, false},
  };
  for (const Case& c : cases) {
    ColRopeInfo_G at;
    ASSERT_EQ(rope->GetRopePos(c.t, at, c.margin), c.found) << c.t << " " << c.margin;
    // After a refusal there is no point to compare.
    if (!c.found) continue;
    ExpectVecNear(at.point, Vec3f(c.x, 2, 3), "the world point");
    ExpectVecNear(at.tangent, Vec3f(1, 0, 0), "the tangent");
  }
  // The same field the DONTUSEMARGIN keyword clears. With it at 0 the margin of 2 is ignored, and
  // t 0 gives the very end, x 1, instead of 2.
  rope->useMargin = 0;
  ColRopeInfo_G at;
  ASSERT_TRUE(rope->GetRopePos(0.0f, at, 2.0f));
  EXPECT_NEAR(at.point.x, 1.0f, 1e-5f) << "DONTUSEMARGIN";
  // The loop's ends meet: its margin is not used.
  EXPECT_EQ(loop->closed, 1);
  ColRopeInfo_G start, end;
  // Were the margin used, the start would lie 1 along the first side, at (1, 0, 0), and the end 1
  // short of the corner, at (0, 0, 1).
  ASSERT_TRUE(loop->GetRopePos(0.0f, start, 2.0f));
  ASSERT_TRUE(loop->GetRopePos(1.0f, end, 2.0f));
  ExpectVecNear(start.point, Vec3f(0, 0, 0), "the loop's start");
  ExpectVecNear(end.point, Vec3f(0, 0, 0), "the loop's end");
}

TEST_F(RopeService, TheNearestRopeAheadIsFoundBeforeOneBehindAndAHiddenRopeNever) {
  // Linked in front: SOUTH comes first in the hierarchy.
  Node_K* north = Add("NORTH", {{0, 0, 0.8f}, {10, 0, 0.8f}}, "EQUILIBRE");
  Node_K* south = Add("SOUTH", {{0, 0, -1}, {10, 0, -1}}, "EQUILIBRE");
  ropes.ParseHierarchy(root->GetNodeHdl());
  ObjRopes_G* n = RopeOf(north);
  ObjRopes_G* s = RopeOf(south);
  ASSERT_TRUE(n && s);
  // From here NORTH is 0.8 away and SOUTH 1, so both are within the reach of 2 and the direction
  // or the last argument decides between them.
  const Vec3f pos(5, 0, 0);
  Vec3f found;
  EXPECT_EQ(ropes.GetNearestRopeFromPos(pos, nullptr, 2.0f, EQUILIBRE, &found, true), n) << "the nearest";
  ExpectVecNear(found, Vec3f(5, 0, 0.8f), "its point");
  Vec3f toSouth(0, 0, -1);
  EXPECT_EQ(ropes.GetNearestRopeFromPos(pos, &toSouth, 2.0f, EQUILIBRE, &found, true), s) << "ahead first";
  ExpectVecNear(found, Vec3f(5, 0, -1), "its point");
  // With false as the last argument the search takes the first rope within reach in hierarchy
  // order, here SOUTH, though NORTH is nearer.
  EXPECT_EQ(ropes.GetNearestRopeFromPos(pos, nullptr, 2.0f, EQUILIBRE, &found, false), s) << "the first in order";
  // The reach of 0.5 is shorter than the 0.8 to the nearer rope.
  EXPECT_EQ(ropes.GetNearestRopeFromPos(pos, nullptr, 0.5f, EQUILIBRE, &found, true), nullptr) << "out of reach";
  // The end of NORTH is only 0.5 away, well within reach, but the point lies past it at x 10.5,
  // and an open rope is not found from there.
  EXPECT_EQ(ropes.GetNearestRopeFromPos(Vec3f(10.5f, 0, 0.8f), nullptr, 2.0f, EQUILIBRE, &found, true), nullptr)
      << "beyond the end of a straight rope";
  // Of a set of points, the one nearest the rope gives the point.
  Vec3f toNorth(0, 0, 1);
  // Their distances to NORTH are 1, 0.3 and 0.4, so only the second is within the reach of 0.38.
  Vec3f points[3] = {Vec3f(2, 1, 0.8f), Vec3f(2, 0.3f, 0.8f), Vec3f(2, -0.4f, 0.8f)};
  EXPECT_EQ(ropes.GetNearestRopeFromArrayPos(3, points, &toNorth, 0.38f, EQUILIBRE, &found, true), n);
  ExpectVecNear(found, Vec3f(2, 0, 0.8f), "nearest the second point");
  // The distances are now 1 and 0.5, both over 0.38, so no point of the set reaches the rope.
  Vec3f far[2] = {Vec3f(2, 1, 0.8f), Vec3f(2, 0.5f, 0.8f)};
  EXPECT_EQ(ropes.GetNearestRopeFromArrayPos(2, far, &toNorth, 0.38f, EQUILIBRE, &found, true), nullptr);
  // A rope whose node is hidden is found no more.
  north->Hide(false);
  // The hierarchy is not read again after the hiding, so the search itself looks at the node's
  // state. SOUTH, at a distance of 1, is what remains within reach.
  EXPECT_EQ(ropes.GetNearestRopeFromPos(pos, nullptr, 2.0f, EQUILIBRE, &found, true), s);
}

}  // namespace

}  // namespace ropes_gtest
