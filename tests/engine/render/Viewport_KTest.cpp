/*
 * Checks how a viewport lays itself out, derives its projection and frustum from the camera, keeps
 * its draw manipulators and runs a draw. The drawing tests use a small scene whose renderer
 * records its passes, while logging manipulators note the order of their calls and the draw record
 * they receive. The frustum test computes the same planes, corners and bounds with GLM in double
 * precision and compares them with the engine's. Changes to the camera are applied with
 * UpdateObject before UpdateFrustrum, since the viewport takes its values from the camera.
 */
#include "engine/render/Viewport_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "tests/support/DrawScene.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/ProgramFixture.h"

#include <glm/gtc/matrix_access.hpp>

namespace viewport_ktest {

namespace {

// A draw manipulator that logs its draws under its tag and may act in them.
struct LogDraw_K : ManipulatorDraw_K {
  void Update(float) override {}
  void Draw(const DrawInfo_K& info) override {
    log->push_back(tag);
    seen = info;
    // The action comes last, since it may unregister this manipulator in the middle of the pass.
    if (action) action();
  }
  std::string tag;
  std::vector<std::string>* log = nullptr;
  std::function<void()> action;
  DrawInfo_K seen;
};

// A scene manipulator of the world that logs both its calls.
struct LogSceneDraw_K : ManipulatorSceneDraw_K {
  void BeforeDraw(const DrawInfo_K&) override { log->push_back("before"); }
  void Draw(const DrawInfo_K&) override { log->push_back("scene"); }
  std::vector<std::string>* log = nullptr;
};

class Viewport_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExceptionLog_K::Clear();
    s.Look({0, 2, 0}, {0, 2, 50});
  }
  Viewport_K& vp(long i = 0) { return s.renderer->viewports[i]; }
  // A draw manipulator of the group, in the handle table.
  LogDraw_K* Manip(const char* tag, int group) {
    auto* m = static_cast<LogDraw_K*>(NewObjectOf<LogDraw_K>());
    // The handle has to exist before it can be entered as a root. The root entry keeps the
    // manipulator alive through CheckHandles, which being registered in a test's own viewport does
    // not.
    s.scene.cm().CreateNewHandle(m, Name_K(tag), -1, 0);
    ObjectSystemScope::Roots().push_back(m->GetHandle());
    m->SetGroup(static_cast<ActivableGroup_K>(group));
    m->tag = tag;
    m->log = &log;
    return m;
  }
  std::vector<std::string> Tags(const Viewport_K& v) const {
    std::vector<std::string> out;
    for (long i = 0; i < v.GetNbManips(); ++i) out.push_back(static_cast<LogDraw_K*>(v.GetManip(i).GetPtr())->tag);
    return out;
  }
  DrawScene s;
  std::vector<std::string> log;
};

using Rect = std::vector<long>;
Rect RectOf(const Viewport_K& v) {
  long x, y, w, h;
  v.GetPosAndSize(x, y, w, h);
  return {x, y, w, h};
}

class Viewport_KLayout : public HostFixture {};

TEST_F(Viewport_KLayout, SplitTypesLayTheViewportsOutWithTwoPixelGaps) {
  // Half a side is what remains after the gap: (640 - 2) / 2 = 319, so the second column starts at
  // 319 + 2 = 321, and (480 - 2) / 2 = 239 puts the second row at 241. For a split of 2 the screen
  // setting chooses between rows (0) and columns (1).
  struct Case {
    unsigned long split;
    int screen;
    std::vector<Rect> rects;
  } cases[] = {
      {1, 0, {{0, 0, 640, 480}}},
      {2, 0, {{0, 0, 640, 239}, {0, 241, 640, 239}}},
      {2, 1, {{0, 0, 319, 480}, {321, 0, 319, 480}}},
      {3, 0, {{0, 0, 319, 239}, {321, 0, 319, 239}, {0, 241, 319, 239}}},
      {4, 1, {{0, 0, 319, 239}, {321, 0, 319, 239}, {0, 241, 319, 239}, {321, 241, 319, 239}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "split " << c.split << " screen " << c.screen);
    Renderer_K r;
    r.Init(640, 480);
    // SwitchScreen is static, so the setting is not tied to r: it is made before the layout is
    // computed and put back to 0 at the end of the test.
    Renderer_K::SwitchScreen(c.screen);
    r.InitViewport(c.split);
    ASSERT_EQ(r.GetNbViewport(), static_cast<long>(c.rects.size()));
    for (std::size_t i = 0; i < c.rects.size(); ++i) {
      EXPECT_EQ(RectOf(r.viewports[i]), c.rects[i]) << i;
      EXPECT_EQ(r.viewports[i].GetRenderer(), &r);
    }
    EXPECT_EQ(RectOf(r.viewports[6]), (Rect{0, 0, 640, 480}));
    // Types 0 and 5 change nothing.
    for (unsigned long other : {0ul, 5ul, 9ul}) {
      r.InitViewport(other);
      EXPECT_EQ(r.GetNbViewport(), static_cast<long>(c.rects.size()));
      EXPECT_EQ(RectOf(r.viewports[0]), c.rects[0]);
    }
  }
  Renderer_K::SwitchScreen(0);
}

TEST_F(Viewport_KLayout, TheCentreIsTheRectanglesMiddleAndAnUnsetOneIsReported) {
  Viewport_K v;
  ExceptionLog_K::Clear();
  // The centre of an unset viewport is -1. The failed check is reported, but the value is still
  // returned.
  EXPECT_FLOAT_EQ(v.GetHCenter(), -1.0f);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "HCenter>0.f");
  v.SetPosAndSize(10, 20, 100, 50);
  ExceptionLog_K::Clear();
  // The position counts as well as the size: 10 + 100 / 2 = 60 across and 20 + 50 / 2 = 45 down.
  EXPECT_FLOAT_EQ(v.GetHCenter(), 60.0f);
  EXPECT_FLOAT_EQ(v.GetVCenter(), 45.0f);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  EXPECT_EQ(v.GetSizeX(), 100);
  EXPECT_EQ(v.GetSizeY(), 50);
}

TEST_F(Viewport_KTest, ProjectionValuesOfAWideAndOfATallViewport) {
  s.camera->SetFov(0.9f);  // the edition field of view stays at 50 degrees
  s.camera->UpdateObject(s.cameraNode, nullptr);
  const float t = std::tan(0.45f);
  vp().UpdateFrustrum();
  EXPECT_NEAR(vp().Tang, t, 1e-3f);
  // 50 degrees is 0.8727 radians, half of it 0.4363. The value relates the edition field of view
  // to the camera's: tan(0.4363) / tan(0.45) = 0.4663 / 0.4831, about 0.965.
  EXPECT_NEAR(vp().InvDTang, std::tan(0.4363323f) / t, 2e-3f);
  EXPECT_FLOAT_EQ(vp().Ratio, 1.0f);
  EXPECT_FLOAT_EQ(vp().HRatio, vp().Tang);
  EXPECT_FLOAT_EQ(vp().VRatio, 0.75f * vp().Tang);
  EXPECT_FLOAT_EQ(vp().DFov, 320.0f / vp().Tang);
  EXPECT_FLOAT_EQ(vp().HSize, vp().DFov);
  EXPECT_FLOAT_EQ(vp().VSize, vp().DFov);
  // Taller than wide: the other branch of the projection.
  vp().SetPosAndSize(0, 0, 240, 480);
  vp().UpdateFrustrum();
  // At 640 by 480 the ratio was 1; here it is 0.75 * 240 / 480 = 0.375, and HSize becomes 0.5 /
  // 0.375 = 4/3 of DFov.
  EXPECT_FLOAT_EQ(vp().Ratio, 0.375f);
  EXPECT_FLOAT_EQ(vp().HRatio, 0.75f * vp().Tang);
  EXPECT_FLOAT_EQ(vp().VRatio, 0.75f * vp().Tang);
  EXPECT_FLOAT_EQ(vp().HSize, 0.5f * vp().DFov / 0.375f);
  EXPECT_FLOAT_EQ(s.camera->GetOccludedFarClip(), s.camera->GetFarClip());
}

// GLM's left-handed frustum of those half tangents seen from the camera's
// world matrix, in double: its clip-space matrix.
glm::dmat4 Clip(const Mat4x4& world, double h, double v, double n, double f) {
  // The half tangents times the near distance give the window on the near plane. The world matrix
  // places the camera in the world, so its inverse is the view matrix.
  return glm::frustumLH_ZO(-h * n, h * n, -v * n, v * n, n, f) * glm::inverse(glm::dmat4(G(world)));
}

// The planes (n, d) with n . p >= d inside, against those GLM extracts.
void ExpectPlanesMatch(const FrustrumPlane_K& f, const glm::dmat4& clip) {
  // Clip space holds a point when x and y lie between -w and w and z between 0 and w. Each plane
  // is therefore made from matrix rows, and the near plane is the z row alone because depth starts
  // at 0.
  const glm::dvec4 r0 = glm::row(clip, 0), r1 = glm::row(clip, 1), r2 = glm::row(clip, 2), r3 = glm::row(clip, 3);
  const glm::dvec4 planes[6] = {r3 + r0, r3 - r1, r3 - r0, r3 + r1, r2, r3 - r2};  // left, top, right, bottom, near, far
  for (int i = 0; i < 6; ++i) {
    // Scaling to a unit normal makes the distances comparable. GLM's rows mean n . p + w >= 0
    // while the engine keeps n . p >= d, hence the sign change on w below.
    const glm::dvec4 p = planes[i] / glm::length(glm::dvec3(planes[i]));
    const Vec3f& normal = f.GetNormal(i);
    EXPECT_NEAR(normal.x, p.x, 1e-4) << "plane " << i;
    EXPECT_NEAR(normal.y, p.y, 1e-4) << "plane " << i;
    EXPECT_NEAR(normal.z, p.z, 1e-4) << "plane " << i;
    EXPECT_NEAR(f.GetDist(i), -p.w, 1e-3) << "plane " << i;
  }
}

TEST_F(Viewport_KTest, TheFrustumMatchesGlmsFromTheSameCamera) {
  s.Look({3, 2, -5}, {10, 6, 20}, 80.0f);
  // With a rolled, tilted camera and a viewport that is not 4:3, swapped axes or wrong proportions
  // cannot hide behind symmetry.
  s.camera->SetRoll(0.3f);
  s.camera->UpdateObject(s.cameraNode, nullptr);
  vp().SetPosAndSize(0, 0, 500, 300);
  vp().UpdateFrustrum();
  const Mat4x4& M = s.cameraNode->GetWorldMatrix();
  const float n = s.camera->GetNearClip(), f = s.camera->GetFarClip();
  const glm::dmat4 clip = Clip(M, vp().HRatio, vp().VRatio, n, f);
  ExpectPlanesMatch(s.camera->GetFrustrum(), clip);
  // At a width of 500 this is 8 * Tang, and the vertical half tangent is 0.75 of it, 6 * Tang.
  const double g = 4000.0 * vp().Tang / 500.0;
  ExpectPlanesMatch(s.camera->GetOccludedFrustrumPlanes(), Clip(M, g * vp().Ratio, g * 0.75, n, f));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vp().planeNormals[i], s.camera->GetFrustrum().GetNormal(i));

  // The corners are GLM's unprojected clip-space corners, (-h, v) first and
  // turning the other way round than the planes.
  const glm::dmat4 inv = glm::inverse(clip);
  // Corners 0 to 3 lie on the near plane and 4 to 7 on the far one, in the same order: corner 6
  // has i & 3 = 2, so it is (1, -1) at depth 1.
  const float ndc[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
  const CameraFrame_K& frame = s.camera->GetFrame();
  glm::dvec3 lo(1e9), hi(-1e9);
  for (int i = 0; i < 8; ++i) {
    const glm::dvec4 c = inv * glm::dvec4(ndc[i & 3][0], ndc[i & 3][1], i < 4 ? 0.0 : 1.0, 1.0);
    // Dividing by w undoes the perspective. lo and hi gather the corners' bounding box in world
    // space.
    const glm::dvec3 p = glm::dvec3(c) / c.w;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
    EXPECT_NEAR(glm::distance(glm::dvec3(G(frame.corners[i])), p), 0.0, 1e-3) << "corner " << i;
  }
  EXPECT_NEAR(frame.farHalfWidth[0], vp().HRatio * f, 1e-3f);
  EXPECT_NEAR(frame.farHalfWidth[1], vp().HRatio * f, 1e-3f);
  EXPECT_FLOAT_EQ(frame.far, f);
  EXPECT_NEAR(glm::distance(glm::dvec3(G(vp().frustumMin)), lo), 0.0, 1e-3);
  EXPECT_NEAR(glm::distance(glm::dvec3(G(vp().frustumMax)), hi), 0.0, 1e-3);
  // radius2 is the squared distance from the middle of that box to the furthest corner, so the
  // centre is the box's and not the average of the corners.
  double r2 = 0;
  const glm::dvec3 centre = (lo + hi) * 0.5;
  for (int i = 0; i < 8; ++i) {
    const glm::dvec3 d = glm::dvec3(G(frame.corners[i])) - centre;
    r2 = std::max(r2, glm::dot(d, d));
  }
  EXPECT_NEAR(frame.radius2, r2, r2 * 1e-4);
  EXPECT_FLOAT_EQ(frame.rectMin.y, vp().frustumMin.z);
  const glm::vec3 dir = G(s.camera->GetDir());
  // The expected vector is built from the world's y axis alone: the roll of 0.3 set above does not
  // enter frame.up.
  const glm::vec3 up = glm::normalize(glm::cross(glm::cross(dir, glm::vec3(0, 1, 0)), dir));
  EXPECT_NEAR(glm::distance(G(frame.up), up), 0.0f, 1e-5f);
}

TEST_F(Viewport_KTest, ANodeWithoutACameraIsReportedKeptAndDrawnAsNoCamera) {
  Node_K* plain = s.scene.NewNode("plain");
  const unsigned short slot = vp().GetMatrixSlot();
  EXPECT_NE(slot, Viewport_K::kNoMatrixSlot);
  ExceptionLog_K::Clear();
  // The node is taken over although it holds no camera, so the steps below have to cope with a
  // camera node that yields none.
  vp().SetCamera(plain->GetNodeHdl());
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Non Valid Node Camera");
  EXPECT_EQ(vp().GetCamera(), plain->GetNodeHdl());
  EXPECT_EQ(vp().GetMatrixSlot(), slot) << "the slot is kept";
  const float tang = vp().Tang;
  vp().UpdateFrustrum();
  // With no camera to derive from, UpdateFrustrum leaves the old values standing.
  EXPECT_EQ(vp().Tang, tang);
  Node_K* box = s.AddBox("box", {0, 0, 30});
  LogDraw_K* m = Manip("hud", 23);
  vp().RegisterManip(m->GetHandle());
  s.DrawViewport(0);
  EXPECT_FALSE(s.Drawn(0, box));
  EXPECT_EQ(log, std::vector<std::string>{"hud"}) << "its draw manipulators still draw";
  EXPECT_EQ(m->seen.camera, nullptr);
  // This camera is no longer the viewport's, so a target still at (5, 5, 5) shows that FitOnObject
  // left it alone.
  s.camera->SetTarget({5, 5, 5});
  vp().FitOnObject(Name_K("box"));
  EXPECT_EQ(s.camera->GetTarget(), Vec3f(5, 5, 5));
}

TEST_F(Viewport_KTest, TheDrawRunsTheSceneThenTheTransparentPassThenTheManipulators) {
  auto* sd = static_cast<LogSceneDraw_K*>(NewObjectOf<LogSceneDraw_K>());
  s.scene.cm().CreateNewHandle(sd, Name_K("sd"), -1, 0);
  ObjectSystemScope::Roots().push_back(sd->GetHandle());
  sd->log = &log;
  s.world->AddManipulatorSceneDraw(sd->GetHandle());
  LogDraw_K* m = Manip("hud", 23);
  vp().RegisterManip(m->GetHandle());
  s.renderer->SetLodPatchDist(-1.0f);

  s.DrawViewport(0);
  EXPECT_EQ(log, std::vector<std::string>{"hud"}) << "an inactive scene manipulator is left out";
  // The first three View entries belong to the scene: the list further down, drawn without a
  // world, lacks exactly those.
  EXPECT_EQ(s.renderer->passes, (std::vector<std::string>{"Flush", "View 1", "View 0", "View 1", "Transparent 4",
                                                           "PostEffects", "View 0", "Transparent 0"}));
  // The scene manipulator started out inactive; the same draw now adds its two calls, BeforeDraw
  // and then Draw, ahead of the hud.
  sd->Activate();
  log.clear();
  s.DrawViewport(0);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "scene", "hud"}));
  // What the manipulator was handed.
  const DrawInfo_K& di = m->seen;
  EXPECT_EQ(di.viewport, &vp());
  EXPECT_EQ(di.viewportIndex, 0);
  EXPECT_EQ(di.flags, 0u);
  EXPECT_FLOAT_EQ(di.width, 640.0f);
  EXPECT_FLOAT_EQ(di.Tang, vp().Tang);
  EXPECT_FLOAT_EQ(di.VRatio, vp().VRatio);
  EXPECT_EQ(di.camera, s.camera);
  EXPECT_FLOAT_EQ(di.cameraPos.y, 2.0f);
  EXPECT_FLOAT_EQ(di.cameraDir.z, 1.0f);
  EXPECT_FLOAT_EQ(di.lodPatchDist, s.camera->GetFarClip()) << "a negative patch distance is the far distance";
  EXPECT_EQ(di.exclusionBit, s.world->GetExclusionBit());

  // Without a world: no scene, the rest as before, the world words -1.
  vp().SetWorld(BaseObject_KHdl());
  log.clear();
  s.DrawViewport(0);
  EXPECT_EQ(log, std::vector<std::string>{"hud"});
  EXPECT_EQ(s.renderer->passes, (std::vector<std::string>{"Flush", "Transparent 4", "PostEffects", "View 0", "Transparent 0"}));
  EXPECT_EQ(m->seen.exclusionBit, -1);
  EXPECT_EQ(m->seen.worldWord2, -1);
}

TEST_F(Viewport_KTest, ManipulatorsAreKeptInGroupOrderSixteenAtMost) {
  Viewport_K v;
  LogDraw_K* a3 = Manip("a3", 3);
  LogDraw_K* b7 = Manip("b7", 7);
  LogDraw_K* c5 = Manip("c5", 5);
  LogDraw_K* d5 = Manip("d5", 5);
  v.RegisterManip(a3->GetHandle());
  v.RegisterManip(b7->GetHandle());
  v.RegisterManip(c5->GetHandle());
  // A new entry goes in front of the first one of an equal or higher group, so c5 lands before b7
  // although it came later.
  EXPECT_EQ(Tags(v), (std::vector<std::string>{"a3", "c5", "b7"}));
  v.RegisterManip(c5->GetHandle());
  v.RegisterManip(d5->GetHandle());
  EXPECT_EQ(Tags(v), (std::vector<std::string>{"a3", "d5", "c5", "b7"})) << "before its own group";
  v.UnregisterManip(c5->GetHandle());
  v.UnregisterManip(c5->GetHandle());
  EXPECT_EQ(Tags(v), (std::vector<std::string>{"a3", "d5", "b7"}));

  // Sixteen of group 10: one above every group replaces the last, any other is refused.
  Viewport_K full;
  // Each goes in front of its equals, so the list runs from m15 down to m0. Then high belongs at
  // the end and takes the place of m0, whereas low and same would go elsewhere and are refused.
  for (int i = 0; i < 16; ++i) full.RegisterManip(Manip(("m" + std::to_string(i)).c_str(), 10)->GetHandle());
  full.RegisterManip(Manip("high", 20)->GetHandle());
  full.RegisterManip(Manip("low", 2)->GetHandle());
  full.RegisterManip(Manip("same", 10)->GetHandle());
  ASSERT_EQ(full.GetNbManips(), 16);
  EXPECT_EQ(Tags(full).back(), "high");
  EXPECT_EQ(Tags(full).front(), "m15") << "each went before those of its group";
  // A handle that no longer resolves leaves room when the next one comes.
  LogDraw_K* gone = static_cast<LogDraw_K*>(full.GetManip(3).GetPtr());
  auto& roots = ObjectSystemScope::Roots();
  roots.erase(std::find(roots.begin(), roots.end(), gone->GetHandle()));
  LogDraw_K* late = Manip("late", 4);
  s.scene.cm().CheckHandles();
  full.RegisterManip(late->GetHandle());
  EXPECT_EQ(full.GetNbManips(), 16);
  EXPECT_EQ(Tags(full).front(), "late");
}

TEST_F(Viewport_KTest, AManipulatorThatUnregistersItselfEndsThePass) {
  LogDraw_K* a = Manip("a", 23);
  LogDraw_K* b = Manip("b", 24);
  LogDraw_K* c = Manip("c", 25);
  for (LogDraw_K* m : {a, b, c}) vp().RegisterManip(m->GetHandle());
  // Removing an entry shifts those behind it while the pass is running. The pass stops there, so c
  // misses this one draw and is back in the next.
  b->action = [&] { vp().UnregisterManip(b->GetHandle()); };
  s.DrawViewport(0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  log.clear();
  s.DrawViewport(0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(Viewport_KTest, FitOnObjectFramesTheNamedNodeOrTheNodeOfTheNamedObject) {
  Node_K* root = s.scene.NewNode("root");
  // The boxes are linked below a root given to the world, so that the search by name has a tree to
  // walk.
  s.world->SetRoot(root->GetNodeHdl());
  Node_K* box = s.AddBox("crate", {10, 0, 30}, 2.0f);
  Link(root, box);
  s.Look({10, 0, 0}, {10, 0, 50});
  vp().FitOnObject(Name_K("crate"));
  EXPECT_EQ(s.camera->GetTarget(), box->GetWorldSphere().center);
  s.cameraNode->Update();
  const Vec3f at = s.cameraNode->GetWorldTranslation();
  // The camera ends up 4.5 units in front of the box's centre at z 30, that is at 25.5, still on
  // the line x = 10.
  EXPECT_NEAR(at.z, 30.0f - 4.5f, 1e-4f);
  EXPECT_NEAR(at.x, 10.0f, 1e-4f);
  // By the object's name, and a name that matches nothing leaves the camera.
  Node_K* other = s.AddBox("holder", {-10, 0, 30}, 1.0f);
  Link(root, other);
  // The node is called holder and its object barrel, so a match has to come from the object's
  // name.
  other->GetObject()->SetName(Name_K("barrel"), false);
  vp().FitOnObject(Name_K("barrel"));
  EXPECT_EQ(s.camera->GetTarget(), other->GetWorldSphere().center);
  s.cameraNode->Update();
  const Vec3f before = s.cameraNode->GetWorldTranslation();
  vp().FitOnObject(Name_K("nothing"));
  s.cameraNode->Update();
  EXPECT_EQ(s.cameraNode->GetWorldTranslation(), before);
  EXPECT_EQ(s.camera->GetTarget(), other->GetWorldSphere().center);
}

}  // namespace

namespace {

// A draw manipulator that keeps the viewport its viewport form is given.
struct ViewportDraw_K : ManipulatorDraw_K {
  void Update(float) override {}
  // Overriding this form hides the other Draw overload in the derived type, which is why the test
  // calls the DrawInfo_K form through a ManipulatorDraw_K pointer.
  void Draw(const Viewport_K* viewport) override { drawnOn.push_back(viewport); }
  std::vector<const Viewport_K*> drawnOn;
};

}  // namespace

TEST_F(Viewport_KTest, ADrawRecordDrawsAManipulatorOnTheRecordsViewportAndVpRegisterReachesTheRenderer) {
  auto* m = static_cast<ViewportDraw_K*>(NewObjectOf<ViewportDraw_K>());
  s.scene.cm().CreateNewHandle(m, Name_K("onvp"), -1, 0);
  ObjectSystemScope::Roots().push_back(m->GetHandle());
  m->SetGroup(static_cast<ActivableGroup_K>(5));

  DrawInfo_K info;
  info.viewport = &vp(2);
  static_cast<ManipulatorDraw_K*>(m)->Draw(info);
  EXPECT_EQ(m->drawnOn, (std::vector<const Viewport_K*>{&vp(2)}));

  m->VpRegister(3);
  EXPECT_EQ(vp(3).GetNbManips(), 1);
  // VpUnRegister takes no viewport number, yet it has to clear the registration made on viewport
  // 3.
  m->VpUnRegister();
  EXPECT_EQ(vp(3).GetNbManips(), 0);
}

}  // namespace viewport_ktest
