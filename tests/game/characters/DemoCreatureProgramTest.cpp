// The demo disc's computer characters follow their programs in the real
// program: the enemy CREATURE01 patrols the square of its spawn point's line
// "SQUARE 1.5 1" (forward-right, back-right, back-left, forward-left), and
// stands while "FreezeTheCons" is on; the friend FRIEND01 waits 2 s, then
// walks to FRIENDGOAL and stops within 0.5 of it. Both keep following their
// programs after the start-up's "Load" has reset the game (hidden and shown
// again). The start-up runs without its cut-scene INTRO, whose script walks
// CREATURE01 itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Enemies_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/DemoLoad.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoLevel.h"

namespace democreatureprogramtest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";
constexpr float kStep = 1.0f / 60;

class DemoCreatureProgramTest : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    std::string error;
    const std::string script = disc.Root() + "/NOINTRO.TSC";
    ASSERT_TRUE(WriteStartUpWithoutCutScene(kUserTsc, script));
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), script, error)) << error;
    Start();
    gData.FixedFrames = 1.0f;
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    // Until the game is set up (its characters are generated then) and the
    // start-up's "Load" has read its slot back, which resets the game: the
    // level agent is then told to put the player where the save left it.
    for (int f = 0; f < 600 && !(Character(DemoCreatures::kFriend) && Loaded()); ++f) _CoreMainLoop();
    ASSERT_TRUE(Loaded());
    _CoreMainLoop();
  }
  void TearDown() override {
    FLAG_FreezeTheCons = 0;
    GameLayerFixture::TearDown();
  }
  static bool Loaded() { return DemoSaveLoaded(); }
  static Friends_G* Character(const char* name) {
    Game_K* game = gData.GameMgr && gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr;
    World_K* world = game ? game->GetWorldPtr() : nullptr;
    Node_K* node = world ? world->GetNodeByName(Name_K(name)).GetPtr() : nullptr;
    return node ? dynamic_cast<Friends_G*>(node->GetAgent().GetPtr()) : nullptr;
  }
  TempDisc disc;
};

// The enemy's steering point and place, and the friend's pad command, frame
// by frame.
struct Frame {
  Vec3f square;
  Vec3f enemyAt;
  int32_t friendIndex;
  Vec3f friendMove;
};

TEST_F(DemoCreatureProgramTest, TheEnemyPatrolsItsSquareAndTheFriendWaitsThenWalksToItsGoal) {
  auto* enemy = dynamic_cast<Enemies_G*>(Character(DemoCreatures::kCreature));
  Friends_G* buddy = Character(DemoCreatures::kFriend);
  ASSERT_NE(enemy, nullptr) << "CREATURE01 is an enemy";
  ASSERT_NE(buddy, nullptr) << "FRIEND01 is a friend";
  ASSERT_FALSE(buddy->IsEnemy());
  CreaturesMove_G* e = enemy->MoveCache;
  CreaturesMove_G* f = buddy->MoveCache;
  ASSERT_NE(e, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(enemy->GetSpawnPoint(), nullptr);
  EXPECT_EQ(e->homeNode, enemy->GetSpawnPoint()->node) << "the spawn point is the enemy's home";
  ASSERT_EQ(e->commandStack.GetSize(), 1);
  EXPECT_EQ(e->commandStack[0].type, PCOM_GOSQUARE);
  ASSERT_EQ(f->commandStack.GetSize(), 2);
  EXPECT_EQ(f->commandStack[0].type, PCOM_WAITFOR);
  EXPECT_EQ(f->commandStack[1].type, PCOM_GOTONODE);

  // Both move by their own walk states.
  const Vec3f goal(DemoCreatures::kFriendGoalAt[0], DemoCreatures::kFriendGoalAt[1], DemoCreatures::kFriendGoalAt[2]);
  std::vector<Frame> frames;
  for (int i = 0; i < 900; ++i) {
    _CoreMainLoop();
    frames.push_back({e->commandStack[0].pos, e->NodePtr()->GetWorldTranslation(), f->commandIndex,
                      f->lastCommand.moveDir});
  }

  // The square: the point's turns round the spawn point, forward (+z) then
  // right (+x), back, left.
  const Vec3f home(DemoCreatures::kCreatureAt[0], DemoCreatures::kCreatureAt[1], DemoCreatures::kCreatureAt[2]);
  const float h = DemoCreatures::kSquareHalfSide;
  std::vector<Vec3f> turns;
  Vec3f lastDir = VEC3F_NULL;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    Vec3f d = frames[i].square - frames[i - 1].square;
    if (d.GetNorm2() < 1e-10f) continue;
    d.Normalize();
    if (lastDir.GetNorm2() > 0 && (d - lastDir).GetNorm() > 0.5f) turns.push_back(frames[i - 1].square - home);
    lastDir = d;
  }
  const Vec3f corners[] = {{0, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {-h, 0, h}};
  ASSERT_GE(turns.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR((turns[i] - corners[i]).GetNorm(), 0.0f, 0.05f) << "turn " << i;
  // Once it has set off (its first second), the enemy walks its square close
  // behind the point.
  for (std::size_t i = 60; i < frames.size(); ++i) {
    const Vec3f gap = frames[i].square - frames[i].enemyAt;
    ASSERT_LT(Vec3f(gap.x, 0, gap.z).GetNorm(), 0.6f) << "frame " << i;
  }

  // The friend: 2 s of wait (its pad command empty), then the walk.
  std::size_t walkFrom = 0;
  while (walkFrom < frames.size() && frames[walkFrom].friendIndex == 0) ++walkFrom;
  EXPECT_NEAR(static_cast<float>(walkFrom) * kStep, DemoCreatures::kFriendWait, 3 * kStep);
  for (std::size_t i = 0; i < walkFrom; ++i) EXPECT_EQ(frames[i].friendMove, VEC3F_NULL) << i;
  ASSERT_LT(walkFrom, frames.size());
  EXPECT_NEAR(frames[walkFrom].friendMove.GetNorm(), 0.5f, 1e-4f) << "\"GOTONODE FRIENDGOAL 50\": half strength";
  EXPECT_LT(frames[walkFrom].friendMove.z, 0.0f) << "toward the goal";
  EXPECT_EQ(frames.back().friendIndex, 1) << "a goto stays current once arrived";
  EXPECT_EQ(frames.back().friendMove, VEC3F_NULL);
  const float left = (f->NodePtr()->GetWorldTranslation() - goal).GetNorm();
  EXPECT_LE(left, 0.5f);
  // The program stops pushing at the radius; the walk runs out a little past it.
  EXPECT_GT(left, 0.25f) << "it stops near the edge of its radius, not on the goal";
  std::printf("FRIEND01 waited %.2f s, walked and stopped %.2f from FRIENDGOAL; CREATURE01 turned at",
              static_cast<float>(walkFrom) * kStep, left);
  for (int i = 0; i < 5; ++i) std::printf(" (%.2f, %.2f)", turns[i].x, turns[i].z);
  std::printf("\n");

  // Frozen, the enemy stands and its point stays; thawed, it goes on.
  ASSERT_TRUE(gData.Cons->InterpCommand("FreezeTheCons"));
  _CoreMainLoop();
  const Vec3f frozenAt = e->commandStack[0].pos;
  for (int i = 0; i < 30; ++i) {
    _CoreMainLoop();
    EXPECT_EQ(e->lastCommand.moveDir, VEC3F_NULL) << i;
  }
  EXPECT_EQ(e->commandStack[0].pos, frozenAt);
  ASSERT_TRUE(gData.Cons->InterpCommand("FreezeTheCons"));
  _CoreMainLoop();
  EXPECT_GT(e->lastCommand.moveDir.GetNorm(), 0.0f);
  EXPECT_NE(e->commandStack[0].pos, frozenAt);
}

}  // namespace

}  // namespace democreatureprogramtest
