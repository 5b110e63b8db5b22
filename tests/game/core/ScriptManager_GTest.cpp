// The game's script manager: the order of its start, the singletons it keeps
// alive, the frame's play time and countdowns, and the movie waiting for the
// next level.
#include "game/core/ScriptManager_G.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/render/Renderer_K.h"
#include "game/core/DialogGroup_G.h"
#include "game/core/LevelAgent_G.h"
#include "tests/support/GameLayerFixture.h"

namespace scriptmanager_gtest {

namespace {

// What had happened when an object of the start was made.
struct Made {
  std::string cls;
  // Each flag tells whether one step of the start had taken effect when the object was made, so
  // the record turns the order of the steps into values that can be tested.
  bool engineAgents, gameAgents, configured, ids, colours;
};
// Filled by the factories while Start runs. It is global because the factories are plain
// functions, so a test must clear it first.
std::vector<Made> gMade;

// Runs inside a factory, in the middle of the manager's Init, so gData.ScriptMgr and the other
// globals must already be set. A class index of 0 or more means the class is registered. The 97
// nodes and 13 materials match the last ids tested below, 96 and 12. The colour is the value slot
// 0 has once the colours are set.
void Note(const char* cls) {
  ClassManager_K& cm = *gData.ClassMgr;
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  const AnimationManager_K* anim = gData.AnimationMgr;
  const Vec3f& colour = gData.MainRdr->GetSpecialVisionColor(0);
  gMade.push_back({cls, cm.GetClassIndex(Name_K("ParticlesAgent_K")) >= 0,
                   cm.GetClassIndex(Name_K("DravenuAgent")) >= 0, sm->GetCTFGameMgr().GetScreenPosX() == 0,
                   anim->GetNbNodes() == 97 && anim->GetNbMaterials() == 13,
                   colour.x == 0.4f && colour.y == 0.1f && colour.z == 0.5f});
}

// Derives from the real level agent, so the manager gets an agent it can use while its making is
// logged.
class LoggedLevelAgent : public LevelAgent_G {
 public:
  static BaseObject_K* NewObject() {
    Note("LevelAgent_G");
    return NewObjectOf<LoggedLevelAgent>();
  }
};

// Stands in for the singletons. The empty update lets it be made and activated without doing any
// work.
class Probe : public Manipulator_K {
 public:
  void Update(float) override {}
};

template <int N>
BaseObject_K* NewProbe() {
  // The index is a template argument because a registered factory takes no parameters: each N
  // yields its own function, which knows the class name it stands for.
  Note(ScriptManager_G::SingletonClass(N));
  // The vitals change after the last singleton: the reset of the progress
  // still to come puts them back.
  if (N == ScriptManager_G::kNbSingletons - 1) dynamic_cast<ScriptManager_G*>(gData.ScriptMgr)->IncreaseHealthMax(2);
  return NewObjectOf<Probe>();
}

// The fold over the comma runs from left to right and registers one factory for each index in the
// sequence.
template <int... N>
void RegisterProbes(std::integer_sequence<int, N...>) {
  (gData.ClassMgr->RegisterClass(ScriptManager_G::SingletonClass(N), "Manipulator", NewProbe<N>), ...);
}

// Built on the fixture that is not yet started, so a test can put its own class manager in place
// before it calls Start.
class ScriptManager_GTest : public GameLayerFixture {};

TEST_F(ScriptManager_GTest, InitRunsItsStepsInOrder) {
  // Registered first, the logging factories take the names from the game's.
  gData.ClassMgr = K_NEW("ClassManager_K") ClassManager_K();
  gData.ClassMgr->RegisterClass("LevelAgent_G", "Agent_K", LoggedLevelAgent::NewObject);
  RegisterProbes(std::make_integer_sequence<int, ScriptManager_G::kNbSingletons>());
  gMade.clear();
  Start();
  // One level agent plus the singletons. It must hold before the indexing below, and it also shows
  // that nothing was made twice.
  ASSERT_EQ(gMade.size(), 1u + ScriptManager_G::kNbSingletons);
  const Made& level = gMade[0];
  EXPECT_EQ(level.cls, "LevelAgent_G");
  // The level agent is made once both sets of agent classes are registered, but before the
  // configuration, the ids and the colours.
  EXPECT_TRUE(level.engineAgents && level.gameAgents);
  EXPECT_FALSE(level.configured || level.ids || level.colours);
  for (int i = 0; i < ScriptManager_G::kNbSingletons; ++i) {
    const Made& m = gMade[1 + i];
    EXPECT_EQ(m.cls, ScriptManager_G::SingletonClass(i));
    // The singletons are made in index order, between the ids and the vision colours.
    EXPECT_TRUE(m.configured && m.ids) << m.cls;
    EXPECT_FALSE(m.colours) << m.cls;
  }
  ScriptManager_G* sm = Sm();
  ASSERT_NE(sm, nullptr);
  // The last probe raised the maximum by 2. Finding 3 here shows that the progress was reset after
  // the singletons were made.
  EXPECT_EQ(sm->GetVitals().healthMax, 3);
  EXPECT_EQ(gData.MainRdr->GetSpecialVisionColor(1), Vec3f(0.4f, 0.4f, 0.4f));
  EXPECT_EQ(gData.MainRdr->GetSpecialVisionColor(2), Vec3f(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(gData.MainRdr->GetSpecialVisionColor(3), Vec3f(1.0f, 1.0f, 0.0f));
  // The first and last ids of each list, in their places.
  AnimationManager_K& anim = *gData.AnimationMgr;
  // The ids run from 70 to 96 for the nodes and from 6 to 12 for the materials. Each list's first
  // and last id would show an entry inserted, lost or added ahead of the list.
  EXPECT_EQ(anim.GetNodeByName(Name_K("SPINE")), 70);
  EXPECT_EQ(anim.GetNodeByName(Name_K("SCALE_CONTROL")), 96);
  EXPECT_EQ(anim.GetMaterialByName(Name_K("CLOTHE1")), 6);
  EXPECT_EQ(anim.GetMaterialByName(Name_K("BALLON")), 12);
  // Activated: the save slots, the pads and the music; the rumble waits for its option.
  const bool active[] = {true, true, false, true};
  for (int i = 0; i < 4; ++i) {
    auto* m = dynamic_cast<Manipulator_K*>(ResolveHandle_K(sm->GetSingleton(i)));
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(m->IsActive(), active[i]) << ScriptManager_G::SingletonClass(i);
  }
}

TEST_F(ScriptManager_GTest, TheSingletonsAndTheLevelAgentOutliveEveryCollection) {
  Start();
  ScriptManager_G* sm = Sm();
  ASSERT_NE(sm, nullptr);
  // Collects objects that nothing refers to any more; the manager has to keep its own ones marked
  // as in use.
  gData.ClassMgr->CheckHandles();
  for (int i = 0; i < ScriptManager_G::kNbSingletons; ++i)
    EXPECT_NE(ResolveHandle_K(sm->GetSingleton(i)), nullptr) << ScriptManager_G::SingletonClass(i);
  EXPECT_NE(dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()), nullptr);
  // One deleted all the same is passed over; the others stay.
  gData.ClassMgr->DeleteHandle(sm->GetSingleton(ScriptManager_G::kRopes));
  // The manager now holds a handle to a deleted object, and this pass must step over it and still
  // keep the singletons after it.
  gData.ClassMgr->CheckHandles();
  EXPECT_EQ(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kRopes)), nullptr);
  EXPECT_NE(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kPersoLight)), nullptr);
}

TEST_F(ScriptManager_GTest, PausedThePlayTimeStopsWhileCountdownsAndTheLevelAgentsTimeRun) {
  Start();
  ScriptManager_G* sm = Sm();
  ASSERT_NE(sm, nullptr);
  // Chosen around the step of 0.1: at zero, below the step, well above it, and one for the group
  // that is deleted.
  const float timers[] = {0.0f, 0.05f, 1.0f, 2.0f};
  std::vector<DialogGroup_G*> groups;
  for (float t : timers) {
    const BaseObject_KHdl h = gData.ClassMgr->NewObject("DialogGroup_G");
    sm->AddDialogGroup(h);
    groups.push_back(dynamic_cast<DialogGroup_G*>(gData.ClassMgr->GetPtr(h)));
    ASSERT_NE(groups.back(), nullptr);
    groups.back()->timer = t;
  }
  // The last group goes: the countdown passes over it.
  gData.ClassMgr->DeleteHandle(groups.back()->GetHandle());
  // Drops the test's own pointer to the deleted group, so the checks below cannot touch it.
  groups.pop_back();
  auto* level = dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr());
  ASSERT_NE(level, nullptr);
  // Time may already have run during the start, so both clocks are compared with what they show
  // now.
  const float played = sm->GetCTFGameMgr().GetSeconds();
  const float levelTime = level->timeSinceActivation;

  sm->paused = true;
  sm->Update(0.1f);
  // Compared exactly: while paused, not even a small part of the frame may be added to the play
  // time.
  EXPECT_EQ(sm->GetCTFGameMgr().GetSeconds(), played);
  EXPECT_FLOAT_EQ(level->timeSinceActivation, levelTime + 0.1f);
  EXPECT_EQ(groups[0]->timer, 0.0f);  // at 0 it stays
  EXPECT_FLOAT_EQ(groups[1]->timer, -0.05f);  // below the step it ends negative
  EXPECT_FLOAT_EQ(groups[2]->timer, 0.9f);

  sm->paused = false;
  sm->Update(0.1f);
  EXPECT_FLOAT_EQ(sm->GetCTFGameMgr().GetSeconds(), played + 0.1f);
  // The timer is already below zero, so this second step leaves it alone; a further step down
  // would have given -0.15.
  EXPECT_FLOAT_EQ(groups[1]->timer, -0.05f);
}

TEST_F(ScriptManager_GTest, APendingMovieNameTooLongIsRefusedAndTheOneWaitingKept) {
  Start();
  ScriptManager_G* sm = Sm();
  ASSERT_NE(sm, nullptr);
  EXPECT_STREQ(sm->GetPendingMovie(), "");
  EXPECT_TRUE(sm->SetPendingMovie("ENDING_LEVEL_04"));
  // Exactly the greatest length. The end marker is not counted in it, so this name still fits and
  // one letter more does not.
  const std::string longest(ScriptManager_G::kMovieNameMax, 'M');
  EXPECT_TRUE(sm->SetPendingMovie(longest.c_str()));
  EXPECT_EQ(sm->GetPendingMovie(), longest);
  EXPECT_FALSE(sm->SetPendingMovie((longest + "X").c_str()));
  // A refused name must not overwrite or cut the one waiting.
  EXPECT_EQ(sm->GetPendingMovie(), longest);
  // The empty name is accepted and clears the waiting movie.
  EXPECT_TRUE(sm->SetPendingMovie(""));
  EXPECT_STREQ(sm->GetPendingMovie(), "");
}

TEST_F(ScriptManager_GTest, PlayTimeCarriesIntoWholeHours) {
  Start();
  CTFGameMgr_G& mgr = Sm()->GetCTFGameMgr();
  // Half a second short of the hour, so nothing carries yet. One more second makes 3600.5, which
  // becomes 1 hour and 0.5 seconds: the remainder is kept.
  mgr.AddTime(3599.5f);
  EXPECT_EQ(mgr.GetHours(), 0.0f);
  mgr.AddTime(1.0f);
  EXPECT_EQ(mgr.GetHours(), 1.0f);
  EXPECT_NEAR(mgr.GetSeconds(), 0.5f, 1e-3f);
}

}  // namespace

}  // namespace scriptmanager_gtest
