// The development commands: the toggled switches, the teleport's dummy, the
// console pause, the cut-scene cheat and its script variable, the tunables
// line of "PlayerPP", and the commands that call their owners through the
// hooks (recorded here).
#include "game/core/DevCommands_G.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Name_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/program/Console_K.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/Shop.h"
#include "tests/support/GameLayerFixture.h"

namespace devcommands_gtest {

namespace {

// The recording lambdas capture nothing, so they share this vector. It keeps the order of the
// calls, and SetUp empties it so that a test sees only its own.
std::vector<std::string> gCalls;

// The commands write to globals that outlive a test. TearDown puts back the hooks, the cheat flag
// and the teleport dummy; a test that touches anything else, such as BorderMargin or
// ParameterValues, restores it itself.
class DevCommands_GTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    gCalls.clear();
    // Copied after the base SetUp, so the copy holds the hooks as they stand once the game layer
    // has started.
    saved = GetDevCommandHooks_G();
  }
  void TearDown() override {
    // The getter returns a reference, so this assignment replaces the live hooks.
    GetDevCommandHooks_G() = saved;
    GBL_CheatNoRtc = 0;
    DummyToGo = -1;
    DummyToGoName[0] = 0;
    StartedGameLayerFixture::TearDown();
  }
  static bool Line(const char* line) { return gData.Cons->InterpCommand(line); }
  // The queued lines, taken off the queue.
  static std::vector<std::string> Queued() {
    // Reading empties the queue, so each call returns just the lines queued since the one before,
    // oldest first.
    std::vector<std::string> out;
    char line[CommandQueue_K::kLineSize];
    while (gData.Cons->PopCommand(line)) out.emplace_back(line);
    return out;
  }
  DevCommandHooks_G saved;
};

TEST_F(DevCommands_GTest, TheSwitchesToggle) {
  const struct {
    const char* command;
    uint8_t* flag;
  } cases[] = {{"CAMDebug", &CAM_Debug_Fl},       {"ActiveTeleport", &ActiveTeleport_Flag},
               {"PauseTheDynamics", &FLAG_PauseDynamics}, {"DebugWhiteFade", &GLB_DebugWhiteFade},
               {"NoFadeAndStrip", &b_NoFadeAndStrip}, {"PersoSPEED", &GBL_PersoSpeed},
               {"NOInterface", &gNoInterface}};
  for (const auto& c : cases) {
    *c.flag = 7;  // any true value toggles to false
    ASSERT_TRUE(Line(c.command)) << c.command;
    // Exactly 0 is wanted: flipping only the low bit of 7 would leave 6 and fail here.
    EXPECT_EQ(*c.flag, 0) << c.command;
    ASSERT_TRUE(Line(c.command));
    EXPECT_EQ(*c.flag, 1) << c.command;
    *c.flag = 0;
  }
  EXPECT_TRUE(Line("SetBOrderMargin 0.125"));
  EXPECT_FLOAT_EQ(BorderMargin, 0.125f);
  // One value is taken; a second makes the line fail.
  EXPECT_FALSE(Line("SetBOrderMargin 1 2"));
  BorderMargin = 0.05f;
  EXPECT_TRUE(Line("EnableDebugTools"));
  EXPECT_TRUE(Sm()->GetDebugTools());
  EXPECT_TRUE(Line("DisableDebugTools"));
  EXPECT_FALSE(Sm()->GetDebugTools());
  // For these lines only the acceptance is checked, no effect.
  for (const char* none : {"SeeEnemies", "VOID", "ConvertToQuat 1 2 3", "DebugMenuBox", "SetLightLevel 1 2"})
    EXPECT_TRUE(Line(none)) << none;
  // The same command passed above with two arguments, so the count alone makes it fail.
  EXPECT_FALSE(Line("SetLightLevel 1"));
}

TEST_F(DevCommands_GTest, TheTeleportDummyIsAnIndexOrAName) {
  // A number goes into DummyToGo and leaves the name empty; a name is copied and DummyToGo becomes
  // 65535.
  ASSERT_TRUE(Line("GotoDummyTeleport 12"));
  EXPECT_EQ(DummyToGo, 12);
  EXPECT_STREQ(DummyToGoName, "");
  ASSERT_TRUE(Line("GotoDummyTeleport Dummy_Cave"));
  EXPECT_EQ(DummyToGo, 65535);
  EXPECT_STREQ(DummyToGoName, "Dummy_Cave");
  // A name longer than the record holds is refused, the last dummy kept.
  testing::internal::CaptureStderr();
  // This name has 16 characters, one over the limit the message gives.
  EXPECT_FALSE(Line("GotoDummyTeleport A_Name_Of_16_Chr"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("at most 15"), std::string::npos);
  EXPECT_STREQ(DummyToGoName, "Dummy_Cave");
  EXPECT_FALSE(Line("GotoDummyTeleport"));
  EXPECT_FALSE(Line("GotoDummyTeleport 1 2"));
}

TEST_F(DevCommands_GTest, TheConsolePauseAndTheCutSceneCheat) {
  ASSERT_TRUE(Line("PauseConsole on"));
  EXPECT_TRUE(gData.Cons->IsFlagEnable(0x20));
  ASSERT_TRUE(Line("PauseConsole OFF"));
  EXPECT_FALSE(gData.Cons->IsFlagEnable(0x20));
  // The word is required here, whereas a bare CheatNoRtc toggles.
  EXPECT_FALSE(Line("PauseConsole"));

  // The bare command flips the flag; ON and OFF set it whatever it was before, and the case of the
  // word does not matter.
  const struct {
    const char* line;
    uint8_t before, after;
  } cases[] = {{"CheatNoRtc", 0, 1}, {"CheatNoRtc", 1, 0}, {"CheatNoRtc OFF", 0, 0}, {"CheatNoRtc OFF", 1, 0},
               {"CheatNoRtc ON", 0, 1}, {"CheatNoRtc ON", 1, 1}, {"CheatNoRtc on", 0, 1}};
  for (const auto& c : cases) {
    GBL_CheatNoRtc = c.before;
    ASSERT_TRUE(Line(c.line)) << c.line;
    EXPECT_EQ(GBL_CheatNoRtc, c.after) << c.line << " from " << int(c.before);
    // The variable must be cleared as well as set: the second row starts with it still set by the
    // first.
    EXPECT_EQ(gData.Cons->IsVar("CHEAT_NO_RTC"), c.after == 1) << c.line;
  }
}

TEST_F(DevCommands_GTest, PlayerPPQueuesTheTunableOfTheCharactersBlock) {
  // Drops whatever start-up left queued, so that the comparisons below see only this test's lines.
  Queued();
  // Without a character the block starts at 10000, so tunable 5 becomes 10005; the value is
  // printed with six decimals.
  ASSERT_TRUE(Line("PlayerPP 5 2.5"));  // no main player
  EXPECT_EQ(Queued(), std::vector<std::string>{"PP 10005 2.500000"});
  // The last block marked with the character's name id.
  const uint32_t id = Name_K("HERO").id;
  float marker;
  // Copies the bits of the id; a conversion to float would change them and could round the number.
  std::memcpy(&marker, &id, sizeof marker);
  const float kept[2] = {ParameterValues[10200], ParameterValues[12000]};
  // Two blocks carry the mark, to show that the last one wins: tunable 3 gives 12003, not 10203.
  // NOBODY marks no block and falls back to 10003.
  ParameterValues[10200] = ParameterValues[12000] = marker;
  ASSERT_TRUE(Line("PlayerPP 3 -1 HERO"));
  ASSERT_TRUE(Line("PlayerPP 3 1 NOBODY"));
  ParameterValues[10200] = kept[0], ParameterValues[12000] = kept[1];
  // With a main player's base of 10100, a line without a name gives 10100 + 1 = 10101.
  GetDevCommandHooks_G().mainPlayerParameterBase = [] { return 10100L; };
  ASSERT_TRUE(Line("PlayerPP 1 0"));
  const std::vector<std::string> want = {"PP 12003 -1.000000", "PP 10003 1.000000", "PP 10101 0.000000"};
  EXPECT_EQ(Queued(), want);
}

TEST_F(DevCommands_GTest, TheOwnersAreCalledThroughTheirHooks) {
  // Without their owners' answers, the commands say so.
  DevCommandHooks_G& h = GetDevCommandHooks_G();
  // Empties every hook, including those set when the game layer started.
  h = DevCommandHooks_G{};
  testing::internal::CaptureStderr();
  for (const char* line : {"KillPlayer", "UnlockAll", "BuyAll", "BeRich", "MakeAllBF", "SWitchEnemies"})
    EXPECT_FALSE(Line(line)) << line;
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not available"), std::string::npos);

  h.decreaseLife = [](long n) { gCalls.push_back("life -" + std::to_string(n)); };
  h.unlockAll = [] { gCalls.push_back("unlock"); };
  h.checkAutostartMissions = [] { gCalls.push_back("autostart"); };
  h.setMoney = [](long m, uint8_t f) { gCalls.push_back("money " + std::to_string(m) + " " + std::to_string(f)); };
  // Both flags are recorded as digits, the first for ONLYPERSO and the second for NOPERSO: "bf 01
  // 0" comes from NOPERSO. An unknown word such as OTHER leaves both 0.
  h.makeAllLevelsBF = [](bool only, bool none, long level) {
    gCalls.push_back("bf " + std::to_string(only) + std::to_string(none) + " " + std::to_string(level));
    return true;
  };
  h.makeRTCBF = [](const char* name) { gCalls.push_back(std::string("rtc ") + name); };
  for (const char* line : {"KillPlayer", "UnlockAll", "BeRich", "MakeAllBF", "MakeAllBF NOPERSO",
                           "MakeAllBF ONLYPERSO NOLEVEL", "MakeAllBF OTHER", "MakeRTCBF INTRO"})
    EXPECT_TRUE(Line(line)) << line;
  // Eight lines make nine calls, because UnlockAll unlocks first and then checks the autostart
  // missions.
  const std::vector<std::string> want = {"life -1000", "unlock", "autostart", "money 1000000 1", "bf 00 0",
                                         "bf 01 0", "bf 10 0", "bf 00 0", "rtc INTRO"};
  EXPECT_EQ(gCalls, want);
}

// The game's own answers: the shop and the player's life are the script
// manager's.
TEST_F(DevCommands_GTest, TheScriptManagerAnswersTheShopAndLifeCommands) {
  // No hook is replaced in this test, so the lines reach the hooks as start-up left them.
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  ASSERT_NE(sm, nullptr);
  Shop& shop = sm->GetCTFGameMgr().GetShop();
  EXPECT_TRUE(Line("BeRich"));
  EXPECT_EQ(shop.GetMoney(), 1000000);
  EXPECT_TRUE(Line("BuyAll"));
  for (uint8_t owned : shop.owned) EXPECT_EQ(owned, 1);
  // Read before the command, since only a drop is checked and not its size.
  const long lives = sm->GetVitals().lives;
  EXPECT_TRUE(Line("KillPlayer"));
  EXPECT_LT(sm->GetVitals().lives, lives);
}

}  // namespace

}  // namespace devcommands_gtest
