// The unlock rules forced and evaluated: a chain forced from its end, rules
// that need each other, the ability and difficulty words, and the labels and
// cut-scene names too long for their fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/program/Console_K.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/UnLockEvents_G.h"
#include "tests/support/GameLayerFixture.h"

namespace unlockevents_gtest {

namespace {

// Checks how unlock rules are forced and evaluated and how their text fields are filled, driving
// most of it through console lines. The fixture starts the game layer and gives it one level, L,
// with three missions. The tests add rules with UnlockNeed, force them through the rule set or
// evaluate them with CheckUnlock, then read the missions' won and opened flags. Forcing only
// satisfies conditions; what they guard opens at a later CheckUnlock, so the order of those calls
// matters.
class UnLockEvents_GTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    for (const char* line : {"AddLevel L W 1 0", "AddMISSION L MISSION_GOTO1", "AddMISSION L MISSION_GOTO2",
                             "AddMISSION L MISSION_GOTO3"})
      ASSERT_TRUE(Run(line)) << line;
  }
  static bool Run(const std::string& line) { return gData.Cons->InterpCommand(line.c_str()); }
  // Only 1 to 3 name missions that SetUp has added; 2 looks up MISSION_GOTO2.
  static MissionDef_G* Goto(int n) { return Sm()->GetMission("L", ("MISSION_GOTO" + std::to_string(n)).c_str()); }
  static UnLockEvents_G& Rules() { return Sm()->GetUnlockEvents(); }
};

TEST_F(UnLockEvents_GTest, AChainForcedFromItsEndOpensOneStepAtEachEvaluation) {
  // C needs B, B needs A; A is open from the start.
  for (const char* line : {"UnlockNeed MISSION L MISSION_GOTO3 MISSION L MISSION_GOTO2",
                           "UnlockNeed MISSION L MISSION_GOTO2 MISSION L MISSION_GOTO1",
                           "UnlockNeed MISSION L MISSION_GOTO1 ALWAYS", "CheckUnlock"})
    ASSERT_TRUE(Run(line));
  ASSERT_TRUE(Goto(1)->IsOpened(false));
  // Rule 0 is the first one added, the rule for mission 3, so forcing begins at the end of the
  // chain and works back to mission 1.
  Rules().ForceUnlock(0L);
  // A is won and B's condition forced: B won, C's condition holds.
  EXPECT_TRUE(Goto(1)->IsWon(false));
  EXPECT_TRUE(Goto(2)->IsWon(false));
  // Winning and opening are separate flags: mission 2 is won here while its own rule has not been
  // evaluated again.
  EXPECT_FALSE(Goto(2)->IsOpened(false));
  // One evaluation is enough for both missions, since missions 1 and 2 are already won and each
  // rule's condition holds.
  Sm()->CheckUnlock(true);
  EXPECT_TRUE(Goto(2)->IsOpened(false));
  EXPECT_TRUE(Goto(3)->IsOpened(false));
}

TEST_F(UnLockEvents_GTest, RulesThatNeedEachOtherAreReportedAndForcingEnds) {
  for (const char* line : {"UnlockNeed MISSION L MISSION_GOTO1 MISSION L MISSION_GOTO2",
                           "UnlockNeed MISSION L MISSION_GOTO2 MISSION L MISSION_GOTO3",
                           "UnlockNeed MISSION L MISSION_GOTO3 MISSION L MISSION_GOTO1"})
    ASSERT_TRUE(Run(line));
  testing::internal::CaptureStderr();
  // Mission 1 needs 2, 2 needs 3 and 3 needs 1, so following the needs would never end by itself.
  // That the call returns at all is part of the test.
  Rules().ForceUnlock(0L);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("need each other"), std::string::npos) << said;
  // A label is the kind's letter, the level and the mission without its MISSION_ prefix.
  EXPECT_NE(said.find("M L GOTO1"), std::string::npos) << said;
  // Every condition on the chain was still forced once.
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Goto(n)->IsWon(false)) << n;
  Sm()->CheckUnlock(true);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Goto(n)->IsOpened(false)) << n;
}

TEST_F(UnLockEvents_GTest, AbilitiesAndDifficultiesOpenByTheirWords) {
  struct Case {
    const char* word;
    uint32_t bit;
  } abilities[] = {{"WALLJUMP", 1}, {"powerjump", 2}, {"SmashJump", 4}, {"LONGJUMP", 8}};
  for (const Case& c : abilities) {
    // Mask and rules are both emptied so that each word is judged alone; with the first bit left
    // in, the second case would read 3 instead of 2.
    Sm()->AbilityMask() = 0;
    Rules().Flush();
    ASSERT_TRUE(Run(std::string("UnlockNeed ABILITY ") + c.word + " ALWAYS"));
    Sm()->CheckUnlock(true);
    EXPECT_EQ(Sm()->AbilityMask(), c.bit) << c.word;
  }
  UnlockInfo_G hard;
  hard.GetValues("difficulty", "MODE_HARD", "");
  EXPECT_EQ(hard.value, 3);
  EXPECT_STREQ(hard.label, "D MODE_HARD");
  UnlockInfo_G none;
  none.GetValues("ABILITY", "DOUBLEJUMP", "");
  // An unknown ability word gives 0, which sets no bit in the mask.
  EXPECT_EQ(none.value, 0);
}

TEST_F(UnLockEvents_GTest, NamesTooLongForTheirFieldsAreReportedAndCut) {
  const std::string level(70, 'X');
  UnlockInfo_G ref;
  testing::internal::CaptureStderr();
  ref.GetValues("LEVEL", level.c_str(), "");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("longer than 63"), std::string::npos) << said;
  // The prefix counts towards the limit: 2 characters and 61 of the 70 X make 63.
  EXPECT_EQ(std::string(ref.label), "L " + std::string(61, 'X'));

  ASSERT_TRUE(Run("UnlockNeed MISSION L MISSION_GOTO2 MISSION L MISSION_GOTO1"));
  // The name has 16 characters, one more than is accepted. The whole line is refused and the
  // rule's name stays empty, not cut.
  EXPECT_FALSE(Run("UnlockRTC SIXTEENCHARSLONG MISSION L MISSION_GOTO2"));
  EXPECT_STREQ(Rules()[0].rtcName, "");
  EXPECT_TRUE(Run("UnlockRTC FIFTEENCHARSLON MISSION L MISSION_GOTO2"));
  EXPECT_STREQ(Rules()[0].rtcName, "FIFTEENCHARSLON");
}

}  // namespace

}  // namespace unlockevents_gtest
