// The level manipulator driven by hand: the pool of difficulty events and the
// smoothed values, what still runs while the game script manager is paused,
// the fade watchdog and the handle checks when the world matrices run low.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Mat4x4Buffer_K.h"
#include "game/core/GameFlowServices_G.h"
#include "game/core/LevelManipulator_G.h"
#include "tests/support/LevelFlowFixture.h"

namespace levelmanipulator_gtest {

namespace {

struct MovieAndErrorDouble : GameFlowServices_G {
  bool IsMoviePlaying() const override { return playing; }
  long GetPermanentError() const override { return error; }
  bool playing = false;
  long error = 0;
};

class LevelManipulator_GTest : public LevelFlowFixture {
 protected:
  void SetUp() override {
    LevelFlowFixture::SetUp();
    GameFlowServices_G::Install(&services);
    handle = cm().NewObject("LevelManipulator_G");
    manip = dynamic_cast<LevelManipulator_G*>(ResolveHandle_K(handle));
    ASSERT_NE(manip, nullptr);
    Drain();
  }
  void TearDown() override {
    if (pool) gData.MatrixBuffer = saved;
    delete pool;
    GameFlowServices_G::Install(nullptr);
    cm().DeleteHandle(handle);
    LevelFlowFixture::TearDown();
  }
  // The world matrices of a pool of that size stand in for the program's.
  void UsePool(unsigned short size) {
    if (!pool) saved = gData.MatrixBuffer;
    delete pool;
    pool = new Mat4x4Buffer_K(size);
    gData.MatrixBuffer = pool;
  }

  MovieAndErrorDouble services;
  BaseObject_KHdl handle;
  LevelManipulator_G* manip = nullptr;
  Mat4x4Buffer_K* pool = nullptr;
  Mat4x4Buffer_K* saved = nullptr;
};

TEST_F(LevelManipulator_GTest, EventsFillSixtyFourSlotsAndTheirSumsAreSmoothed) {
  for (int i = 0; i < 65; ++i) manip->AddNewDifficultyEvent(DIFFICULT_HURT, 1.0f, 180.0f);
  EXPECT_EQ(manip->GetNbLiveEvents(), 64);
  // With the factor 1.01 a one-second step moves a value 0.2571 of the way.
  manip->Update(1.0f);
  const float x = 0.01f / 0.033f;
  EXPECT_NEAR(manip->GetDifficulty(DIFFICULT_HURT), 64.0f * x * (1.0f - x / 2.0f), 1e-3f);
  EXPECT_NEAR(manip->GetDifficulty(DIFFICULT_HURT), 16.455f, 1e-2f);
  EXPECT_EQ(manip->GetDifficulty(DIFFICULT_DROWN), 0.0f);

  // A short event counts while its age stays at or below its duration; its
  // slot is then the lowest free one again.
  manip->Remove();
  EXPECT_EQ(manip->GetNbLiveEvents(), 0);
  manip->AddNewDifficultyEvent(DIFFICULT_MISSION, 10.0f, 180.0f);
  manip->AddNewDifficultyEvent(DIFFICULT_DROWN, 4.0f, 20.0f);
  manip->AddNewDifficultyEvent(DIFFICULT_DROWN, 5.0f, 100.0f);
  // Steps this long move the values all the way.
  for (int s = 0; s < 2; ++s) manip->Update(10.0f);
  EXPECT_TRUE(manip->IsSlotUsed(1));
  EXPECT_EQ(manip->GetDifficulty(DIFFICULT_DROWN), 9.0f);
  manip->Update(10.0f);
  EXPECT_FALSE(manip->IsSlotUsed(1));
  EXPECT_EQ(manip->GetNbLiveEvents(), 2);
  EXPECT_EQ(manip->GetDifficulty(DIFFICULT_DROWN), 5.0f);
  manip->AddNewDifficultyEvent(DIFFICULT_HURT, 1.0f, 1.0f);
  EXPECT_TRUE(manip->IsSlotUsed(1));
  EXPECT_EQ(manip->GetEvent(1).type, DIFFICULT_HURT);
  // Reset zeroes the values; the live events refill them.
  manip->Reset();
  EXPECT_EQ(manip->GetDifficulty(DIFFICULT_MISSION), 0.0f);
  manip->Update(0.5f);
  EXPECT_GT(manip->GetDifficulty(DIFFICULT_MISSION), 0.0f);
}

TEST_F(LevelManipulator_GTest, PausedEventsFreezeWhileMovieEndsAndTheFadeWatchdogRunOn) {
  manip->AddNewDifficultyEvent(DIFFICULT_HURT, 33.0f, 180.0f);
  Sm()->paused = true;
  manip->Update(5.0f);
  EXPECT_EQ(manip->GetEvent(0).age, 0.0f);
  EXPECT_EQ(manip->GetDifficulty(DIFFICULT_HURT), 0.0f);

  // A movie plays, then ends: the pause it asked for ends with it.
  manip->SetUnpauseAfterMovie();
  services.playing = true;
  manip->Update(0.1f);
  EXPECT_TRUE(manip->IsMovieSeen());
  EXPECT_TRUE(manip->IsUnpauseAfterMovie());
  gData.UnpauseAppRequested = false;
  services.playing = false;
  manip->Update(0.1f);
  EXPECT_FALSE(manip->IsMovieSeen());
  EXPECT_FALSE(manip->IsUnpauseAfterMovie());
  EXPECT_TRUE(gData.UnpauseAppRequested);

  // A fade hanging for more than 20 s is ended, unless a movie plays or the
  // error screen shows; either sets the watchdog back.
  hud().StartFadeToBlack(1000.0f, Agent_KHdl(), 0, 0, false, false, false);
  ASSERT_NE(hud().GetFadeState(), 0u);
  for (int i = 0; i < 3; ++i) manip->Update(6.0f);
  services.error = 5;
  manip->Update(6.0f);
  EXPECT_EQ(manip->GetFadeWatchdogTimer(), 0.0f);
  services.error = 0;
  for (int i = 0; i < 3; ++i) manip->Update(6.0f);
  services.playing = true;
  manip->Update(6.0f);
  services.playing = false;
  manip->Update(0.0f);
  EXPECT_NE(hud().GetFadeState(), 0u);
  for (int i = 0; i < 3; ++i) manip->Update(6.0f);
  EXPECT_NE(hud().GetFadeState(), 0u);
  manip->Update(6.0f);
  EXPECT_EQ(hud().GetFadeState(), 0u);
  Sm()->paused = false;
}

TEST_F(LevelManipulator_GTest, HandlesAreCheckedAtMostEveryThirtySecondsWhileMatricesRunLowAndNoLineWaits) {
  UsePool(2000);
  manip->Update(31.0f);
  EXPECT_TRUE(Drain().empty());
  UsePool(1000);
  ASSERT_TRUE(gData.Cons->PushCommand("Wait", false));
  manip->Update(1.0f);
  EXPECT_EQ(Drain(), std::vector<std::string>{"Wait"});
  manip->Update(0.5f);
  EXPECT_EQ(Drain(), std::vector<std::string>{"CheckHandles"});
  EXPECT_EQ(manip->GetHandleCheckTimer(), 0.0f);
  manip->Update(29.0f);
  EXPECT_TRUE(Drain().empty());
  manip->Update(1.5f);
  EXPECT_EQ(Drain(), std::vector<std::string>{"CheckHandles"});
}

}  // namespace

}  // namespace levelmanipulator_gtest
