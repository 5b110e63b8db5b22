// The cut-scene, fade, strip and preloading commands, and the function that
// plays a level's cut-scene through console lines: the lines they push, in
// order, in the cut-scene fixture's game "W" (a level "LVL" plays on it).
#include "game/core/RtcCommands_G.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "game/core/DevCommands_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptExternals_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/menus/GameLayer_G.h"
#include "tests/support/RtcFixture.h"

namespace rtccommands_gtest {

namespace {

using Lines = std::vector<std::string>;

class RtcCommands_GTest : public RtcFixture {
 protected:
  void SetUp() override {
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    RtcFixture::SetUp();
    ASSERT_NE(NodeResource("PROP_MODEL"), nullptr);
    // A first level (the menu), then LVL on the world W, listing S and T.
    for (const char* line : {"AddLevel MENU MENU 0 -1", "AddLevel LVL W 1 12", "AddRTC LVL S INGAME NONE",
                             "AddRTC LVL T INGAME NONE"})
      ASSERT_TRUE(Line(line)) << line;
    Pushed();
  }
  void TearDown() override {
    GBL_CheatNoRtc = 0;
    RtcScriptAgent_G::dummyRtcStart[0] = 0;
    RtcFixture::TearDown();
    SetGameLayer(saved_);
  }
  // Loads a cut-scene of that name into the game's slot.
  void Load(const char* name, long slot) {
    RtcRecord r;
    r.duration = 4.0f;
    r.nodes = {{0, Name_K("PROP").id, 0, -1, 0, Name_K("PROP_MODEL").id, 0}};
    r.messages = {RtcKey(0.0f, 150, 60000u)};
    ASSERT_NE(LoadRtc(name, r), nullptr);
    ASSERT_TRUE(Line("LoadRTC W " + std::to_string(slot) + " " + name + " RtcScriptAgent_G"));
  }
  // The lines pushed since the last call, the console's queue emptied.
  static Lines Pushed() {
    Lines out;
    char line[CommandQueue_K::kLineSize];
    while (gData.Cons->PopCommand(line)) out.emplace_back(line);
    return out;
  }

 private:
  GameLayer_K saved_;
};

}  // namespace

TEST_F(RtcCommands_GTest, PlayingALevelsCutSceneLoadsItIntoTheNextSlotUnlessItIsThere) {
  Load("S", 2);
  ExceptionLog_K::Clear();
  // The level's name, as "StackPlayRtc" gives it: its world's name is what
  // the lines name.
  EXT_NoStackLoadAndPlayRtc("S", "LVL", nullptr, true, nullptr);
  EXPECT_EQ(Pushed(), (Lines{"SetRtcFatherDummy NONE", "PrintFreeMem", "PlayRtc W 2", "PrintFreeMem"}))
      << "already in the second slot";
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  ASSERT_TRUE(Line("SetRTC W 3"));
  EXT_NoStackLoadAndPlayRtc("T", "W", nullptr, true, "DAD");
  EXPECT_EQ(Pushed(), (Lines{"PrintFreeMem", "OpenBF RTC\\T", "PrintFreeMem", "SetRtc W 4",
                             "LoadRtc W 4 T RtcScriptAgent_G", "CloseBF", "PrintFreeMem", "SetRtcFatherDummy DAD",
                             "PrintFreeMem", "PlayRtc W 4", "PrintFreeMem"}))
      << "a new one in slot 4 of three";
  // Not listed by the level: reported, and played all the same.
  EXT_NoStackLoadAndPlayRtc("S", "W", nullptr, true, nullptr);
  EXPECT_EQ(Pushed().size(), 4u);
  EXPECT_EQ(ExceptionLog_K::Count(), 0) << "S is listed by W's level";
  EXT_NoStackLoadAndPlayRtc("U", "LVL", nullptr, true, nullptr);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Unkown RTC U in World LVL");
  EXPECT_EQ(Pushed().size(), 11u);
  // No world of that name, or the cheat: nothing pushed.
  EXT_NoStackLoadAndPlayRtc("S", "NOWHERE", nullptr, true, nullptr);
  EXPECT_TRUE(Pushed().empty());
  ExceptionLog_K::Clear();
  GBL_CheatNoRtc = 1;
  EXT_NoStackLoadAndPlayRtc("S", "LVL", nullptr, true, nullptr);
  EXPECT_TRUE(Pushed().empty());
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
}

TEST_F(RtcCommands_GTest, PreloadingTakesTheSlotsAfterTheGamesAndStartsFromThere) {
  Load("S", 1);
  Load("T", 2);
  ASSERT_TRUE(Line("INITPreLoadingRTC"));
  ASSERT_TRUE(Line("PreLoadingRTC U W"));
  ASSERT_TRUE(Line("PreLoadingRTC V W"));
  const Lines lines = Pushed();
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], "OpenBF RTC\\U");
  EXPECT_EQ(lines[3], "SetRtc W 3");
  EXPECT_EQ(lines[4], "LoadRtc W 3 U RtcScriptAgent_G");
  EXPECT_EQ(lines[10], "SetRtc W 4");
  // Already loaded: nothing, and the counter stays.
  ASSERT_TRUE(Line("PreLoadingRTC S W"));
  EXPECT_TRUE(Pushed().empty());
  EXPECT_EQ(gPreloadRtcSlot, 4);
  ASSERT_TRUE(Line("StartPreLoadedRTC T W"));
  EXPECT_EQ(Pushed(), (Lines{"SetRtcFatherDummy NONE", "PrintFreeMem", "PlayRtc W 2", "PrintFreeMem"}));
  ASSERT_TRUE(Line("StartPreLoadedRTC T W DAD"));
  EXPECT_EQ(Pushed().front(), "SetRtcFatherDummy DAD");
  ASSERT_TRUE(Line("SHutPreLoadedRTC S W"));
  EXPECT_EQ(Pushed(), (Lines{"PrintFreeMem", "ShutRtc W 1", "PrintFreeMem"}));
  ASSERT_TRUE(Line("SHUTPreLoadingRTC"));
  EXPECT_EQ(gPreloadRtcSlot, -1);
}

TEST_F(RtcCommands_GTest, StackPlayRtcAndWaitEndRtcFollowTheCutScene) {
  Load("S", 1);
  ASSERT_TRUE(Line("WaitEndRtc W")) << "no cut-scene plays";
  EXPECT_FALSE(gData.Cons->IsFlagEnable(RtcScriptAgent_G::kConsoleHoldScript));
  EXPECT_FALSE(Line("WaitEndRtc NOWHERE"));
  ASSERT_TRUE(Line("StackPlayRtc LVL"));
  EXPECT_TRUE(Pushed().empty()) << "two words";
  ASSERT_TRUE(Line("StackPlayRtc LVL S"));
  for (const std::string& line : Pushed()) gData.Cons->InterpCommand(line.c_str());
  ASSERT_TRUE(RtcScriptAgent_G::IsPlayingRtc());
  ASSERT_TRUE(Line("WaitEndRtc W"));
  EXPECT_TRUE(gData.Cons->IsFlagEnable(RtcScriptAgent_G::kConsoleHoldScript)) << "the script waits";
  dynamic_cast<RtcScriptAgent_G*>(game()->GetRtcAgent(0).GetPtr())->End();
  EXPECT_FALSE(gData.Cons->IsFlagEnable(RtcScriptAgent_G::kConsoleHoldScript)) << "and goes on at the end";
}

TEST_F(RtcCommands_GTest, TheFatherDummyTakesAtMost31Characters) {
  const std::string longest(31, 'D');
  const struct {
    std::string word;
    bool taken;
    const char* after;
  } cases[] = {
      {"DAD", true, "DAD"}, {"none", true, ""}, {longest, true, longest.c_str()}, {longest + "D", false, ""},
  };
  for (const auto& c : cases) {
    RtcScriptAgent_G::dummyRtcStart[0] = 0;
    EXPECT_EQ(Line("SetRtcFatherDummy " + c.word), c.taken) << c.word;
    EXPECT_STREQ(RtcScriptAgent_G::dummyRtcStart, c.after) << c.word;
  }
}

TEST_F(RtcCommands_GTest, FadesAndStripsTakeTheirTimesOnTheSharedDisplay) {
  ASSERT_TRUE(Line("CreatGlobalInGameDatas"));
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  HudLink_G* hud = sm->GetHud();
  ASSERT_NE(hud, nullptr);
  auto* display = dynamic_cast<Manipulator_K*>(ResolveHandle_K(sm->GetInGameDatas()));
  ASSERT_NE(display, nullptr);
  const auto run = [&](float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) display->Update(0.05f);
  };
  const struct {
    const char* line;
    float after;
    unsigned long fade;
  } cases[] = {
      // The display starts black.
      {"StartFadeFromBlack", 0.45f, HudLink_G::FADE_NONE},
      {"StartFadeToBlack 2", 1.0f, HudLink_G::FADE_TO_BLACK},
      // Two words: 0.3 s, from halfway.
      {"StartFadeToBlack 2 3", 0.45f, HudLink_G::FADE_BLACK},
      {"StartFadeFromBlack", 0.45f, HudLink_G::FADE_NONE},
      {"StartFadeToBlack", 0.45f, HudLink_G::FADE_BLACK},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Line(c.line));
    run(c.after);
    EXPECT_EQ(hud->GetFadeState(), c.fade) << c.line;
  }
  ASSERT_TRUE(Line("SetBlackScreen"));
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_BLACK);
  ASSERT_TRUE(Line("BlocFader"));
  EXPECT_TRUE(hud->IsFaderBlocked());
  ASSERT_TRUE(Line("StartSTRIP"));
  run(0.2f);
  EXPECT_EQ(hud->GetStripState(), HudLink_G::STRIP_IN);
  run(0.25f);
  EXPECT_EQ(hud->GetStripState(), HudLink_G::STRIP_SHOWN);
  ASSERT_TRUE(Line("EndSTRIP"));
  display->Update(0.0f);
  EXPECT_EQ(hud->GetStripState(), HudLink_G::STRIP_NONE) << "gone at once";
}

}  // namespace rtccommands_gtest
