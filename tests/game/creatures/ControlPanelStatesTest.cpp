// The control-panel and fishing holds: a strafe that reaches its standing
// position early snaps onto it and stays, a strafe cut short still moves the
// index and the hero, a strafe off the panel's end is refused, an action's
// events pull its switch each time, and without their missions the states
// only play (control panel) or leave the creature alone (fishing).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "game/creatures/ControlPanelStates.h"
#include "game/creatures/FishingStates.h"
#include "tests/support/AnimatedCreature.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/PlayerStateKit.h"

namespace controlpanelstatestest {

namespace {

constexpr float kDt = 0.1f;
constexpr uint64_t kAnimEvent = 0x100;

class ControlPanel : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Ready());
    m = c.m;
    m->SetMyPos(Vec3f(0, 0, 0), false, false, true);
    game.playerAgent = c.agent;
    for (int i = 0; i < 3; ++i) panel.positions.push_back(StandingNode(Vec3f(static_cast<float>(i), 0, 0)));
    missions.panel = &panel;
  }
  // A node at the position (placed by a mover of its own, as nodes of no
  // world take their matrices).
  Node_K* StandingNode(const Vec3f& at) {
    ClassManager_K& cm = c.anims.cm();
    Node_K* n = c.anims.scene().NewNode(("POS" + std::to_string(panel.positions.size())).c_str());
    auto* mover = dynamic_cast<CreaturesMove_G*>(cm.GetPtr(cm.NewObject("CreaturesMove_G")));
    Node_KHdl h = n->GetNodeHdl();
    mover->SetNodeObject(h, 0);
    mover->nodePtr = n;
    mover->SetMyPos(at, false, false, true);
    return n;
  }
  MOVE_STATES Run(MOVE_STATES s, bool first) {
    m->currentState = m->lastRunState = s;
    m->isFirstFrame = first ? 1 : 0;
    m->isLeaving = 0;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, kDt, command);
    return m->currentState;
  }
  void Leave(MOVE_STATES s) {
    m->isLeaving = 1;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, kDt, command);
    m->isLeaving = 0;
  }
  // One frame of the state at animation time t, the creature then moved by
  // its speed as the collision pass would.
  MOVE_STATES Step(MOVE_STATES s, bool first, float t) {
    c.At(t);
    const MOVE_STATES next = Run(s, first);
    m->SetMyPos(m->GetPos(0) + m->totalSpeed * kDt, false, false, false);
    return next;
  }

  AnimatedCreature c{{{315, 1.0f}, {316, 1.0f}, {317, 1.0f}, {319, 0.5f}, {321, 0.5f}}};
  RecordingGameServices_G game;
  RecordingMissionServices missions;
  FakeControlPanel panel;
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

TEST_F(ControlPanel, AStrafeArrivingEarlyStepsExactlyOntoItsPositionAndStaysThere) {
  // The hero starts a third of the way: the strafe speed (1 a second) brings
  // it there before the animation ends.
  m->SetMyPos(Vec3f(0.3f, 0, 0), false, false, true);
  float t = 0.0f;
  MOVE_STATES s = Step(CONTROLPANEL_STRAF_RIGHT, true, t);
  EXPECT_EQ(m->currentAnim, 317);
  ExpectVecNear(m->totalSpeed, Vec3f(1, 0, 0), "the strafe speed");
  while (s == CONTROLPANEL_STRAF_RIGHT && t < 2.0f) {
    t += kDt;
    s = Step(CONTROLPANEL_STRAF_RIGHT, false, t);
    if (t > 0.75f && t < 0.95f) {
      ExpectVecNear(m->GetPos(0), Vec3f(1, 0, 0), "on the position", 1e-5f);
      EXPECT_EQ(m->totalSpeed, VEC3F_NULL) << t;
    }
  }
  EXPECT_EQ(s, CONTROLPANEL_WAIT);
  EXPECT_NEAR(t, 1.0f, 1e-4f) << "the strafe lasts its animation";
  EXPECT_EQ(panel.current, 0) << "the index moves when the strafe is left";
  Leave(CONTROLPANEL_STRAF_RIGHT);
  EXPECT_EQ(panel.current, 1);
}

TEST_F(ControlPanel, AStrafeCutShortStillMovesTheIndexAndSnapsTheHeroOntoThePosition) {
  panel.current = 2;
  m->SetMyPos(Vec3f(2, 0, 0), false, false, true);
  Step(CONTROLPANEL_STRAF_LEFT, true, 0.0f);
  Step(CONTROLPANEL_STRAF_LEFT, false, 0.1f);
  ExpectVecNear(m->totalSpeed, Vec3f(-1, 0, 0), "strafing left");
  Leave(CONTROLPANEL_STRAF_LEFT);
  EXPECT_EQ(panel.current, 1);
  ExpectVecNear(c.agent->GetNode().GetPtr()->GetTranslation(), Vec3f(1, 0, 0), "snapped");
}

TEST_F(ControlPanel, AStrafeOffTheEndOfThePanelIsRefusedWhereTheHeroStands) {
  struct Case {
    MOVE_STATES state;
    unsigned char from;
  } cases[] = {{CONTROLPANEL_STRAF_LEFT, 0}, {CONTROLPANEL_STRAF_RIGHT, 2}};
  for (const Case& k : cases) {
    panel.current = k.from;
    m->SetMyPos(Vec3f(k.from, 0, 0), false, false, true);
    EXPECT_EQ(Step(k.state, true, 0.0f), CONTROLPANEL_WAIT) << k.from;
    EXPECT_EQ(m->totalSpeed, VEC3F_NULL);
    Leave(k.state);
    EXPECT_EQ(panel.current, k.from) << "no wrap to 255";
  }
  EXPECT_TRUE(c.anims.scene().ConsoleSaid("Control panel: no standing position -1 (3 on the panel)"));
  EXPECT_TRUE(c.anims.scene().ConsoleSaid("Control panel: no standing position 3 (3 on the panel)"));
}

TEST_F(ControlPanel, EachEventOfAnActionPullsTheSwitchOfItsSideAndTheActionEndsWithItsAnimation) {
  panel.current = 1;
  Step(CONTROLPANEL_ACTION_RIGHT, true, 0.0f);
  EXPECT_EQ(m->currentAnim, 319);
  for (float t : {0.1f, 0.2f, 0.3f}) {
    m->eventFlags = t < 0.25f ? kAnimEvent : 0;
    EXPECT_EQ(Step(CONTROLPANEL_ACTION_RIGHT, false, t), CONTROLPANEL_ACTION_RIGHT);
  }
  EXPECT_EQ(panel.pulled, (std::vector<long>{3, 3})) << "two events, two pulls of the right switch";
  m->eventFlags = kAnimEvent;
  Step(CONTROLPANEL_ACTION_LEFT, true, 0.0f);
  EXPECT_EQ(panel.pulled.back(), 2) << "the left switch of the position";
  m->eventFlags = 0;
  EXPECT_EQ(Step(CONTROLPANEL_ACTION_LEFT, false, 0.5f), CONTROLPANEL_WAIT);
}

TEST_F(ControlPanel, WithoutTheMissionStrafesOnlyPlayAndActionsDoNothing) {
  missions.panel = nullptr;
  m->SetTotalSpeed(Vec3f(0, -1, 0));
  EXPECT_EQ(Step(CONTROLPANEL_STRAF_LEFT, true, 0.0f), CONTROLPANEL_STRAF_LEFT);
  EXPECT_EQ(m->currentAnim, 316);
  EXPECT_EQ(Step(CONTROLPANEL_STRAF_LEFT, false, 5.0f), CONTROLPANEL_STRAF_LEFT) << "never ends";
  m->currentAnim = 0;
  m->eventFlags = kAnimEvent;
  EXPECT_EQ(Step(CONTROLPANEL_ACTION_LEFT, true, 5.0f), CONTROLPANEL_ACTION_LEFT);
  EXPECT_EQ(m->currentAnim, 0) << "no animation either";
  EXPECT_EQ(m->totalSpeed, Vec3f(0, -1, 0));
}

TEST_F(ControlPanel, TheWaitHoldsStillAndLetsGoOfTheEdge) {
  m->EnableFlag(MoverLow(0x800));
  m->SetTotalSpeed(Vec3f(1, 0, 0));
  EXPECT_EQ(Run(CONTROLPANEL_WAIT, true), CONTROLPANEL_WAIT);
  EXPECT_EQ(m->currentAnim, 315);
  EXPECT_FALSE(m->HasFlag(MoverLow(0x800)));
  EXPECT_EQ(m->totalSpeed, VEC3F_NULL);
}

TEST_F(ControlPanel, TheFishingHoldStopsTheHeroOnlyDuringTheFishingGame) {
  for (bool fishing : {false, true}) {
    missions.active.clear();
    if (fishing) missions.active.insert(19);
    m->SetTotalSpeed(Vec3f(1, 0, 0));
    EXPECT_EQ(Run(FISHING_WAIT, true), FISHING_WAIT);
    EXPECT_EQ(m->totalSpeed, fishing ? VEC3F_NULL : Vec3f(1, 0, 0)) << fishing;
    m->SetTotalSpeed(Vec3f(1, 0, 0));
    EXPECT_EQ(Run(FISHING_WAIT, false), FISHING_WAIT);
    EXPECT_EQ(m->totalSpeed, Vec3f(1, 0, 0)) << "only its first frame";
  }
}

}  // namespace

}  // namespace controlpanelstatestest
