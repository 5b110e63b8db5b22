// The program of AI commands of a computer character: the dispatch of a
// frame (first frames, hand-overs, the bound on them), the appending and its
// checks, the movement commands, the enemies' patterns and their gate, and
// the programs the friends' and enemies' keyword lines build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/PopupMenu_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Spline_K.h"
#include "game/characters/Enemies_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/GameLayerFixture.h"

namespace creatureprogramtest {

namespace {

// What one frame of the program gave.
struct Frame {
  // ran is the answer of GetMachineCommand: 1 when a command ran, 0 when the program was done or
  // was stopped for the frame. The other fields are read after the call, so they describe the
  // command current at the end of the frame, not the one it began with.
  int ran;
  int32_t index;
  uint8_t first;
  Vec3f stick, moveDir, pos;
};

class CreatureProgramTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    // Reports are looked for in stderr, so the capture starts before the test body. GoogleTest
    // allows one capture at a time, so TearDown has to end this one.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    // The flag is global. A test may leave it on, as the one that uses the menu item does, and the
    // enemies of the next test would then stand still.
    FLAG_FreezeTheCons = 0;
    StartedGameLayerFixture::TearDown();
  }

  static Node_K* NewNode(const Vec3f& at) {
    Node_KHdl h(gData.ClassMgr->NewObject("Node_K"));
    Node_K* n = h.GetPtr();
    n->SetTranslation(at);
    n->InitNode(false);
    return n;
  }
  static UserDefine_K* Text(const char* text) {
    auto* u = dynamic_cast<UserDefine_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("UserDefine_K")));
    // The text has to be set before MakeCommandList, which builds the list from it.
    u->GetCmd().SetText(text, static_cast<long>(std::strlen(text)));
    u->GetCmd().MakeCommandList();
    return u;
  }
  // A registered character of the class on a node of its own at `at`, its
  // node carrying the text when given.
  template <class A = Friends_G>
  A* Character(const char* cls, const Vec3f& at = VEC3F_NULL, const char* text = nullptr) {
    auto* a = dynamic_cast<A*>(Sm()->NewAgent(cls).GetPtr());
    EXPECT_NE(a, nullptr);
    if (!a) return nullptr;
    Node_KHdl node = NewNode(at)->GetNodeHdl();
    // Put on the node before the character takes it and registers. The spawn point test keeps the
    // same order, and there the enemy's program is ready once it is registered.
    if (text) node.GetPtr()->SetUserDefine(Text(text));
    a->UseNode(node);
    Game_KHdl none;
    a->RegisterWithGame(none);
    EXPECT_NE(a->MoveCache, nullptr);
    if (a->MoveCache) a->MoveCache->UpdateFastPtrs();
    return a;
  }
  CreaturesMove_G* Mover(const Vec3f& at = VEC3F_NULL) {
    Friends_G* f = Character("Friends_G", at);
    return f ? f->MoveCache : nullptr;
  }
  // An enemy whose home is a node at `home`.
  CreaturesMove_G* Enemy(const Vec3f& at, const Vec3f& home) {
    Enemies_G* e = Character<Enemies_G>("Enemies_G", at);
    if (!e) return nullptr;
    // The patterns run around this node and not around the place where the enemy stands, which is
    // why the two positions are given separately.
    e->MoveCache->homeNode = NewNode(home)->GetNodeHdl();
    return e->MoveCache;
  }

  static std::vector<Frame> Run(CreaturesMove_G* m, int frames, float dt) {
    std::vector<Frame> out;
    for (int f = 0; f < frames; ++f) {
      PCommand_K cmd;
      const int ran = m->GetMachineCommand(dt, cmd);
      // An exhausted program leaves the index past its last command, so it is compared with the
      // size before it is used. The position is then the null vector.
      const PCom_K* com = m->commandIndex < m->commandStack.GetSize() ? &m->commandStack[m->commandIndex] : nullptr;
      out.push_back({ran, m->commandIndex, m->commandFirstFrame, cmd.stick, cmd.moveDir, com ? com->pos : VEC3F_NULL});
    }
    return out;
  }
  static PCom_K Com(int32_t type, float speed = 0, float radius = 0, float size = 0) {
    PCom_K c;
    c.type = type;
    c.speed = speed;
    c.radius = radius;
    c.size = size;
    return c;
  }
  static std::vector<int32_t> Types(const CreaturesMove_G* m) {
    std::vector<int32_t> t;
    for (long i = 0; i < m->commandStack.GetSize(); ++i) t.push_back(m->commandStack[i].type);
    return t;
  }
  // How often the reports so far hold the text.
  long Errors(const char* part) {
    // Fetching the captured text ends the capture, so the text is appended to reports_ and a new
    // capture begins. The count covers the whole test so far, which is why callers compare it with
    // an earlier one.
    reports_ += testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    long n = 0;
    for (std::size_t at = reports_.find(part); at != std::string::npos; at = reports_.find(part, at + 1)) ++n;
    return n;
  }

 private:
  std::string reports_;
};

TEST_F(CreatureProgramTest, CommandsHandOverInTheSameFrameWithTheirFirstFrame) {
  CreaturesMove_G* m = Mover();
  ASSERT_NE(m, nullptr);

  // An exhausted program answers 0; a command appended to it runs at the
  // next call, starting with its first frame.
  m->PCom_GOTONODE(true, "NOWHERE", 1.0f, 0.5f);
  EXPECT_EQ(Run(m, 1, 0.1f)[0].ran, 0) << "the missing node is skipped, the program is done";
  m->PCom_WAITFOR(false, 5.0f);
  Frame f = Run(m, 1, 0.1f)[0];
  EXPECT_EQ(f.ran, 1);
  EXPECT_EQ(f.index, 1);
  EXPECT_EQ(f.first, 1);
  EXPECT_FLOAT_EQ(m->commandTime, 0.1f) << "0 during its first frame, then the step";

  // A missing node then a wait: the wait starts in the same frame.
  m->PCom_GOTONODE(true, "NOWHERE", 1.0f, 0.5f);
  m->PCom_WAITFOR(false, 1.0f);
  f = Run(m, 1, 0.1f)[0];
  EXPECT_EQ(f.ran, 1);
  EXPECT_EQ(f.index, 1);
  EXPECT_EQ(f.first, 1);

  // A wait of two seconds then a restart: the wait runs again, first frame
  // set, in the frame in which it ends (the time exceeds 2 at the ninth step).
  m->PCom_WAITFOR(true, 2.0f);
  m->PCom_RESTART(false);
  const std::vector<Frame> frames = Run(m, 11, 0.25f);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(frames[i].index, 0) << i;
    // In frame i the wait has lasted i * 0.25 seconds. Frame 8 sees exactly 2, which does not
    // exceed 2. Frame 9 sees 2.25, so the wait ends, the restart goes back to index 0 and the
    // first frame is set again.
    EXPECT_EQ(frames[i].first, i == 0 || i == 9 ? 1 : 0) << i;
  }

  // A reset keeps the storage, a restart the commands.
  const long capacity = m->commandStack.GetCapacity();
  m->ResetCommandStack();
  EXPECT_EQ(m->commandStack.GetSize(), 0);
  EXPECT_EQ(m->commandStack.GetCapacity(), capacity);
  m->PCom_WAITFOR(false, 0.0f);
  m->PCom_WAITFOR(false, 9.0f);
  // The wait of 0 is over on the second frame, so after three the second command is current and
  // the restart has something to go back from.
  Run(m, 3, 0.1f);
  ASSERT_EQ(m->commandIndex, 1);
  m->ReStartCommandStack();
  EXPECT_EQ(m->commandStack.GetSize(), 2);
  f = Run(m, 1, 0.1f)[0];
  EXPECT_EQ(f.index, 0);
  EXPECT_EQ(f.first, 1);
}

TEST_F(CreatureProgramTest, AProgramThatNeverSettlesStopsForTheFrameAndIsReportedOnce) {
  struct Case {
    const char* what;
    std::vector<PCom_K> program;
  };
  // Names a node that does not exist, so the command is skipped. Together with a restart, nothing
  // in the program ever takes up a frame.
  PCom_K missing = Com(PCOM_GOTONODE);
  std::strcpy(missing.name, "NOWHERE");
  const Case cases[] = {
      {"a restart alone", {Com(PCOM_RESTART)}},
      {"skipped commands and a restart", {missing, missing, Com(PCOM_RESTART)}},
  };
  for (const Case& c : cases) {
    CreaturesMove_G* m = Mover();
    ASSERT_NE(m, nullptr);
    for (const PCom_K& com : c.program) m->PCom_AddCommand(false, com);
    const long before = Errors("hands over without end");
    const std::vector<Frame> frames = Run(m, 3, 0.1f);
    for (const Frame& f : frames) EXPECT_EQ(f.ran, 0) << c.what;
    // Three frames were run but a single report is added, so the report does not repeat with each
    // frame.
    EXPECT_EQ(Errors("hands over without end"), before + 1) << c.what;
  }
  // The longest honest chain still runs: a skip, an ended wait, a restart,
  // the skip again, then the wait's new first frame.
  CreaturesMove_G* m = Mover();
  m->PCom_AddCommand(false, missing);
  m->PCom_WAITFOR(false, 0.0f);
  m->PCom_RESTART(false);
  // Leaves the wait current after its first frame, so that the next frame has to go through the
  // whole chain.
  Run(m, 1, 0.1f);
  const Frame f = Run(m, 1, 0.1f)[0];
  EXPECT_EQ(f.ran, 1);
  EXPECT_EQ(f.index, 1);
  EXPECT_EQ(f.first, 1);
}

TEST_F(CreatureProgramTest, AppendingRefusesUnknownTypesAndCutsLongNames) {
  CreaturesMove_G* m = Mover();
  ASSERT_NE(m, nullptr);
  for (int32_t type : {-1, 24, 1000}) {
    // Counted anew in each round, since Errors adds up over the test. Each unknown type must
    // answer false, add one report and leave the stack empty.
    const long before = Errors("no command of type");
    EXPECT_FALSE(m->PCom_AddCommand(false, Com(type))) << type;
    EXPECT_EQ(Errors("no command of type"), before + 1) << type;
  }
  EXPECT_EQ(m->commandStack.GetSize(), 0);

  const std::string longName(40, 'N');
  // A name that is too long is cut, not refused: of the 40 characters 31 are kept, the command is
  // added and the answer is still true.
  EXPECT_TRUE(m->PCom_GOTONODE(false, longName.c_str(), 1.0f, 0.5f));
  EXPECT_EQ(Errors("is longer than 31 characters"), 1);
  ASSERT_EQ(m->commandStack.GetSize(), 1);
  EXPECT_EQ(std::string(m->commandStack[0].name), longName.substr(0, 31));
  EXPECT_TRUE(m->PCom_GOTONODE(false, longName.substr(0, 31).c_str(), 1.0f, 0.5f));
  EXPECT_EQ(Errors("is longer than 31 characters"), 1) << "31 characters fit";
}

TEST_F(CreatureProgramTest, SteeringArrivesWithinItsRadiusAndNeverPushesBelowTheLeast) {
  // stick is the push expected. In the first case the height of 3 does not count, which leaves
  // 0.4, within the radius of 0.5. In the second the speed of 0.05 is raised to 0.1. In the third
  // the target is 4 away along -z, so the push is the whole 0.7 in that direction.
  struct Case {
    const char* what;
    Vec3f target;
    float speed, radius;
    Vec3f stick;
  } cases[] = {
      {"0.4 away, radius 0.5: arrived", {0.4f, 3.0f, 0}, 1.0f, 0.5f, {0, 0, 0}},
      {"radius -1 never arrives, at least 0.1", {0.4f, 0, 0}, 0.05f, -1.0f, {0.1f, 0, 0}},
      {"far: the full strength, height ignored", {0, 5.0f, -4.0f}, 0.7f, 0.5f, {0, 0, -0.7f}},
  };
  for (const Case& c : cases) {
    CreaturesMove_G* m = Mover();
    ASSERT_NE(m, nullptr);
    m->PCom_GOTOABSPOS(true, c.target, c.speed, c.radius);
    // Two frames, so that both the first frame and a later one are covered. A goto that has
    // arrived stays current with a null stick instead of handing over.
    const std::vector<Frame> frames = Run(m, 2, 0.1f);
    for (const Frame& f : frames) {
      EXPECT_EQ(f.index, 0) << c.what << ": stays current";
      EXPECT_NEAR((f.stick - c.stick).GetNorm(), 0.0f, 1e-5f) << c.what;
      EXPECT_NEAR((f.moveDir - c.stick).GetNorm(), 0.0f, 1e-5f) << c.what;
    }
  }
}

TEST_F(CreatureProgramTest, WaitingForNoTimeEndsOnTheSecondFrame) {
  CreaturesMove_G* m = Mover();
  ASSERT_NE(m, nullptr);
  m->PCom_WAITFOR(true, 0.0f);
  m->PCom_WAITFOR(false, 9.0f);
  // During its first frame the wait's time is 0, which does not exceed 0, so it holds that frame.
  // On the second the time is 0.1 and the next wait starts at once.
  const std::vector<Frame> frames = Run(m, 2, 0.1f);
  EXPECT_EQ(frames[0].index, 0);
  EXPECT_EQ(frames[1].index, 1);
  EXPECT_EQ(frames[1].first, 1);
}

TEST_F(CreatureProgramTest, AGotoNodeFollowsItsNodeAndSkipsOnceItIsGone) {
  CreaturesMove_G* m = Mover();
  ASSERT_NE(m, nullptr);
  Node_K* goal = NewNode({0, 0, 6});
  PCom_K go = Com(PCOM_GOTONODE, 1.0f, 0.5f);
  // The command gets the node's handle directly, without a name. The node is looked up through it
  // on each frame, as the change of direction from +z to +x shows.
  go.node = goal->GetNodeHdl();
  m->PCom_AddCommand(true, go);
  m->PCom_WAITFOR(false, 9.0f);
  Frame f = Run(m, 1, 0.1f)[0];
  EXPECT_EQ(f.index, 0);
  EXPECT_NEAR((f.stick - Vec3f(0, 0, 1)).GetNorm(), 0.0f, 1e-5f);
  goal->SetTranslation({6, 0, 0});
  goal->InitNode(false);
  f = Run(m, 1, 0.1f)[0];
  EXPECT_NEAR((f.stick - Vec3f(1, 0, 0)).GetNorm(), 0.0f, 1e-5f) << "the node may move";
  // The handle no longer leads to a node, so the command counts as missing and is skipped, rather
  // than steering for the last known place.
  gData.ClassMgr->DeleteHandle(goal->GetNodeHdl());
  f = Run(m, 1, 0.1f)[0];
  EXPECT_EQ(f.index, 1) << "gone: the next command starts in the same frame";
  EXPECT_EQ(f.first, 1);
}

TEST_F(CreatureProgramTest, ANameThatFindsNothingIsSkippedExceptByTheLoopingFollower) {
  // index is the command current after one frame: 1 where the missing target was skipped in favour
  // of the wait, 0 for PCOM_FS_CONST, which stays current. It still gives no push.
  struct Case {
    int32_t type;
    int32_t index;
  } cases[] = {{PCOM_GOTONODE, 1}, {PCOM_AVOIDNODE, 1}, {PCOM_FOLLOWSPLINE, 1}, {PCOM_FS_CONST, 0}};
  for (const Case& c : cases) {
    CreaturesMove_G* m = Mover();
    ASSERT_NE(m, nullptr);
    PCom_K com = Com(c.type, 1.0f, 0.5f);
    std::strcpy(com.name, "NOWHERE");
    m->PCom_AddCommand(true, com);
    m->PCom_WAITFOR(false, 9.0f);
    const Frame f = Run(m, 1, 0.1f)[0];
    EXPECT_EQ(f.index, c.index) << c.type;
    EXPECT_EQ(f.stick, VEC3F_NULL) << c.type;
    EXPECT_EQ(f.moveDir, VEC3F_NULL) << c.type;
  }
  // A spline of no length counts as missing: the tracking divides by it.
  CreaturesMove_G* m = Mover();
  auto* flat = dynamic_cast<Spline_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("Spline_K")));
  ASSERT_NE(flat, nullptr);
  SplinePointArray_K points;
  // Two equal points give a spline of length 0.
  for (const Vec3f& p : {Vec3f(1, 0, 1), Vec3f(1, 0, 1)}) points.Add(p);
  flat->BuildSpline(points);
  Node_K* carrier = NewNode({0, 0, 0});
  carrier->SetObject(flat);
  PCom_K follow = Com(PCOM_FOLLOWSPLINE, 1.0f, 0.0f);
  follow.node = carrier->GetNodeHdl();
  m->PCom_AddCommand(true, follow);
  m->PCom_WAITFOR(false, 9.0f);
  EXPECT_EQ(Run(m, 1, 0.1f)[0].index, 1);
}

TEST_F(CreatureProgramTest, AFollowedSplineOfLengthEightAimsAtItsEndAtOnce) {
  CreaturesMove_G* m = Mover({0, 0, 0});
  ASSERT_NE(m, nullptr);
  auto* spline = dynamic_cast<Spline_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("Spline_K")));
  ASSERT_NE(spline, nullptr);
  SplinePointArray_K points;
  for (const Vec3f& p : {Vec3f(0, 0, 0), Vec3f(0, 0, 4), Vec3f(0, 0, 8)}) points.Add(p);
  spline->BuildSpline(points);
  ASSERT_NEAR(spline->GetTotalLength(), 8.0f, 1e-3f);
  // The spline's points are relative to the node that carries it, so with the carrier at x = 10
  // the end (0, 0, 8) lies at (10, 0, 8) in the world.
  Node_K* carrier = NewNode({10, 0, 0});
  carrier->SetObject(spline);
  PCom_K follow = Com(PCOM_FOLLOWSPLINE, 1.0f, 0.0f);
  follow.node = carrier->GetNodeHdl();
  m->PCom_AddCommand(true, follow);
  const Frame f = Run(m, 1, 0.1f)[0];
  EXPECT_EQ(f.index, 0);
  EXPECT_NEAR((f.pos - Vec3f(10, 0, 8)).GetNorm(), 0.0f, 1e-3f) << "the end, in world space";
  // The command was given a radius of 0. The new value is written into the stored command itself.
  EXPECT_FLOAT_EQ(m->commandStack[0].radius, 0.2f) << "aimed at the end: arrival radius 0.2";
}

TEST_F(CreatureProgramTest, TheSquarePatternVisitsItsCornersInOrder) {
  CreaturesMove_G* m = Enemy({0, 0, 0}, {0, 0, 0});
  ASSERT_NE(m, nullptr);
  // The size of 2 is the distance from the home node to each side, so the square runs from -2 to 2
  // on both axes.
  m->PCom_AddCommand(true, Com(PCOM_GOSQUARE, 1.0f, 0.2f, 2.0f));
  // The point's turns, where it changes leg.
  std::vector<Vec3f> corners;
  Vec3f lastDir = VEC3F_NULL, lastPos = VEC3F_NULL;
  for (const Frame& f : Run(m, 600, 0.05f)) {
    const Vec3f d = f.pos - lastPos;
    // Frames in which the point did not move are passed over, as they have no direction to
    // normalise.
    if (d.GetNorm2() > 1e-8f) {
      Vec3f u = d;
      u.Normalize();
      // Compares unit vectors: a right-angle turn differs by about 1.41, going straight on by
      // about 0. The corner is the position before the turn, and the first move has no earlier
      // direction to compare with.
      if (lastDir.GetNorm2() > 0 && (u - lastDir).GetNorm() > 0.5f) corners.push_back(lastPos);
      lastDir = u;
    }
    lastPos = f.pos;
  }
  ASSERT_GE(corners.size(), 5u);
  // Forward is +z, right +x; the first turn is the middle of the front side.
  const Vec3f want[] = {{0, 0, 2}, {2, 0, 2}, {2, 0, -2}, {-2, 0, -2}, {-2, 0, 2}};
  // The tolerance allows for a corner that is passed between two frames.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR((corners[i] - want[i]).GetNorm(), 0.0f, 0.1f) << i;
}

TEST_F(CreatureProgramTest, TheRoundPatternOfNoSizeRunsACircleOfOne) {
  // The enemy stands about 5.66 from its home, so it is at least 4.66 from a circle of radius 1
  // around it, far outside the arrival radius of 0.2. The stick therefore cannot be idle because
  // it has arrived.
  CreaturesMove_G* m = Enemy({5, 0, 5}, {1, 0, 1});
  ASSERT_NE(m, nullptr);
  m->PCom_AddCommand(true, Com(PCOM_GOROUND, 1.0f, 0.2f, 0.0f));
  for (const Frame& f : Run(m, 20, 0.1f)) {
    EXPECT_NEAR((f.pos - Vec3f(1, 0, 1)).GetNorm(), 1.0f, 1e-3f) << "the table cosine";
    EXPECT_GT(f.stick.GetNorm(), 0.5f) << "far from the circle: it walks";
  }
}

TEST_F(CreatureProgramTest, OnlyTheTwelveNearestEnemiesRunTheirPatternAndTheFreezeStopsThemAll) {
  std::vector<CreaturesMove_G*> enemies;
  for (int i = 0; i < 20; ++i) {
    // Each stands 5 from its own home with a circle of 2, hence at least 3 from its target. An
    // idle stick must then come from the rank and not from arrival.
    CreaturesMove_G* m = Enemy({static_cast<float>(i), 0, 5}, {static_cast<float>(i), 0, 0});
    ASSERT_NE(m, nullptr);
    // Set by hand, counting from 1, so i < 12 below stands for the ranks 1 to 12.
    m->distanceRank = i + 1;
    m->PCom_AddCommand(true, Com(PCOM_GOROUND, 1.0f, 0.2f, 2.0f));
    enemies.push_back(m);
  }
  for (int i = 0; i < 20; ++i) {
    const Frame f = Run(enemies[i], 1, 0.1f)[0];
    EXPECT_EQ(f.stick.GetNorm() > 0, i < 12) << "rank " << i + 1;
  }

  CreaturesMove_G* m = enemies[0];
  ASSERT_TRUE(gData.Cons->InterpCommand("FreezeTheCons"));
  // Remembered to show that the freeze also stops the pattern's clock: five frozen frames add
  // nothing, and the first one after them adds its own 0.1.
  const float patternTime = m->commandTimer;
  for (const Frame& f : Run(m, 5, 0.1f)) EXPECT_EQ(f.stick.GetNorm(), 0.0f) << "frozen";
  EXPECT_EQ(m->commandTimer, patternTime);
  // The same console command switches the freeze off again.
  ASSERT_TRUE(gData.Cons->InterpCommand("FreezeTheCons"));
  const Frame f = Run(m, 1, 0.1f)[0];
  EXPECT_GT(f.stick.GetNorm(), 0.0f) << "it resumes";
  EXPECT_NEAR(m->commandTimer, patternTime + 0.1f, 1e-5f) << "where its pattern time left off";
  // The pattern goes on without a new first frame, so it was held and not restarted.
  EXPECT_EQ(f.first, 0);

  // The debug menu's cheat item shows and switches the same byte.
  PopupItem_K* item = gData.Cons->GetPopupMenu() ? gData.Cons->GetPopupMenu()->FindItem(40133) : nullptr;
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->text, "Freeze the Cons    (fzc)");
  item->action(item);
  EXPECT_EQ(FLAG_FreezeTheCons, 1);
  // action changed the flag, and stateProc now copies it into the item's state. The flag stays on
  // here until TearDown clears it.
  item->stateProc(item);
  EXPECT_EQ(item->state, 1);
}

TEST_F(CreatureProgramTest, APatternGivenToACreatureThatIsNoEnemyStands) {
  CreaturesMove_G* m = Mover();
  ASSERT_NE(m, nullptr);
  // Given a home like an enemy's, so that the lack of one cannot be what keeps the friend in
  // place.
  m->homeNode = NewNode({3, 0, 3})->GetNodeHdl();
  for (int32_t type : {PCOM_GOROUND, PCOM_GOLINE, PCOM_GOSQUARE, PCOM_DONTMOVE, PCOM_CHASE}) {
    m->PCom_AddCommand(true, Com(type, 1.0f, 0.2f, 2.0f));
    for (const Frame& f : Run(m, 3, 0.1f)) {
      // The command still counts as running and holds the frame. It just gives no push.
      EXPECT_EQ(f.ran, 1) << type;
      EXPECT_EQ(f.stick.GetNorm(), 0.0f) << type;
    }
  }
}

TEST_F(CreatureProgramTest, AFriendPushesTheCommandsOfItsLinesInOrder) {
  Node_K* here = NewNode({4, 0, 4});
  (void)here;
  // speed and radius are those of the first command pushed. The number after a goto's name is a
  // percentage, so 25 gives 0.25, while a missing number or 0 gives 0.4. A wait keeps its seconds
  // in speed, which is why WAITFOR 2 expects 2. STAY and the unknown DANCE push nothing.
  struct Case {
    const char* text;
    std::vector<int32_t> types;
    float speed, radius;
  } cases[] = {
      {"WAITFOR 2;GOTONODE FRIENDGOAL 50;STAY;RESTART",
       {PCOM_WAITFOR, PCOM_GOTONODE, PCOM_RESTART},
       2.0f,
       0.0f},
      {"gotonode GOAL", {PCOM_GOTONODE}, 0.4f, 0.5f},
      {"GOTONODE GOAL 0", {PCOM_GOTONODE}, 0.4f, 0.5f},
      {"GOTONODE GOAL 25", {PCOM_GOTONODE}, 0.25f, 0.5f},
      {"AVOIDNODE ROCK 50 3", {PCOM_AVOIDNODE}, 0.5f, 3.5f},
      {"FOLLOWSPLINE PATH x 2", {PCOM_FOLLOWSPLINE}, 0.4f, 2.0f},
      {"FS_CONST PATH", {PCOM_FS_CONST}, 0.4f, 0.0f},
      {"GOTONODERAND NOWHERE 50 4;WAITFOR 1", {PCOM_WAITFOR}, 1.0f, 0.0f},
      {"DANCE;WAITFOR x", {PCOM_WAITFOR}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Friends_G* f = Character("Friends_G", VEC3F_NULL, c.text);
    ASSERT_NE(f, nullptr);
    CreaturesMove_G* m = f->MoveCache;
    // Emptied first, so that the commands compared below come from this one call.
    m->ResetCommandStack();
    f->GetCommandsFromUserdefine();
    EXPECT_EQ(Types(m), c.types) << c.text;
    if (m->commandStack.GetSize() == 0) continue;
    EXPECT_FLOAT_EQ(m->commandStack[0].speed, c.speed) << c.text;
    EXPECT_FLOAT_EQ(m->commandStack[0].radius, c.radius) << c.text;
  }
  EXPECT_EQ(Errors("no node NOWHERE"), 1) << "the missing node of a random goto is reported";
}

TEST_F(CreatureProgramTest, AnEnemyPushesItsRespawnOrElseItsDefaultSlotWithReset) {
  // The patterns read the size first and then the speed: SQUARE 1.5 1 has size 1.5 and speed 1,
  // and a bare ROUND gets size 2 and speed 1. A respawn line wins over a pattern on the same node,
  // and CHASE alone pushes nothing.
  struct Case {
    const char* text;
    int32_t type;
    float speed, radius, size;
  } cases[] = {
      {"SQUARE 1.5 1", PCOM_GOSQUARE, 1.0f, 0.2f, 1.5f},
      {"ROUND", PCOM_GOROUND, 1.0f, 0.2f, 2.0f},
      {"LINE 3 0.5;CHASE 2", PCOM_GOLINE, 0.5f, 0.2f, 3.0f},
      {"DONTMOVE;RESPAWNONSPLINE RSPL 2", PCOM_RESPAWNONSPLINE, 2.0f, 0.0f, 0.0f},
      {"CHASE", PCOM_NONE, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Enemies_G* e = Character<Enemies_G>("Enemies_G", VEC3F_NULL, c.text);
    ASSERT_NE(e, nullptr);
    CreaturesMove_G* m = e->MoveCache;
    // Left on the stack to show whether the push resets it. Afterwards the pattern stands there
    // alone, or the wait is still there because nothing was pushed.
    m->PCom_WAITFOR(true, 1.0f);
    e->GetCommandsFromUserdefine();
    if (c.type == PCOM_NONE) {
      EXPECT_EQ(Types(m), std::vector<int32_t>{PCOM_WAITFOR}) << c.text << ": nothing pushed";
      continue;
    }
    ASSERT_EQ(Types(m), std::vector<int32_t>{c.type}) << c.text;
    EXPECT_FLOAT_EQ(m->commandStack[0].speed, c.speed) << c.text;
    EXPECT_FLOAT_EQ(m->commandStack[0].radius, c.radius) << c.text;
    EXPECT_FLOAT_EQ(m->commandStack[0].size, c.size) << c.text;
  }
  // No call of GetCommandsFromUserdefine here: the name is already in respawnCommand once the
  // character has been set up.
  EXPECT_EQ(std::string(dynamic_cast<Enemies_G*>(Character<Enemies_G>("Enemies_G", VEC3F_NULL,
                                                                      "RESPAWNONSPLINE RSPL"))
                            ->respawnCommand.name),
            "RSPL");
  EXPECT_GE(Errors("Utiliser un g"), 1) << "an enemy without a spawn point is reported";
}

TEST_F(CreatureProgramTest, ASpawnPointGeneratesItsCharacterWithItsProgramAndHome) {
  Node_K* spawn = NewNode({2, 0, 3});
  spawn->SetUserDefine(Text("GEN_NMY Enemies_G"));
  auto* e = dynamic_cast<Enemies_G*>(Sm()->NewAgent("Enemies_G").GetPtr());
  ASSERT_NE(e, nullptr);
  Node_K* body = NewNode({0, 0, 0});
  body->SetUserDefine(Text("SQUARE 1.5 1"));
  // Linked before the enemy takes its body, as the spawn point and the home are both expected to
  // be this parent. Character is not used because it gives a node without one.
  spawn->AddSon(body->GetNodeHdl(), false, true);
  Node_KHdl bodyHdl = body->GetNodeHdl();
  e->UseNode(bodyHdl);
  Game_KHdl none;
  e->RegisterWithGame(none);
  CreaturesMove_G* m = e->MoveCache;
  ASSERT_NE(m, nullptr);
  ASSERT_NE(e->GetSpawnPoint(), nullptr);
  EXPECT_EQ(m->homeNode, spawn->GetNodeHdl());
  EXPECT_EQ(Types(m), std::vector<int32_t>{PCOM_GOSQUARE});
  EXPECT_EQ(m->commandIndex, 0);
  // With -1 no command counts as the last one run, so the pattern will begin with its first frame.
  EXPECT_EQ(m->commandLastIndex, -1) << "restarted";
}

}  // namespace

}  // namespace creatureprogramtest
