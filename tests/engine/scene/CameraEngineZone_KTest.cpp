/*
 * Checks the zone-driven camera and the manipulators that work on a viewport's camera.
 * CameraEngineScene builds a small world: a zone record loaded from bytes, a camera node on
 * viewport 0, and a player node whose LodMove_K tells the engine where the player stands. A test
 * places the player, calls Heartbeat with a time step and reads the camera's position, target and
 * lens. Requests reach the engine through the mover's enable fields or through InterpMessage, and
 * the engine writes the camera's position and direction back to the mover.
 */
#include "engine/scene/CameraEngineZone_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/CameraOccluder_K.h"
#include "engine/scene/CameraStream_K.h"
#include "engine/scene/CameraUser_K.h"
#include "engine/scene/CameraZone_K.h"
#include "engine/scene/Camera_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/CameraZoneRecordWriter.h"

namespace cameraenginezone_ktest {

namespace {

// -------------------------------------------------------------- smoothing

TEST(CameraEngineZone_KSmooth, MovesAFrameRateIndependentShareOfTheWay) {
  // The expected values fit a share of 1 - base^(-dt / 0.033). For base 1.1 one frame covers 1 -
  // 1/1.1 = 1/11 of the way, and two cover 1 - 1/1.21, which is 21 of 121.
  struct Case {
    const char* what;
    Vec3f from, to;
    float base, dt;
    Vec3f want;
  } cases[] = {
      {"base 1.1, one 30 Hz frame: 1/11", {0, 0, 0}, {11, 0, -22}, 1.1f, 0.033f, {1, 0, -2}},
      {"two frames in one step", {0, 0, 0}, {121, 0, 0}, 1.1f, 0.066f, {21, 0, 0}},
      {"no time: no move", {1, 2, 3}, {5, 5, 5}, 1.1f, 0.0f, {1, 2, 3}},
      {"within 0.001: lands", {1, 2, 3}, {1.0005f, 2, 3}, 1.1f, 0.0f, {1.0005f, 2, 3}},
      {"a larger base moves further", {0, 0, 0}, {10, 0, 0}, 2.0f, 0.033f, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    // Starts from a value that no case expects, so that a call which leaves the output unwritten
    // fails, the one without time included.
    Vec3f out(-9, -9, -9);
    CameraEngineZone_K::Smooth(c.from, c.to, c.base, c.dt, out);
    EXPECT_NEAR(out.x, c.want.x, 1e-4f) << c.what;
    EXPECT_NEAR(out.y, c.want.y, 1e-4f) << c.what;
    EXPECT_NEAR(out.z, c.want.z, 1e-4f) << c.what;
  }
  // Two half steps go as far as one whole one.
  Vec3f half;
  // What remains of the way is multiplied by the same factor in each step, so two steps of 0.05
  // leave as much as one of 0.1. The second call starts from and writes to the same vector.
  CameraEngineZone_K::Smooth({0, 0, 0}, {10, 0, 0}, 1.5f, 0.05f, half);
  CameraEngineZone_K::Smooth(half, {10, 0, 0}, 1.5f, 0.05f, half);
  Vec3f whole;
  CameraEngineZone_K::Smooth({0, 0, 0}, {10, 0, 0}, 1.5f, 0.1f, whole);
  EXPECT_NEAR(half.x, whole.x, 1e-4f);
}

// ----------------------------------------------------------- the scene

// Three zones side by side along x over [0, 30) x [0, 10): the first has a
// camera behind along +z, the last one turned to stand on +x, the middle one
// blends the two.
CameraZoneRecord PathZones() {
  CameraZoneRecord r;
  for (int i = 0; i < 3; ++i) {
    const float x = 10.0f * i;
    r.map.AddZone({{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}}, 50.0f);
  }
  r.map.ListZones(0, 0, 30, 10, 3, 1);
  // The first rail runs along z = 5, the line the player walks in Walk, and the second along z =
  // 10.
  const uint16_t a = r.AddPoint(0, 0, 5), b = r.AddPoint(30, 0, 5);
  const uint16_t c = r.AddPoint(0, 0, 10), d = r.AddPoint(30, 0, 10);
  const uint16_t target = r.AddPoint(15, 6, 20);
  CameraTriggerRecord behind;
  behind.rail = r.AddRail(a, b);
  behind.target = target;
  behind.fov = 0.8f;
  behind.farClip = 90.0f;
  const uint16_t t0 = r.AddTrigger(behind);
  // Copied from the first trigger, so both share the target point; only this one carries TF_FOCUS.
  CameraTriggerRecord side = behind;
  side.rail = r.AddRail(c, d);
  side.angle = 1.570796f;
  side.height = 4.0f;
  side.distance = 8.0f;
  side.fov = 0.6f;
  side.farClip = 120.0f;
  side.flags = Trigger_K::TF_FOCUS;
  const uint16_t t1 = r.AddTrigger(side);
  // The middle zone lists both triggers, which is what makes it blend.
  r.SetZoneTriggers({{t0}, {t0, t1}, {t1}});
  return r;
}

class CameraEngineScene {
 public:
  // The classes are registered before the first New, which finds them by name. One viewport is set
  // up, so index 0 is the only one in use.
  explicit CameraEngineScene(const CameraZoneRecord& zones) {
    cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    cm().RegisterClass("CameraZone_K", "SplineZone_K", CameraZone_K::NewObject);
    cm().RegisterClass("LodMove_K", "Manipulator_K", LodMove_K::NewObject);
    cm().RegisterClass("CameraEngineZone_K", "Manipulator_K", CameraEngineZone_K::NewObject);
    cm().RegisterClass("CameraUser_K", "Manipulator_K", CameraUser_K::NewObject);
    cm().RegisterClass("CameraOccluder_K", "Manipulator_K", CameraOccluder_K::NewObject);
    cm().RegisterClass("CameraStream_K", "Manipulator_K", CameraStream_K::NewObject);
    oldRdr = gData.MainRdr;
    gData.MainRdr = &rdr;
    rdr.Init(640, 480);
    rdr.InitViewport(1);

    zone = New<CameraZone_K>("CameraZone_K");
    const std::vector<uint8_t> bytes = CameraZoneRecordWriter::Write(zones);
    void* cursor = const_cast<uint8_t*>(bytes.data());
    // The limit marks the end of the record's bytes for the load and is taken away afterwards,
    // because the bytes do not outlive the constructor.
    cm().SetLoadLimit(bytes.data() + bytes.size());
    zone->Load(&cursor);
    cm().SetLoadLimit(nullptr);
    world.AddCameraZone(zone->GetHandle());

    camNode = scene.NewNode("CAMERA");
    camera = New<Camera_K>("Camera_K");
    camNode->SetObject(camera);
    camNode->Update();
    player = scene.NewNode("PLAYER");
    mover = New<LodMove_K>("LodMove_K");
    mover->SetNodeObject(player->GetNodeHdl(), 0);
    engine = New<CameraEngineZone_K>("CameraEngineZone_K");
    engine->SetViewport(0);
    engine->SetLodMove(LodMove_KHdl(mover->GetHandle()));
    rdr.viewports[0].SetCamera(camNode->GetNodeHdl());
    rdr.viewports[0].SetWorld(world.GetHandle());
  }
  // Runs before the members are destroyed, so gData does not point at rdr when it goes.
  ~CameraEngineScene() { gData.MainRdr = oldRdr; }

  // Makes an object by its registered class name and lists it among the scope's roots. The result
  // is null when the object is not a T, which is why tests check it before use.
  template <class T>
  T* New(const char* cls) {
    const BaseObject_KHdl h = cm().NewObject(Name_K(cls), Name_K());
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<T*>(cm().GetPtr(h));
  }
  ClassManager_K& cm() { return scene.cm(); }
  // Update follows the move so that the player's world position is current when the engine next
  // asks for it.
  void PlaceAt(const Vec3f& p) {
    player->SetFromWorldTrans(p);
    player->Update();
  }
  Vec3f CameraPos() const { return camNode->GetWorldTranslation(); }

  // The scene comes first because world refers into it; members are built in this order and
  // destroyed in reverse.
  SceneScope scene;
  RecordingWorld& world = scene.World(0);
  Renderer_K rdr;
  Renderer_K* oldRdr = nullptr;
  CameraZone_K* zone = nullptr;
  Node_K* camNode = nullptr;
  Camera_K* camera = nullptr;
  Node_K* player = nullptr;
  LodMove_K* mover = nullptr;
  CameraEngineZone_K* engine = nullptr;
};

struct Sample {
  Vec3f position, target;
};

// The player walks along z = 5 from x = 2 to x = 28 in 4 s, then stands for
// 3 s; the zone's focus set-up is switched off at the start, which starts a
// blend. Samples every whole second.
std::vector<Sample> Walk(float hz) {
  CameraEngineScene s(PathZones());
  // ASSERT_NE returns without a value and cannot be used in a function that returns samples, so
  // the check and the early return are separate.
  EXPECT_NE(s.engine, nullptr);
  if (!s.engine) return {};
  s.mover->focusCameraEnable = 0;
  s.mover->cameraDelta = Vec3f(0, 0, 3);
  const int frames = static_cast<int>(std::lround(7.0f * hz));
  const float dt = 1.0f / hz;
  std::vector<Sample> out;
  for (int f = 1; f <= frames; ++f) {
    // Time comes from the frame number rather than a running sum, so both rates reach the same
    // points: after 2 s the player is at x = 2 + 26 * 2 / 4 = 15.
    const float t = std::fmin(f * dt, 4.0f);
    s.PlaceAt(Vec3f(2 + 26 * t / 4, 0, 5));
    s.engine->Heartbeat(dt);
    // At 30 Hz this takes frames 30, 60 and so on to 210, at 60 Hz every sixtieth up to 420: seven
    // samples either way.
    if (f % static_cast<int>(hz) == 0) out.push_back({s.CameraPos(), s.camera->GetTarget()});
  }
  return out;
}

TEST(CameraEngineZone_KUpdate, TheSameWalkAt30And60HzEndsInTheSamePlace) {
  const std::vector<Sample> slow = Walk(30), fast = Walk(60);
  ASSERT_EQ(slow.size(), 7u);
  ASSERT_EQ(fast.size(), 7u);
  for (std::size_t i = 0; i < slow.size(); ++i) {
    // On the way the smoothing lags by part of a frame more at 30 Hz.
    const float tol = i + 1 < slow.size() ? 0.3f : 0.01f;
    EXPECT_NEAR(slow[i].position.x, fast[i].position.x, tol) << "second " << i + 1;
    EXPECT_NEAR(slow[i].position.y, fast[i].position.y, tol) << "second " << i + 1;
    EXPECT_NEAR(slow[i].position.z, fast[i].position.z, tol) << "second " << i + 1;
    EXPECT_NEAR(slow[i].target.x, fast[i].target.x, tol) << "second " << i + 1;
    EXPECT_NEAR(slow[i].target.z, fast[i].target.z, tol) << "second " << i + 1;
  }
  // At rest in the last zone the focus set-up (left on there) stands the
  // camera 8 from the player on the side away from its target point
  // (15, 6, 20).
  const Sample& end = slow.back();
  // From the target point (15, 20) to the player (28, 5) is (13, -15), of length sqrt(394), about
  // 19.85. Eight units further along it the camera stands near x = 33.24, z = -1.05.
  const float gx = 13.0f / std::sqrt(394.0f), gz = -15.0f / std::sqrt(394.0f);
  EXPECT_NEAR(end.position.x, 28 + 8 * gx, 0.05f);
  EXPECT_NEAR(end.position.z, 5 + 8 * gz, 0.05f);
  EXPECT_NEAR(end.target.x, 28, 0.05f);
}

// Clearing the mover's fixCameraEnable asks for the blend. The engine takes the request in its
// next Heartbeat, sets the field back to 1 and marks the triggers under the player.
TEST(CameraEngineZone_KUpdate, ABlendLastsFiveSecondsAndItsBaseGrowsTo8) {
  CameraEngineScene s(PathZones());
  ASSERT_NE(s.engine, nullptr);
  s.PlaceAt({5, 0, 5});
  s.engine->Heartbeat(0.1f);  // settles the target
  EXPECT_FALSE(s.engine->IsBlending());
  s.mover->fixCameraEnable = 0;
  const float dt = 0.05f;
  float blended = 0.0f, firstBase = 0.0f, lastBase = 0.0f;
  // The blend starts only inside the first Heartbeat, so frame 0 runs regardless. At 0.05 s a
  // frame 5 s take about 100 frames, and the limit of 200 ends the loop if the blend never stops.
  for (int f = 0; f < 200 && (f == 0 || s.engine->IsBlending()); ++f) {
    s.engine->Heartbeat(dt);
    if (f == 0) {
      EXPECT_TRUE(s.engine->IsBlending());
      firstBase = s.engine->GetBlendBase();
    }
    lastBase = s.engine->GetBlendBase();
    // The frame in which the blend ends is counted too, hence a tolerance of one step below.
    if (f > 0 || s.engine->IsBlending()) blended += dt;
    EXPECT_EQ(s.mover->fixCameraEnable, 1);
  }
  EXPECT_NEAR(blended, CameraEngineZone_K::kBlendDuration, dt + 1e-3f);
  EXPECT_NEAR(s.engine->GetBlendTime(), 5.0f, 1e-6f);
  EXPECT_NEAR(firstBase, 1.01f, 1e-4f);
  EXPECT_GT(lastBase, 7.5f);
  EXPECT_LE(lastBase, 8.0f);
  // The zone's triggers under the player carry the fixed-off mark.
  CameraZoneData_K data;
  ASSERT_TRUE(s.zone->GetCameraZoneData({5, 0, 5}, data));
  EXPECT_TRUE(s.zone->GetTriggerFlag(data.triggerIds[0]) & Trigger_K::TF_FIXED_OFF);
  EXPECT_FALSE(s.zone->GetTriggerFlag(data.triggerIds[0]) & Trigger_K::TF_FOCUS_OFF);
}

TEST(CameraEngineZone_KUpdate, Message85AndResetSnapTheTargetAndReset1SnapsTheFocus) {
  CameraEngineScene s(PathZones());
  ASSERT_NE(s.engine, nullptr);
  s.PlaceAt({3, 0, 5});
  // The first update uses up the first-frame state, so that the jump below is smoothed and not
  // snapped.
  s.engine->Heartbeat(0.033f);
  ASSERT_FALSE(s.engine->IsFirstFrame());
  // A jump: the target follows smoothly...
  s.PlaceAt({8, 0, 5});
  s.engine->Heartbeat(0.033f);
  const float lookAtX = 8.0f;  // the focus offset points along the heading, +z
  EXPECT_LT(s.engine->GetTarget().x, lookAtX - 0.5f);
  // ...unless message 85 zeroed it: then it snaps.
  s.engine->InterpMessage(CameraEngineZone_K::MSG_CAMERA_SNAP, 0.0f);
  EXPECT_TRUE(s.engine->GetTarget() == Vec3f(0, 0, 0));
  s.PlaceAt({9, 0, 5});
  s.engine->Heartbeat(0.033f);
  EXPECT_NEAR(s.engine->GetTarget().x, 9.0f, 1e-4f);
  EXPECT_NEAR(s.camera->GetTarget().x, 9.0f, 1e-4f);

  // After a reset the first update snaps the focus to the mover's.
  s.mover->cameraFocus = Vec3f(0, 2, 3);
  s.engine->Heartbeat(0.033f);
  // Shows that the focus was still on its way, without which the snap after Reset() would prove
  // nothing.
  EXPECT_GT((s.engine->GetFocus() - Vec3f(0, 2, 3)).GetNorm(), 0.5f) << "smoothed before the reset";
  s.engine->Reset();
  EXPECT_TRUE(s.engine->IsFirstFrame());
  s.engine->Heartbeat(0.033f);
  EXPECT_TRUE(s.engine->GetFocus() == Vec3f(0, 2, 3));
  // The target is the player's z of 5 plus the focus offset of 3 ahead.
  EXPECT_NEAR(s.engine->GetTarget().z, 5 + 3, 1e-3f);
}

TEST(CameraEngineZone_KUpdate, TheCameraTakesTheZonesSetUpAndTellsTheMover) {
  CameraEngineScene s(PathZones());
  ASSERT_NE(s.engine, nullptr);
  s.mover->cameraFocus = Vec3f(0, 1, 1);
  s.PlaceAt({5, 0, 5});
  s.engine->Heartbeat(0.033f);
  // Behind on +z: 5 out, 2 above the look-at point (focus (0, 1, 1) ahead).
  const Vec3f p = s.CameraPos();
  // PathZones sets neither height nor distance for this trigger, so 2 up and 5 out are what an
  // unset one gives.
  EXPECT_NEAR(p.x, 5, 0.02f);
  EXPECT_NEAR(p.y, 1 + 2, 0.02f);
  EXPECT_NEAR(p.z, 5 + 5, 0.02f);
  // The camera's angle is the trigger's plus a constant 0.0872665, which the test without a mover
  // finds as well.
  EXPECT_NEAR(s.camera->GetFov(), 0.8f + 0.0872665f, 1e-5f);
  EXPECT_FLOAT_EQ(s.camera->GetFarClip(), 90.0f);
  EXPECT_TRUE(s.mover->GetCameraPos() == p);
  const Vec3f dir = s.mover->GetCameraDirFromZone();
  EXPECT_NEAR(dir.GetNorm(), 1.0f, 1e-4f);
  // The camera stands on the +z side of the player and looks back, so the direction handed to the
  // mover points towards -z.
  EXPECT_LT(dir.z, 0.0f);

  // Outside every zone the camera stays put.
  s.PlaceAt({50, 0, 50});
  s.engine->Heartbeat(0.033f);
  EXPECT_NEAR((s.CameraPos() - p).GetNorm(), 0.0f, 1e-4f);

  // Without a mover the camera asks at the origin, which no zone holds.
  s.engine->SetLodMove(LodMove_KHdl());
  s.engine->Heartbeat(0.033f);
  EXPECT_NEAR((s.CameraPos() - p).GetNorm(), 0.0f, 1e-4f);
}

TEST(CameraEngineZone_KUpdate, WithoutAMoverTheCameraTakesTheZonesCameraAtTheOrigin) {
  // Two zones, one a triangle: the camera stands on the rail's first corner.
  CameraZoneRecord r;
  r.map.AddZone({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0);
  r.map.AddZone({{10, 0}, {20, 0}, {10, 10}}, 0);
  // The first zone owns corners 0 to 3, so corner 4 is the triangle's first, (10, 0). Raising it
  // to 3 gives the camera position expected below, (10, 3, 0).
  r.map.corners[4][1] = 3.0f;
  r.map.ListZones(0, 0, 20, 10, 2, 1);
  CameraTriggerRecord t;
  t.rail = 4;
  t.target = r.AddPoint(15, 1, 3);
  t.fov = 0.5f;
  t.farClip = 77.0f;
  r.AddTrigger(t);
  r.SetZoneTriggers({{0}, {0}});
  CameraEngineScene s(r);
  ASSERT_NE(s.engine, nullptr);
  s.engine->SetLodMove(LodMove_KHdl());
  s.engine->Heartbeat(0.033f);
  EXPECT_TRUE(s.CameraPos() == Vec3f(10, 3, 0));
  EXPECT_TRUE(s.camera->GetTarget() == Vec3f(15, 1, 3));
  EXPECT_NEAR(s.camera->GetFov(), 0.5f + 0.0872665f, 1e-5f);
  EXPECT_FLOAT_EQ(s.camera->GetFarClip(), 77.0f);
}

// Messages 78, 79 and 80 each start a capture and 81 ends it; 82, 83 and 84 set parameters 0, 1
// and 2. Both starts and parameters are ignored while a capture runs.
TEST(CameraEngineZone_KCapture, MessagesStartParamsAndEndACapture) {
  CameraEngineScene s(PathZones());
  ASSERT_NE(s.engine, nullptr);
  CameraEngineZone_K& e = *s.engine;
  EXPECT_FLOAT_EQ(e.GetCaptureParam(0), 1.0f);
  EXPECT_FLOAT_EQ(e.GetCaptureParam(1), 250.0f);
  EXPECT_FLOAT_EQ(e.GetCaptureParam(2), 60.0f);
  struct Case {
    int msg;
    float f;
    int param;
    float want;
  } params[] = {
      {82, 0.0000005f, 0, 1.0f},  // too small: kept
      {82, 0.5f, 0, 0.5f},         {83, 0.0f, 1, 250.0f}, {83, 120.7f, 1, 120.0f},
      {84, 0.0f, 2, 60.0f},        {84, 30.0f, 2, 30.0f},
  };
  // The cases build on one another: a refused value leaves what the earlier ones set. 120.7 is cut
  // to 120.
  for (const Case& c : params) {
    e.InterpMessage(c.msg, c.f);
    EXPECT_FLOAT_EQ(e.GetCaptureParam(c.param), c.want) << c.msg << " " << c.f;
  }
  e.InterpMessage(79, 0.0f);
  EXPECT_TRUE(e.IsCapturing());
  EXPECT_EQ(e.GetCaptureKind(), 1);
  e.InterpMessage(78, 0.0f);  // ignored while one runs
  EXPECT_EQ(e.GetCaptureKind(), 1);
  e.InterpMessage(82, 9.0f);  // ignored while capturing
  EXPECT_FLOAT_EQ(e.GetCaptureParam(0), 0.5f);
  const Vec3f before = s.CameraPos();
  s.PlaceAt({5, 0, 5});
  // Parameter 2 is 30 by now, and the capture time starts over at it: 70 s leave 70 - 2 * 30 = 10,
  // as checked below.
  for (int i = 0; i < 70; ++i) e.Heartbeat(1.0f);
  EXPECT_TRUE(s.CameraPos() == before) << "a capture leaves the camera alone";
  e.InterpMessage(81, 0.0f);
  EXPECT_FALSE(e.IsCapturing());
  EXPECT_STREQ(e.GetCaptureFile(), "C:\\CAMFRAME_.TGA");
  EXPECT_NEAR(e.GetCaptureTime(), 10.0f, 1e-3f);
  e.InterpMessage(80, 0.0f);
  e.InterpMessage(81, 0.0f);
  EXPECT_STREQ(e.GetCaptureFile(), "C:\\CAMTEXT_.TGA");
  e.InterpMessage(78, 0.0f);
  e.InterpMessage(81, 0.0f);
  EXPECT_STREQ(e.GetCaptureFile(), "C:\\CAMPATCH_.TGA");
}

// --------------------------------------------------- per-viewport cameras

TEST(CameraUser_KWheel, PullsTheFarClipInButNeverTo10OrBelow) {
  // The far clip moves by a tenth of the wheel value: 60 with 100 gives 50. A result of 10 or less
  // is dropped and the old value kept, so 500 leaves 60 while 499 gives 10.1.
  CameraEngineScene s(PathZones());
  auto* user = s.New<CameraUser_K>("CameraUser_K");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->GetViewport(), 0);
  EXPECT_EQ(user->GetInputIndex(), 0);
  struct Case {
    float far, x, want;
  } cases[] = {
      {60, 100, 50}, {60, -100, 70}, {60, 500, 60}, {60, 499, 10.1f}, {10.5f, 10, 10.5f},
  };
  for (const Case& c : cases) {
    s.camera->SetFarClip(c.far);
    user->Wheel(c.x);
    EXPECT_NEAR(s.camera->GetFarClip(), c.want, 1e-4f) << c.far << " " << c.x;
  }
  s.camera->SetFarClip(60);
  user->SetInputIndex(7);
  user->Wheel(100);
  EXPECT_FLOAT_EQ(s.camera->GetFarClip(), 60.0f) << "no such input";
  user->SetInputIndex(0);
  user->SetViewport(5);
  user->Wheel(100);
  EXPECT_FLOAT_EQ(s.camera->GetFarClip(), 60.0f) << "a viewport without a camera";
}

TEST(CameraOccluder_KUpdate, AWorldWithoutOccludersLeavesTheViewUnoccluded) {
  CameraEngineScene s(PathZones());
  auto* occ = s.New<CameraOccluder_K>("CameraOccluder_K");
  ASSERT_NE(occ, nullptr);
  EXPECT_EQ(occ->GetViewport(), -1);
  occ->Heartbeat(0.033f);  // no viewport yet: nothing
  occ->SetViewport(0);
  // The camera stands 10 behind the origin and looks along +z at a target level with it.
  s.camNode->SetFromWorldTrans({0, 2, -10});
  s.camera->SetTarget({0, 2, 0});
  s.camNode->Update();
  occ->Heartbeat(0.033f);
  EXPECT_EQ(s.camera->IsOccluded(), 0);
  EXPECT_TRUE(s.camera->GetOccluder().IsNull());
  EXPECT_TRUE(s.camera->GetVisibleCells().GetBit(1));
  // The frustum was rebuilt from the camera: a point ahead is inside, one
  // behind is not.
  EXPECT_TRUE(s.camera->GetFrustrum().IsInside({0, 2, 0}));
  EXPECT_FALSE(s.camera->GetFrustrum().IsInside({0, 2, -20}));
  occ->SetViewport(1);  // past the viewports in use
  // The origin is 10 away, so a frustum rebuilt with this far clip would leave it out; that it is
  // still inside shows that nothing was rebuilt.
  s.camera->SetFarClip(5.0f);
  occ->Heartbeat(0.033f);
  EXPECT_TRUE(s.camera->GetFrustrum().IsInside({0, 2, 0})) << "left as it was";
}

TEST(CameraManipulators, EachRunsInItsGroupAndStartsWithoutAViewport) {
  // The log is shared by the whole program, so entries left by earlier tests would spoil the count
  // below.
  ExceptionLog_K::Clear();
  CameraEngineScene s(PathZones());
  auto* stream = s.New<CameraStream_K>("CameraStream_K");
  auto* occ = s.New<CameraOccluder_K>("CameraOccluder_K");
  auto* user = s.New<CameraUser_K>("CameraUser_K");
  ASSERT_TRUE(stream && occ && user && s.engine);
  // Their set-up takes a group only after the manipulator's own checks.
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  EXPECT_EQ(s.engine->GetGroup(), 12);
  EXPECT_EQ(user->GetGroup(), 12);
  EXPECT_EQ(occ->GetGroup(), 13);
  EXPECT_EQ(stream->GetGroup(), 14);
  EXPECT_EQ(stream->GetViewport(), -1);
  EXPECT_EQ(occ->GetViewport(), -1);
  // Without a game manager or a game on the viewport there is nothing to stream.
  stream->SetViewport(0);
  // No result is checked here: it is enough that both heartbeats return, on a viewport without a
  // game and on one past those in use.
  stream->Heartbeat(0.033f);
  stream->SetViewport(9);
  stream->Heartbeat(0.033f);
}

}  // namespace

}  // namespace cameraenginezone_ktest
