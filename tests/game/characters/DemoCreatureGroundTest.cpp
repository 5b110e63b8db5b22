// The demo disc's special grounds played in-process as the run of GROUND.TSC
// and GROUND.INP plays them: the start-up runs without its cut-scene, then
// the script puts PLAYER01 on each ground in turn while the fake Remote 0
// plays the run's input. On the hill's slide ground the hero slides down and
// off its edge; on the skid patch it pushes and skid-jumps with its
// momentum; on the sticky patch it wades and its jump fails; at Wall1 it
// holds the use button, climbs the face and gets up on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/DemoPlayFixture.h"
#include "tests/support/FakeInput.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCreatureGround.h"
#include "tools/demodisc/DemoLevel.h"

namespace democreaturegroundtest {

namespace {

namespace G = DemoCreatureGround;

class DemoCreatureGround : public DemoPlayFixture {
 protected:
  void Feed(long runFrame) {
    const G::Pad p = G::PadAt(runFrame);
    host::input::Sample& one = remotes.One(0);
    one.held = p.held;
    one.stick[0] = 0.0f;
    one.stick[1] = p.stickY;
    one.pointerValid = false;
  }
};

// What one ground's part of the run showed.
struct Part {
  std::string trace;
  Vec3f start{0, 0, 0}, end{0, 0, 0};
  float lowest = 1e9f, highest = -1e9f;
  std::vector<long> anims;  // the state animations, in the order they came
  float fastest = 0.0f;       // horizontal speed
};

// Whether the animations came in this order (others between them).
bool Follows(const std::vector<long>& played, std::initializer_list<long> wanted) {
  auto at = played.begin();
  for (long w : wanted) {
    at = std::find(at, played.end(), w);
    if (at == played.end()) return false;
  }
  return true;
}

TEST_F(DemoCreatureGround, TheRunSlidesSkidsWadesAndClimbsWithTheGetUp) {
  // The disc's clips stand in the player's table under the states' numbers.
  for (const auto& [id, name] : G::Rows()) EXPECT_NE(Player()->GetAnimation(id).GetPtr(), nullptr) << name;
  ASSERT_TRUE(gData.Cons->InterpCommand((std::string("Source ") + G::kScript).c_str()));
  Part parts[5];
  int k = 0;
  const Node_K* node = m->NodePtr();
  Vec3f last = node->GetWorldTranslation();
  for (long t = 0; t < G::kRunFrames; ++t) {
    Feed(t);
    _CoreMainLoop();
    const Vec3f at = node->GetWorldTranslation();
    // Each placement starts the next part.
    if ((at - last).GetNorm() > 5.0f && k < 4) ++k;
    last = at;
    Part& p = parts[k];
    if (p.trace.empty()) p.start = at;
    p.end = at;
    p.lowest = std::min(p.lowest, at.y);
    p.highest = std::max(p.highest, at.y);
    p.fastest = std::max(p.fastest, std::hypot(m->effectiveSpeed.x, m->effectiveSpeed.z));
    if (p.anims.empty() || p.anims.back() != m->currentAnim) p.anims.push_back(m->currentAnim);
    const std::string s = g_StateInfos[m->currentState].name;
    if (p.trace.size() < s.size() || p.trace.substr(p.trace.size() - s.size()) != s)
      p.trace += (p.trace.empty() ? "" : " ") + s;
  }
  ASSERT_EQ(k, 4) << "four placements";
  // Each placement is a teleport of the mover: its speed model starts afresh
  // rather than take the jump for a speed.
  for (const Part& p : parts) EXPECT_LT(p.fastest, 8.0f);
  const char* names[4] = {"slide", "skid", "sticky", "climb"};
  for (int i = 0; i < 4; ++i) {
    const Part& p = parts[i + 1];
    std::printf("PLAYER01 %s: %s; from (%.2f %.2f %.2f) to (%.2f %.2f %.2f), fastest %.2f\n", names[i],
                p.trace.c_str(), p.start.x, p.start.y, p.start.z, p.end.x, p.end.y, p.end.z, p.fastest);
  }

  // Down the hill's slide ground, off its east edge, and back on the slab.
  const Part& slide = parts[1];
  EXPECT_NE(slide.trace.find("GLISMOVE GLISJUMP"), std::string::npos) << slide.trace;
  EXPECT_EQ(slide.trace.substr(slide.trace.size() - 4), "WAIT") << slide.trace;
  EXPECT_GT(slide.end.x, -50.0f) << "past the hill's edge";
  EXPECT_NEAR(slide.end.y, 0.0f, 0.05f) << "on the slab";
  EXPECT_TRUE(Follows(slide.anims, {164, 156, 167})) << "the start, the slide, off the edge";

  // Pushed, the skid gathers speed; the skid jump carries it and lands back
  // in the skid.
  const Part& skid = parts[2];
  EXPECT_NE(skid.trace.find("SKIDWAIT SKIDJUMP SKIDWAIT"), std::string::npos) << skid.trace;
  EXPECT_TRUE(Follows(skid.anims, {236, 237, 238, 239, 236})) << "stand, push, jump, landing, stand";
  EXPECT_GT(skid.highest, G::kPatchTop + 0.5f) << "the jump";
  EXPECT_GT((skid.end - skid.start).GetNorm(), 1.0f) << "it skidded";

  // The wade goes at the sticky walk's speed, its jump fails in place.
  const Part& sticky = parts[3];
  EXPECT_NE(sticky.trace.find("STICKYWAIT STICKYRUN STICKYJUMPTRY STICKY"), std::string::npos) << sticky.trace;
  EXPECT_LE(sticky.fastest, 1.0f + 0.05f) << "never faster than tunable 80";
  EXPECT_LT(sticky.highest, G::kPatchTop + 0.05f) << "no jump";
  EXPECT_TRUE(Follows(sticky.anims, {242, 243, 244, 242})) << "stuck, wade, failed jump, stuck";

  // Up the face with the use button held, and over the top.
  const Part& climb = parts[4];
  EXPECT_NE(climb.trace.find("WALLCLIMBLAND WALLCLIMBWAIT WALLCLIMBMOVE WALLCLIMBGETUP WAIT"), std::string::npos)
      << climb.trace;
  EXPECT_TRUE(Follows(climb.anims, {125, 127, 134})) << "cling, climb up, get up";
  EXPECT_NEAR(climb.end.y, G::kFaceAt[1] + G::kFaceHalf[1], 0.05f) << "on the face's top";
  EXPECT_NEAR(climb.end.z, G::kFaceAt[2] - G::kFaceHalf[2] + 0.03f, 0.05f) << "0.08 in from the face";
}

}  // namespace

}  // namespace democreaturegroundtest
