// The demo disc's carriables played in-process on the GL device, from the
// pad: PLAYER01, put south of Crate3 facing it, presses B (the grab) and
// lifts the crate ("ScreenShot" mid-carry), presses B again (the throw) and
// the crate flies off and comes to rest on the slab; then, put on Box3's
// top by the leaf, it takes the leaf, walks off the box's north edge and
// glides, rises in the updraft there and keeps rising on the lift it was
// given once out of it, then comes down, lands and loses the leaf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Node_K.h"
#include "game/characters/Hero_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/menus/GameLayer_G.h"
#include "game/objects/volumes/FlyUpVolumeAgent_G.h"
#include "game/objects/agents/IT_Carrying.h"
#include "tests/support/DemoLoad.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/FakeInput.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoCarry.h"
#include "tools/demodisc/DemoLedge.h"

namespace democreaturecarrytest {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kB = 0x0400;

LevelAgent_G* Level() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
}
bool Loaded() { return DemoSaveLoaded(); }
bool Frozen() { return !Level() || Level()->PlayerInteractionsFreezed(); }

class DemoCreatureCarry : public GlDemoFixture {
 protected:
  void SetUp() override {
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    GlDemoFixture::SetUp();
    gData.PlatformFlags = 0;
    GetGameLayer().GetFlagsFromGame();
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }
  Game_K* Game() const { return gData.GameMgr->GetGame(0); }
  // The stick that walks the player toward the world direction, through its
  // camera's heading.
  void Pad(bool b, const Vec3f& toward) {
    Vec3f front(0, 0, 1);
    if (const Node_K* camera = Game()->GetCameraNode(0).GetPtr()) front = camera->GetRotInWorld() * VEC3F_FRONT;
    front.y = 0.0f;
    if (front.GetNorm2() > 0.000001f) front.Normalize();
    const Vec3f right(front.z, 0.0f, -front.x);
    host::input::Sample& one = remotes.One(0);
    one.held = b ? kB : 0;
    one.stick[0] = toward * right;
    one.stick[1] = toward * front;
    one.pointerValid = false;
  }
  void Note() {
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.size() < s.size() || trace.substr(trace.size() - s.size()) != s) trace += (trace.empty() ? "" : " ") + s;
  }
  // Frames until the state is reached (or the count runs out).
  bool RunUntil(MOVE_STATES state, int frames, bool b, const Vec3f& toward) {
    for (int f = 0; f < frames; ++f) {
      Pad(b, toward);
      _CoreMainLoop();
      Note();
      if (m->currentState == state) return true;
    }
    return false;
  }
  // Puts the player, standing, at the point facing the direction.
  void PutAt(const Vec3f& at, const Vec3f& facing) {
    m->SetMyPosAndRot(at, Quat(VEC3F_FRONT, facing), true, true, true);
    m->ForceCurrentState(WAIT);
    RunUntil(INVALIDSTATE, 30, false, VEC3F_NULL);
  }
  Vec3f Pos() const { return m->NodePtr()->GetWorldTranslation(); }

  FakeRemotes remotes;
  CreaturesMove_G* m = nullptr;
  std::string trace;

 private:
  GameLayer_K saved_;
};

}  // namespace

TEST_F(DemoCreatureCarry, ThePlayerThrowsTheCrateAgainstTheSlabAndGlidesOffBox3WithTheLeaf) {
  StartOnGl("carry", true, true);
  gData.FixedFrames = 1.0f;
  RunUntilShown();
  for (int f = 0; f < 300 && !Loaded(); ++f) _CoreMainLoop();
  EndDemoCutScene();
  for (int f = 0; f < 120 && Frozen(); ++f) _CoreMainLoop();
  ASSERT_FALSE(Frozen());
  auto* hero = dynamic_cast<Hero_G*>(Game()->GetPlayer(0).GetPtr());
  ASSERT_NE(hero, nullptr);
  m = hero->MoveCache;
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->HasFlag(MoverLow(0x8))) << "the game's player mover, which activity clipping leaves awake";

  Node_K* crate = NodeOf(DemoLedge::kCrate);
  Node_K* leaf = NodeOf(DemoCarry::kLeaf);
  ASSERT_TRUE(crate && leaf);
  auto* crateAgent = dynamic_cast<IT_Carrying*>(crate->GetAgent().GetPtr());
  auto* leafAgent = dynamic_cast<IT_Carrying*>(leaf->GetAgent().GetPtr());
  ASSERT_NE(crateAgent, nullptr) << "the level made the crate a carriable" << errors;
  ASSERT_NE(leafAgent, nullptr);
  EXPECT_EQ(leafAgent->objectFlags, IT_Carrying::FLY);
  EXPECT_FLOAT_EQ(leafAgent->flyCoefGravity, DemoCarry::kLeafGravity);
  EXPECT_FLOAT_EQ(crateAgent->radiusScale, 1.2f);
  auto* crateMover = dynamic_cast<ObjectThrow_K*>(crateAgent->GetObjectMove().GetPtr());
  ASSERT_NE(crateMover, nullptr);

  // South of the crate, facing it: B grabs it and the pick-up lifts it.
  const Vec3f north(0, 0, 1);
  PutAt(Vec3f(DemoLedge::kCrateAt[0], 0, DemoLedge::kCrateAt[2] - 1.3f), north);
  trace.clear();
  Note();
  RunUntil(INVALIDSTATE, 4, true, VEC3F_NULL);
  ASSERT_TRUE(RunUntil(CARRYWAIT, 120, false, VEC3F_NULL)) << trace;
  EXPECT_EQ(trace, "WAIT CARRYSTART CARRYPICKUP CARRYWAIT");
  EXPECT_EQ(m->GetCarrying().GetPtr(), crateMover);
  RunUntil(INVALIDSTATE, 20, false, VEC3F_NULL);
  const Vec3f held = crate->GetWorldTranslation();
  EXPECT_GT(held.y, DemoLedge::kCrateAt[1] + 0.3f) << "lifted";
  std::printf("PLAYER01: %s; the crate held at %.2f %.2f %.2f\n", trace.c_str(), held.x, held.y, held.z);
  const std::string shot = Shot();
  EXPECT_EQ(Capture("identify -format '%w %h' " + shot), "640 480");
  if (const char* keep = std::getenv("KALVU_KEEP_SHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

  // B again throws it: it leaves the hands and comes to rest on the slab.
  trace.clear();
  Note();
  RunUntil(INVALIDSTATE, 4, true, VEC3F_NULL);
  ASSERT_TRUE(RunUntil(WAIT, 120, false, VEC3F_NULL)) << trace;
  EXPECT_EQ(trace, "CARRYWAIT CARRYEND CARRYENDDROP WAIT");
  EXPECT_EQ(m->GetCarrying().GetPtr(), nullptr);
  Vec3f last = crate->GetWorldTranslation();
  int still = 0;
  for (int f = 0; f < 600 && still < 30; ++f) {
    _CoreMainLoop();
    const Vec3f now = crate->GetWorldTranslation();
    still = (now - last).GetNorm() < 1e-4f ? still + 1 : 0;
    last = now;
  }
  EXPECT_GE(still, 30) << "at rest";
  EXPECT_NEAR(last.y, DemoLedge::kCrateHalf, 0.1f) << "on the slab";
  EXPECT_GT(last.z, held.z) << "thrown forward";
  std::printf("PLAYER01: %s; the crate rests at %.2f %.2f %.2f\n", trace.c_str(), last.x, last.y, last.z);

  // On Box3's top south of the leaf: the grab takes it, the walk north
  // leaves the top, the glide rides the updraft north of the box, comes
  // down and lands, and the leaf is lost.
  const float top = DemoLedge::kBoxAt[1] + DemoLedge::kBoxHalf;
  PutAt(Vec3f(DemoCarry::kLeafStartAt[0], DemoCarry::kLeafStartAt[1], DemoCarry::kLeafStartAt[2]), north);
  EXPECT_NEAR(Pos().y, top, 0.06f) << "on the top";
  trace.clear();
  Note();
  RunUntil(INVALIDSTATE, 4, true, VEC3F_NULL);
  ASSERT_TRUE(RunUntil(CARRYWAIT, 120, false, VEC3F_NULL)) << trace;
  EXPECT_EQ(m->GetCarrying().GetPtr(), leafAgent->GetObjectMove().GetPtr());
  ASSERT_TRUE(RunUntil(FLY, 240, false, north)) << trace;
  const float takeOff = Pos().y;

  // The glide, frame by frame: its height, the updraft's push where it is,
  // and its vertical speed.
  struct Sample {
    float y, push, vy;
  };
  std::vector<Sample> glide;
  for (int f = 0; f < 900 && m->currentState == FLY; ++f) {
    RunUntil(INVALIDSTATE, 1, false, north);
    glide.push_back({Pos().y, FlyUpVolumeAgent_G::GetForceVolumes(m->GetPos(0)), m->effectiveSpeed.y});
  }
  // The updraft slows the glide's first seconds, but not below the sink a
  // glider lands on (0.02 a second): it glides on down to the slab.
  ASSERT_FALSE(glide.empty());
  EXPECT_LT(glide.back().y, 0.1f) << "the glide lands on the slab, not in the updraft's air";
  ASSERT_TRUE(RunUntil(WAIT, 300, false, VEC3F_NULL)) << trace;
  const float lowest = Pos().y;
  // In the updraft the glide rises; once out of it, it keeps rising on the
  // speed it was given until that is spent, and never rises again.
  std::size_t firstIn = glide.size(), lastIn = 0;
  for (std::size_t i = 0; i < glide.size(); ++i)
    if (glide[i].push > 0.0f) firstIn = std::min(firstIn, i), lastIn = i;
  ASSERT_LT(firstIn, glide.size()) << "the glide meets the updraft";
  float lowIn = glide[firstIn].y;
  for (std::size_t i = firstIn; i <= lastIn; ++i) lowIn = std::min(lowIn, glide[i].y);
  const float rise = glide[lastIn].y - lowIn;
  EXPECT_GT(rise, 0.02f) << "lifted in the updraft";
  ASSERT_LT(lastIn + 1, glide.size());
  EXPECT_GT(glide[lastIn + 1].vy, 0.0f) << "the lift outlasts the updraft";
  std::size_t spent = lastIn + 1;
  while (spent < glide.size() && glide[spent].vy > 0.0f) ++spent;
  float afterRise = 0.0f;
  for (std::size_t i = spent + 1; i < glide.size(); ++i) {
    EXPECT_EQ(glide[i].push, 0.0f);
    afterRise = std::max(afterRise, glide[i].y - glide[i - 1].y);
  }
  EXPECT_LE(afterRise, 1e-4f) << "no rise once the lift is spent";
  std::printf("PLAYER01: %s; glided from %.2f, met the updraft after %zu frames at %.2f, rose %.2f in it (%zu "
              "frames), kept rising %zu frames after it, glided %zu frames, down to %.2f at z %.2f\n",
              trace.c_str(), takeOff, firstIn, glide[firstIn].y, rise, lastIn + 1 - firstIn, spent - lastIn - 1, glide.size(), lowest,
              Pos().z);
  EXPECT_NE(trace.find("CARRYWAIT CARRYWALK FLY FLYLAND WAIT"), std::string::npos) << trace;
  EXPECT_NEAR(lowest, 0.0f, 0.05f) << "down on the slab";
  EXPECT_GT(Pos().z, DemoCarry::kUpdraftAt[2] + DemoCarry::kUpdraftSize[2] / 2) << "beyond the updraft";
  EXPECT_EQ(m->GetCarrying().GetPtr(), nullptr);
  EXPECT_TRUE(leaf->GetFlag() & Node_K::NF_HIDDEN) << "the leaf is lost";
}

}  // namespace democreaturecarrytest
