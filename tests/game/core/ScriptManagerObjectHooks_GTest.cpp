// What the script manager hands the level objects as games come and go:
// every level-wide service reads an activated game and lets go of a removed
// one, the condition service runs from the activation, a game reset resets
// the objects once more, and a level loaded from a save hands over its
// collected and broken marks. Recording doubles stand in the hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BitArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/program/Console_K.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelHooks_G.h"
#include "game/core/ScriptManager_G.h"
#include "tests/support/GameLayerFixture.h"

namespace scriptmanagerobjecthooks_gtest {

namespace {

// Replaces the script manager's level hooks with functions that record their calls, then checks
// which objects are handed over and in what order. The fixture saves the whole hook table, points
// a global at its own record and installs the recorders; teardown undoes this. Tests trigger
// activation, removal, reset, loading from a save or menu sounds on the manager and compare the
// recorded pointers and numbers with the manager's own objects.
struct Record {
  std::vector<BaseObject_K*> read, letGo;
  int resets = 0;
  // The order of the activation's calls: "read" for each service, "won".
  std::vector<std::string> order;
  std::vector<const BitArray_K*> marks;
};
// The hook lambdas capture nothing, so they find the running test's record through this pointer.
Record* g_record = nullptr;

class ScriptManagerObjectHooks : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    // A copy of the full table, so a test may replace further hooks, as the menu sound test does,
    // and still have them put back.
    saved_ = GetLevelHooks_G();
    g_record = &record;
    LevelHooks_G& h = GetLevelHooks_G();
    h.serviceSharedDataInit = [](BaseObject_K* s, const Game_KHdl&) {
      g_record->read.push_back(s);
      g_record->order.push_back("read");
    };
    h.wonMissionConditions = [] { g_record->order.push_back("won"); };
    h.serviceMinimize = [](BaseObject_K* s) { g_record->letGo.push_back(s); };
    h.resetObjects = [] { ++g_record->resets; };
    h.objectsFromSave = [](const BitArray_K& collected, const BitArray_K& broken) {
      // Keeps the addresses of the arguments, so a test can tell the progress's own arrays from
      // copies. Assigning replaces the pair of an earlier call.
      g_record->marks = {&collected, &broken};
    };
  }
  void TearDown() override {
    // The hooks go back before the record pointer is cleared; otherwise one called during the base
    // teardown would write through null.
    GetLevelHooks_G() = saved_;
    g_record = nullptr;
    StartedGameLayerFixture::TearDown();
  }
  // Resolved in the order of kLevelServices. Comparing this list with a recorded one therefore
  // checks the order of the calls as well as the set.
  static std::vector<BaseObject_K*> Services() {
    std::vector<BaseObject_K*> out;
    for (int which : ScriptManager_G::kLevelServices) out.push_back(ResolveHandle_K(Sm()->GetSingleton(which)));
    return out;
  }

  Record record;

 private:
  LevelHooks_G saved_;
};

TEST_F(ScriptManagerObjectHooks, EverySixServicesReadAnActivatedGameAndLetGoOfARemovedOne) {
  const std::vector<BaseObject_K*> services = Services();
  for (BaseObject_K* s : services) ASSERT_NE(s, nullptr) << "made at start";
  auto* conditions = dynamic_cast<Manipulator_K*>(services[0]);
  ASSERT_NE(conditions, nullptr);
  // Switched off first, so that being active afterwards can be credited to ActivateGame.
  conditions->Deactivate();
  // An empty handle is enough, because the recording hooks ignore the game they are given.
  const Game_KHdl none;
  Sm()->ActivateGame(none);
  EXPECT_EQ(record.read, services) << "conditions, ropes, jump points, smell, liquids, paths";
  EXPECT_TRUE(conditions->IsActive()) << "the condition service runs";
  // Won missions come after the last service has read the game, since telling them earlier would
  // reach services not yet set up.
  EXPECT_EQ(record.order, (std::vector<std::string>{"read", "read", "read", "read", "read", "read", "won"}))
      << "the won missions are told once the services are set up";
  EXPECT_TRUE(record.letGo.empty());
  Sm()->RemoveGame(none);
  EXPECT_EQ(record.letGo, services);
  // Removing a game lets go of the services but resets no objects; the reset belongs to
  // GameReseted below.
  EXPECT_EQ(record.resets, 0);

  Sm()->GameReseted(none);
  EXPECT_EQ(record.resets, 1) << "breakables, carried objects and switches reset once more";
}

TEST_F(ScriptManagerObjectHooks, ALevelFromTheSaveHandsOverItsCollectedAndBrokenMarks) {
  // No current level: nothing to hand over.
  Sm()->SetLevelObjectsFromSave();
  EXPECT_TRUE(record.marks.empty());

  ASSERT_TRUE(gData.Cons->InterpCommand("AddLevel Forest FOREST 1 12"));
  ASSERT_TRUE(gData.Cons->InterpCommand("AddCharacter HERO"));
  // Called just to make FOREST the current level; the lines it queues are popped and dropped by
  // the loop below.
  Sm()->PlayLevel("FOREST", 0, nullptr, nullptr, nullptr);
  char line[CommandQueue_K::kLineSize];
  while (gData.Cons->PopCommand(line)) {
  }
  LevelData_G* level = Sm()->GetLevelData("FOREST");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(Sm()->GetCurrentLevelData(), level->GetHandle());
  LevelAdvancement_G* progress = level->GetAdvancement();
  ASSERT_NE(progress, nullptr);
  Sm()->SetLevelObjectsFromSave();
  ASSERT_EQ(record.marks.size(), 2u);
  // Pointer equality fixes both the order and the source: marksA goes first as collected, marksB
  // second as broken.
  EXPECT_EQ(record.marks[0], &progress->marksA) << "collected";
  EXPECT_EQ(record.marks[1], &progress->marksB) << "broken";
}

// Reached by the capture-free sound hooks in the same way as the record above.
std::vector<long>* g_sounds = nullptr;

TEST_F(ScriptManagerObjectHooks, AMenuSoundPlaysOnceUntilStopped) {
  std::vector<long> sounds;
  g_sounds = &sounds;
  GetLevelHooks_G().playMenuSound = [](long s) { g_sounds->push_back(s); };
  // A stop is logged as the negative number, so one list shows plays and stops in their order: 11,
  // 3, -11, 11.
  GetLevelHooks_G().stopMenuSound = [](long s) { g_sounds->push_back(-s); };
  EXPECT_TRUE(Sm()->PlayMenuSoundNoRepeat(11));
  // The refused repeat must not reach the hook either; the final list has a single 11 before the
  // 3.
  EXPECT_FALSE(Sm()->PlayMenuSoundNoRepeat(11)) << "already playing";
  EXPECT_TRUE(Sm()->PlayMenuSoundNoRepeat(3));
  EXPECT_TRUE(Sm()->IsMenuSoundPlaying(11));
  // Stopping one sound frees that number alone: 3 is still playing, and 11 may start again.
  Sm()->StopMenuSound(11);
  EXPECT_FALSE(Sm()->IsMenuSoundPlaying(11));
  EXPECT_TRUE(Sm()->IsMenuSoundPlaying(3));
  EXPECT_TRUE(Sm()->PlayMenuSoundNoRepeat(11)) << "again once stopped";
  EXPECT_EQ(sounds, (std::vector<long>{11, 3, -11, 11}));
  g_sounds = nullptr;
}

}  // namespace

}  // namespace scriptmanagerobjecthooks_gtest
