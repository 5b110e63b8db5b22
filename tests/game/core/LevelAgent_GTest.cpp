// The level agent: the level change messages as lines, what an activation and
// a registering player consume, whether the player may act, and the text
// variables' expansion.
#include "game/core/LevelAgent_G.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/agents/RtcAgent_K.h"
#include "engine/animation/RtcPlayer_K.h"
#include "engine/platform/Movie_K.h"
#include "game/core/CTFGameMgr_G.h"
#include "game/hud/BaseInGameDatas_G.h"
#include "tests/support/LevelFlowFixture.h"

namespace levelagent_gtest {

namespace {

using Lines = std::vector<std::string>;

// The lines the recording commands ran at once.
Lines gRan;
bool Record() {
  std::string line;
  for (int i = 0; i < gData.Cons->GetNbParam(); ++i) line += (i ? " " : "") + std::string(gData.Cons->GetParamStr(i));
  gRan.push_back(line);
  return true;
}

// A video that plays from the start, and a movie player that lists it.
class ShownVideo : public GCMovieManipulator_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<ShownVideo>(); }
  ShownVideo() { state_ = 1; }
};
class VideoList : public Movie_K {
 public:
  void Show(const GCMovieManipulator_KHdl& video) { manips_.Add(video); }
  void Clear() { manips_.Flush(); }
};
// A cut-scene agent handed its running player.
class PlayingRtcAgent : public RtcAgent_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<PlayingRtcAgent>(); }
  void Play(const RtcPlayer_KHdl& player) { SetPlayer(player); }
};

class LevelAgent_GTest : public LevelFlowFixture {
 protected:
  void SetUp() override {
    LevelFlowFixture::SetUp();
    gRan.clear();
    // Newest first: these stand for the commands while the agent runs them.
    gData.Cons->AddCommand("PlayLevel", Record, "");
    gData.Cons->AddCommand("ChoosePlayMovie", Record, "");
  }
  static void Tell(int msg, float param = kNoMsgParam) {
    Sm()->GetLevelAgent().GetPtr()->Receive(msg, BaseObject_KHdl(), param);
    Frame();
  }
};

TEST_F(LevelAgent_GTest, LevelChangeMessagesBecomePlayLevelLinesAndTheMenuLevel) {
  ASSERT_TRUE(Line("AddLevel L2 WL2 0 -1"));
  ASSERT_TRUE(Line("AddLevel L3 WL3 0 -1"));
  struct Case {
    float param;
    Lines pushed;
  };
  for (const Case& c : {Case{2.6f, {"PlayLevel WL3"}}, Case{2.4f, {"PlayLevel WL2"}}, Case{0.0f, {"PlayLevel MENU02"}},
                        Case{3.6f, {}}, Case{-3.0f, {}}}) {
    SCOPED_TRACE(c.param);
    hud().SetFadePreDelay(0.0f);
    Tell(LogicAgent_G::MSG_TO_LEVEL, c.param);
    EXPECT_EQ(Drain(), c.pushed);
    EXPECT_EQ(hud().GetFadePreDelay(), c.pushed.empty() ? 0.0f : HudLink_G::kHeldPreDelay);
  }
  EXPECT_TRUE(gRan.empty());

  // 121 runs its line at once and unpauses; the start point is used once.
  level().SetNextLevel(1, "START2");
  level().SetNextCharacter("PLAYER01");
  gData.UnpauseAppRequested = false;
  Tell(LogicAgent_G::MSG_CHANGE_LEVEL);
  EXPECT_TRUE(gData.UnpauseAppRequested);
  EXPECT_EQ(gRan, Lines{"PlayLevel W PLAYER01 NONE START2"});
  EXPECT_TRUE(Drain().empty());
  EXPECT_STREQ(level().nextStartPoint, "");
  EXPECT_EQ(level().nextLevelGiven, 1);

  Tell(LogicAgent_G::MSG_TO_MENU, 3.0f);
  EXPECT_EQ(TakeLog(), Lines{"FlushEnemies"});
  // The menu level plays (its lines queued), then the fader is released.
  const Lines toMenu = Drain();
  ASSERT_FALSE(toMenu.empty());
  EXPECT_EQ(toMenu.back(), "UnPauseFade");
  EXPECT_NE(std::find(toMenu.begin(), toMenu.end(), "ActivateGame MENU02"), toMenu.end());
}

TEST_F(LevelAgent_GTest, AnActivationRunsTheMovieAtOncePushesItsLinesThenTheCutSceneAndTheFade) {
  level().SetMovieToChoose("OPENING");
  for (long i : {0L, 2L, 3L}) {
    char* line = level().GetAfterActivationBuffer(i);
    ASSERT_NE(line, nullptr);
    std::snprintf(line, LevelAgent_G::kLineSize, "Line%ld", i);
  }
  level().SetLaunchRTC("INTRO", nullptr);
  level().fadeAfterActivation = 1;
  hud().DisableFade(false);
  level().timeSinceActivation = 9.0f;
  level().GameActivated();
  EXPECT_EQ(gRan, Lines{"ChoosePlayMovie OPENING"});
  EXPECT_EQ(Drain(), (Lines{"Line0", "Line2", "Line3"}));
  EXPECT_EQ(TakeLog(), Lines{"PlayLevelRtc INTRO  -"});
  EXPECT_EQ(hud().GetFadeState(), HudLink_G::FADE_FROM_BLACK);
  EXPECT_EQ(level().timeSinceActivation, 0.0f);
  // All consumed: the next activation has nothing to do.
  hud().DisableFade(false);
  gRan.clear();
  level().GameActivated();
  EXPECT_TRUE(gRan.empty() && Drain().empty() && TakeLog().empty());
  EXPECT_EQ(hud().GetFadeState(), HudLink_G::FADE_NONE);

  // A line too long for the console is reported and not pushed, never cut.
  char* longLine = level().GetAfterMenuBuffer(1);
  char* shortLine = level().GetAfterMenuBuffer(2);
  ASSERT_TRUE(longLine && shortLine);
  std::memset(longLine, 'A', 100);
  longLine[100] = 0;
  std::snprintf(shortLine, LevelAgent_G::kLineSize, "Short");
  level().AfterMenu();
  EXPECT_EQ(Drain(), Lines{"Short"});
  EXPECT_STREQ(level().GetAfterMenuBuffer(1), "");
}

namespace {
// A save of the game whose player's place is patched to (3, 4, 5), loaded
// back: the save keeps the place at the end of the buffer, before the last
// separator, in big-endian words.
bool LoadSaveWithPlayerAt345(CTFGameMgr_G& mgr) {
  std::vector<unsigned char> buf(CTFGameMgr_G::kSlotSize, 0);
  const long size = mgr.SaveDataToBuffer(buf.data());
  if (size < 32) return false;
  const float place[3] = {3.0f, 4.0f, 5.0f};
  for (int k = 0; k < 3; ++k) {
    uint32_t bits = 0;
    std::memcpy(&bits, &place[k], sizeof bits);
    unsigned char* at = buf.data() + size - 32 + 4 * k;
    for (int b = 0; b < 4; ++b) at[b] = static_cast<unsigned char>(bits >> (24 - 8 * b));
  }
  return mgr.LoadDataFromBuffer(buf.data(), false, true) == size;
}
}  // namespace

TEST_F(LevelAgent_GTest, ARegisteringPlayerFadesInAndIsPlacedOnlyWhileNoMissionRuns) {
  Game_K* g = MakeGame("W");
  ASSERT_NE(g, nullptr);
  Agent_KHdl toy = Agent_KHdl(Sm()->NewAgent("Agent_K"));
  Node_KHdl node(cm().NewObject(Name_K("Node_K"), Name_K("P")));
  toy.GetPtr()->UseNode(node);
  hud().DisableFade(false);

  // The load is what asks for the placing.
  level().needToPlacePlayer = 0;
  ASSERT_TRUE(LoadSaveWithPlayerAt345(Sm()->GetCTFGameMgr()));
  EXPECT_EQ(level().needToPlacePlayer, 1);
  level().fadeWhenPlayerRegisters = 1;
  level().missionControlsFades = 1;
  flow.missionRunning = true;
  level().RegisterPlayer(toy.GetPtr());
  EXPECT_EQ(level().needToPlacePlayer, 0);
  EXPECT_EQ(level().fadeWhenPlayerRegisters, 1);
  EXPECT_EQ(hud().GetFadeState(), HudLink_G::FADE_NONE);
  EXPECT_EQ(node.GetPtr()->GetWorldTranslation().x, 0.0f);

  ASSERT_TRUE(LoadSaveWithPlayerAt345(Sm()->GetCTFGameMgr()));
  level().missionControlsFades = 0;
  flow.missionRunning = false;
  level().RegisterPlayer(toy.GetPtr());
  EXPECT_EQ(level().fadeWhenPlayerRegisters, 0);
  EXPECT_EQ(hud().GetFadeState(), HudLink_G::FADE_FROM_BLACK);
  const Vec3f at = node.GetPtr()->GetWorldTranslation();
  EXPECT_FLOAT_EQ(at.x, 3.0f);
  EXPECT_FLOAT_EQ(at.y, 4.1f);
  EXPECT_FLOAT_EQ(at.z, 5.0f);
}

TEST_F(LevelAgent_GTest, ACutSceneEndFadesInOnlyFromAHeldOrFallingFade) {
  struct Case {
    const char* what;
    std::function<void()> fade;
    unsigned long after;
  };
  const std::vector<Case> cases = {
      {"none", [this] { hud().DisableFade(false); }, HudLink_G::FADE_NONE},
      {"from black", [this] { hud().StartFadeFromBlack(1.0f, Agent_KHdl(), 0, 0, true, false, false); },
       HudLink_G::FADE_FROM_BLACK},
      {"black", [this] { hud().SetBlackScreen(); }, HudLink_G::FADE_FROM_BLACK},
      {"to black", [this] { hud().StartFadeToBlack(1.0f, Agent_KHdl(), 0, 0, true, false, false); },
       HudLink_G::FADE_FROM_BLACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fade();
    level().fadeAfterRtc = 1;
    level().RtcShut(Name_K("INTRO"));
    EXPECT_EQ(level().fadeAfterRtc, 0);
    EXPECT_EQ(hud().GetFadeState(), c.after);
  }
}

TEST_F(LevelAgent_GTest, ThePlayerIsFrozenByEachOfItsConditions) {
  // The level W is the current one; it lists two cut-scenes, one the player
  // stays in.
  ASSERT_TRUE(Line("AddRTC W OWN INGAMEACTIVPLAYER NONE"));
  ASSERT_TRUE(Line("AddRTC W SCENE INGAME NONE"));
  Sm()->PlayLevel("W", 0, nullptr, nullptr, nullptr);
  Drain();
  // Without any game the player is frozen, whatever else holds.
  level().timeSinceActivation = 9.0f;
  EXPECT_TRUE(level().PlayerInteractionsFreezed());
  Game_K* g = MakeGame("W");
  ASSERT_NE(g, nullptr);
  // A video the movie player lists as playing.
  cm().RegisterClass("ShownVideo", "GCMovieManipulator_K", ShownVideo::NewObject);
  const GCMovieManipulator_KHdl video(cm().NewObject(Name_K("ShownVideo"), Name_K("VIDEO")));
  VideoList videos;
  struct Restore {
    Movie_K* movies = gData.MovieMgr;
    ~Restore() { gData.MovieMgr = movies; }
  } restore;
  gData.MovieMgr = &videos;
  // A cut-scene agent of the game, its player stopped.
  cm().RegisterClass("PlayingRtcAgent", "RtcAgent_K", PlayingRtcAgent::NewObject);
  const auto rtc = [](const char* name) { return Rtc_KHdl(cm().NewObject(Name_K("Rtc_K"), Name_K(name))); };
  ASSERT_TRUE(g->SetRtcNb(1));
  ASSERT_TRUE(g->SetRtc(0, rtc("OTHER"), Name_K("PlayingRtcAgent")));
  auto* scene = dynamic_cast<PlayingRtcAgent*>(g->GetRtcAgent(0).GetPtr());
  ASSERT_NE(scene, nullptr);
  const RtcPlayer_KHdl rtcPlayer(cm().NewObject(Name_K("RtcPlayer_K"), Name_K("RTC_PLAYER")));
  ASSERT_NE(rtcPlayer.GetPtr(), nullptr);
  scene->Play(rtcPlayer);
  // A game without its main player.
  EXPECT_TRUE(level().PlayerInteractionsFreezed());
  const Node_KHdl hero(cm().NewObject(Name_K("Node_K"), Name_K("HERO")));
  const GameObj_KHdl lib(cm().NewObject(Name_K("GameObj_K"), Name_K("DB:>HEROLIB.TGAMEOBJ")));
  lib.GetPtr()->GetNodes().Add(hero);
  gData.SystemDatas->AddExtGameObj(lib);
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  hud().DisableFade(false);
  ASSERT_FALSE(level().PlayerInteractionsFreezed());

  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<void()> undo;
  };
  const std::vector<Case> cases = {
      {"just activated", [this] { level().timeSinceActivation = 0.2f; }, [this] { level().timeSinceActivation = 9.0f; }},
      {"mission blocks", [this] { flow.missionBlocking = true; }, [this] { flow.missionBlocking = false; }},
      {"paused", [] { Sm()->paused = true; }, [] { Sm()->paused = false; }},
      {"input ignored", [this] { flow.inputIgnored = true; }, [this] { flow.inputIgnored = false; }},
      {"fading", [this] { hud().StartFadeToBlack(1.0f, Agent_KHdl(), 0, 0, true, false, false); },
       [this] { hud().DisableFade(false); }},
      {"sepia", [this] { hud().StopSepiaFilter(0.5f, 0.5f); }, [this] { hud().StopSepiaFilter(0.0f, 0.0f); }},
      {"strips",
       [this] { dynamic_cast<BaseInGameDatas_G&>(hud()).StartStripOn(0.0f, 0.175f, nullptr, 0, 0); },
       [this] { dynamic_cast<BaseInGameDatas_G&>(hud()).StartStripOff(0.0f, 0.175f, nullptr, 0, 0); }},
      {"big file read", [] { cm().bigFileReading = true; }, [] { cm().bigFileReading = false; }},
      {"movie", [&] { videos.Show(video); }, [&] { videos.Clear(); }},
      {"cut-scene the level does not list", [&] { rtcPlayer.GetPtr()->Activate(); },
       [&] { rtcPlayer.GetPtr()->Deactivate(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    EXPECT_TRUE(level().PlayerInteractionsFreezed());
    c.undo();
    EXPECT_FALSE(level().PlayerInteractionsFreezed());
  }
  // A cut-scene the level lists freezes the player unless it is one the
  // player stays in.
  rtcPlayer.GetPtr()->Activate();
  scene->SetRtc(rtc("OWN"));
  EXPECT_FALSE(level().PlayerInteractionsFreezed());
  scene->SetRtc(rtc("SCENE"));
  EXPECT_TRUE(level().PlayerInteractionsFreezed());
  rtcPlayer.GetPtr()->Deactivate();

  // A mission that controls the fades lets the player act during them, not
  // during the strips.
  level().missionControlsFades = 1;
  hud().StartFadeToBlack(1.0f, Agent_KHdl(), 0, 0, true, false, false);
  EXPECT_FALSE(level().PlayerInteractionsFreezed());
}

TEST_F(LevelAgent_GTest, MarkersExpandFromTheVariablesWithinTheBuffer) {
  level().AddTextVariable(Name_K("B"), "bee");
  struct Case {
    const char* what;
    const char* a;  // the value of A, null when undefined
    const char* text;
    long size;
    bool result;
    const char* out;
  };
  const std::string far = "{" + std::string(300, 'x') + "}";
  const std::vector<Case> cases = {
      {"A then B", "ay", "<{A}|{B}>", 64, true, "<ay|bee>"},
      {"only B", nullptr, "<{A}|{B}>", 64, false, "<{A}|{B}>"},
      {"only A defined, B unknown after it", "ay", "<{A}|{C}>", 64, true, "<ay|{C}>"},
      {"a brace too far", "ay", nullptr, 512, false, nullptr},
      {"a value holding a marker is expanded again", "{B}!", "{A}", 64, true, "bee!"},
      {"a value holding its own marker ends", "{A}", "{A}", 64, true, "{A}"},
      {"the expansion that does not fit stops", "a long value", "12345{A}", 12, false, "12345{A}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.a)
      level().AddTextVariable(Name_K("A"), c.a);
    else
      level().RemoveTextVariable(Name_K("A"));
    char out[512];
    const std::string text = c.text ? c.text : "{B}" + far;
    EXPECT_EQ(level().UpdateVariableInBuffer(text.c_str(), out, c.size), c.result);
    EXPECT_STREQ(out, c.out ? c.out : ("bee" + far).c_str());
  }
  // A second add keeps one entry with the second value.
  level().AddTextVariable(Name_K("B"), "second");
  level().RemoveTextVariable(Name_K("B"));
  EXPECT_EQ(level().GetTextVariable(Name_K("B")), nullptr);
}

}  // namespace

}  // namespace levelagent_gtest
