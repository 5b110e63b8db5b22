// The creatures' answers to a cut-scene walk: the walk sets the walker's
// own program aside, counts the walker as waiting once its goto holds it
// within its radius, and gives the program back when the walk ends; any
// other goto stays current at its goal.
#include "game/camera/RtcForCore_G.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/scene/Node_K.h"
#include "game/characters/Friends_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/GameLayerFixture.h"

namespace rtcforcore_gtest {

namespace {

class RtcForCore : public StartedGameLayerFixture {
 protected:
  // A registered friend on a node of its own at the origin.
  Friends_G* Walker() {
    auto* f = dynamic_cast<Friends_G*>(Sm()->NewAgent("Friends_G").GetPtr());
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    Node_KHdl h(gData.ClassMgr->NewObject("Node_K"));
    h.GetPtr()->InitNode(false);
    f->UseNode(h);
    Game_KHdl none;
    f->RegisterWithGame(none);
    if (f->MoveCache) f->MoveCache->UpdateFastPtrs();
    return f;
  }
  static std::vector<int32_t> Types(const CreaturesMove_G* m) {
    std::vector<int32_t> t;
    for (long i = 0; i < m->commandStack.GetSize(); ++i) t.push_back(m->commandStack[i].type);
    return t;
  }
  // One frame of the walker's program.
  static void Frame(CreaturesMove_G* m) {
    PCommand_K cmd;
    m->GetMachineCommand(1.0f / 60, cmd);
  }

  RtcForCore_G services;
};

TEST_F(RtcForCore, AWalkEndsOnArrivalAndTheWalkerTakesUpItsOwnProgram) {
  Friends_G* f = Walker();
  ASSERT_NE(f, nullptr);
  CreaturesMove_G* m = f->MoveCache;
  ASSERT_NE(m, nullptr);
  const BaseObject_KHdl walker = services.GetMover(f);
  // Its own program, standing on its second command.
  m->PCom_WAITFOR(true, 9.0f);
  m->PCom_GOTOABSPOS(false, Vec3f(-5, 0, 0), 1.0f, -1.0f);
  m->PCom_RESTART(false);
  m->commandIndex = 1;
  const std::vector<int32_t> own = Types(m);

  services.StartWalk(f, Vec3f(2, 0, 0), 1.0f);
  EXPECT_EQ(Types(m), (std::vector<int32_t>{PCOM_GOTOABSPOS, PCOM_WAITFOR}));
  Frame(m);
  EXPECT_FALSE(services.IsWalkerWaiting(walker)) << "2 from its goal";
  m->SetMyPos(Vec3f(1.6f, 0, 0), true, true, true);
  Frame(m);
  EXPECT_TRUE(services.IsWalkerWaiting(walker)) << "within the goto's 0.5, in the frame it arrives";
  EXPECT_EQ(m->CurrentCommandKind(), PCOM_WAITFOR);

  services.EndWalk(walker);
  EXPECT_EQ(Types(m), own);
  EXPECT_EQ(m->commandIndex, 1) << "its command of before the walk is current again";
  EXPECT_EQ(m->commandLastIndex, -1) << "and starts with a first frame";
  Frame(m);
  EXPECT_EQ(m->CurrentCommandKind(), PCOM_GOTOABSPOS);
  EXPECT_FALSE(services.IsWalkerWaiting(walker));
}

TEST_F(RtcForCore, OnlyTheWalksGotoMovesOnAndANewProgramOutlastsTheWalk) {
  Friends_G* f = Walker();
  ASSERT_NE(f, nullptr);
  CreaturesMove_G* m = f->MoveCache;
  ASSERT_NE(m, nullptr);
  const BaseObject_KHdl walker = services.GetMover(f);
  // A goto and a wait of the creature's own, at its goal: it stands there.
  m->PCom_GOTOABSPOS(true, Vec3f(0.2f, 0, 0), 1.0f, 0.5f);
  m->PCom_WAITFOR(false, 1.0f);
  for (int i = 0; i < 3; ++i) Frame(m);
  EXPECT_FALSE(services.IsWalkerWaiting(walker));
  EXPECT_EQ(m->commandIndex, 0) << "a goto stays current at its goal";

  // Walked twice over: the program of before the first walk comes back.
  services.StartWalk(f, Vec3f(3, 0, 0), 1.0f);
  services.StartWalk(f, Vec3f(4, 0, 0), 1.0f);
  services.EndWalk(walker);
  EXPECT_EQ(Types(m), (std::vector<int32_t>{PCOM_GOTOABSPOS, PCOM_WAITFOR}));
  EXPECT_FLOAT_EQ(m->commandStack[0].pos.x, 0.2f);

  // Handed a program of its own during the walk, it keeps it.
  services.StartWalk(f, Vec3f(3, 0, 0), 1.0f);
  m->PCom_RESTART(true);
  services.EndWalk(walker);
  EXPECT_EQ(Types(m), (std::vector<int32_t>{PCOM_RESTART}));
}

}  // namespace

}  // namespace rtcforcore_gtest
