// The music manager's state machine over the music channel, told as the calls
// it makes on the sound manager frame by frame; its names and its commands.
#include "game/core/MusicManager_G.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/agents/ABC_Agent.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "tests/support/GameLayerFixture.h"

namespace musicmanager_gtest {

namespace {

// Records the music calls; "playing" answers what the test says.
class MusicRecorder : public SoundManager_K {
 public:
  MusicRecorder() : old_(gData.SoundMgr) { gData.SoundMgr = this; }
  ~MusicRecorder() override { gData.SoundMgr = old_; }
  void PlayMusic(const char* path, unsigned long flags, float, float) override {
    char line[300];
    std::snprintf(line, sizeof line, "play %s 0x%lx", path, flags);
    log.push_back(line);
  }
  void StopMusic(float fade) override {
    char line[32];
    std::snprintf(line, sizeof line, "stop %.1f", fade);
    log.push_back(line);
  }
  bool IsMusicPlaying() override { return playing; }
  void OpenStreamBF(const char* name) override { log.push_back(std::string("sbf ") + name); }

  std::vector<std::string> log;
  bool playing = false;

 private:
  SoundManager_K* old_;
};

using Calls = std::vector<std::string>;

// One frame (or one request) of a scenario: the channel's answer, what is done
// (a plain update when empty), the calls it makes and the state after it.
struct Step {
  bool playing;
  std::function<void()> act;
  Calls calls;
  int state;
};

constexpr float kDt = 0.1f;

class MusicManager_GTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    recorder = std::make_unique<MusicRecorder>();
    music = dynamic_cast<MusicManager_G*>(ResolveHandle_K(Sm()->GetMusicMgr()));
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->AddMusicName("FOREST"), 1);
    ASSERT_EQ(music->AddMusicName("CAVE"), 2);
  }
  void TearDown() override {
    recorder.reset();
    StartedGameLayerFixture::TearDown();
    Language_K::Reset();
  }
  void Run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      sound().playing = steps[i].playing;
      sound().log.clear();
      if (steps[i].act)
        steps[i].act();
      else
        music->Update(kDt);
      EXPECT_EQ(sound().log, steps[i].calls) << "step " << i;
      EXPECT_EQ(music->GetState(), steps[i].state) << "step " << i;
    }
  }
  std::function<void()> Wait(float dt) {
    return [this, dt] { music->Update(dt); };
  }
  // Brings the first zone's music up: idle past 2 s, stop, start.
  void StartZoneMusic() {
    Run({{false, [this] { music->SetMusicZone(1); }, {}, 0},
         {false, Wait(2.0f), {}, 0},
         {false, {}, {}, 1},
         {false, {}, {"stop 0.8"}, 2},
         {false, {}, {"play \\MUSIC\\FOREST 0x100"}, 3}});
  }
  static bool Line(const char* line) { return gData.Cons->InterpCommand(line); }
  // The messages an agent has been sent and not yet read.
  static std::vector<int> Inbox(const ABC_Agent* agent) {
    std::vector<int> ids;
    for (const ABC_Message* m = agent->GetIncomingMessages(); m; m = m->next) ids.push_back(m->id);
    return ids;
  }

  MusicRecorder& sound() { return *recorder; }
  std::unique_ptr<MusicRecorder> recorder;
  MusicManager_G* music = nullptr;
};

TEST_F(MusicManager_GTest, ZoneMusicStartsAfterTwoSecondsOfSilenceAndFadesOnEveryChange) {
  // Nothing starts while something else holds the channel, however long.
  Run({{true, [this] { music->SetMusicZone(1); }, {}, 0}, {true, Wait(5.0f), {}, 0}});
  Run({{false, {}, {}, 1},
       {false, {}, {"stop 0.8"}, 2},
       {false, {}, {"play \\MUSIC\\FOREST 0x100"}, 3},
       {true, {}, {}, 3},
       // The current zone again changes nothing.
       {true, [this] { music->SetMusicZone(1); }, {}, 3},
       {true, {}, {}, 3},
       // Another zone: a 0.8 s fade, and the new music once the channel is silent.
       {true, [this] { music->SetMusicZone(2); }, {}, 3},
       {true, {}, {}, 1},
       {true, {}, {"stop 0.8"}, 2},
       {true, {}, {}, 2},
       {false, {}, {"play \\MUSIC\\CAVE 0x100"}, 3},
       // Zone 0 fades to silence and the manager idles there.
       {true, [this] { music->SetMusicZone(0); }, {}, 3},
       {true, {}, {}, 1},
       {true, {}, {"stop 0.8"}, 2},
       {false, {}, {}, 0},
       {false, Wait(10.0f), {}, 0}});
  EXPECT_EQ(music->GetFlags() & MusicManager_G::kMusicStarted, 0u);
}

TEST_F(MusicManager_GTest, AZoneNoNameWasDeclaredForStaysSilent) {
  Run({{false, [this] { music->SetMusicZone(9); }, {}, 0},
       {false, Wait(2.5f), {}, 1},
       {false, {}, {"stop 0.8"}, 2},
       {false, {}, {}, 0}});
}

TEST_F(MusicManager_GTest, AJingleInterruptsTheMusicTellsItsAgentAndTheZoneMusicReturns) {
  StartZoneMusic();
  ABC_AgentHdl agent = Sm()->NewAgent("Agent_K");
  ASSERT_NE(agent.GetPtr(), nullptr);
  Run({{true, [&] { music->PlayJingle(JINGLE_FAILED, agent.GetPtr(), 42); }, {}, 9},
       {true, {}, {"stop 0.0"}, 10},
       {false, {}, {"play \\MUSIC\\FAILED 0x0"}, 10},
       {true, {}, {}, 10},
       {false, {}, {}, 13}});
  EXPECT_TRUE(Inbox(agent.GetPtr()).empty());
  Run({{false, {}, {}, 0}});
  EXPECT_EQ(Inbox(agent.GetPtr()), std::vector<int>{42});
  Run({{false, Wait(2.0f), {}, 0},
       {false, {}, {}, 1},
       {false, {}, {"stop 0.8"}, 2},
       {false, {}, {"play \\MUSIC\\FOREST 0x100"}, 3}});
}

TEST_F(MusicManager_GTest, AnAgentGoneBeforeItsJingleEndsIsToldNothing) {
  ABC_AgentHdl agent = Sm()->NewAgent("Agent_K");
  ASSERT_NE(agent.GetPtr(), nullptr);
  Run({{false, [&] { music->PlayJingle(JINGLE_SUCCESS, agent.GetPtr(), 7); }, {}, 9},
       {false, {}, {"stop 0.0"}, 10},
       {false, {}, {"play \\MUSIC\\SUCCESS 0x0"}, 10}});
  gData.ClassMgr->DeleteHandle(agent);
  ASSERT_EQ(agent.GetPtr(), nullptr);
  Run({{false, {}, {}, 13}, {false, {}, {}, 0}});
}

TEST_F(MusicManager_GTest, AnEmptyJingleCutsThePlayingOneAndTheAgentIsStillTold) {
  ABC_AgentHdl agent = Sm()->NewAgent("Agent_K");
  ASSERT_NE(agent.GetPtr(), nullptr);
  Run({{false, [&] { music->PlayJingle(JINGLE_SUCCESS, agent.GetPtr(), 7); }, {}, 9},
       {false, {}, {"stop 0.0"}, 10},
       {false, {}, {"play \\MUSIC\\SUCCESS 0x0"}, 10},
       {true, [this] { music->PlayJingle(JINGLE_NONE, nullptr, 0); }, {"stop 0.4"}, 12},
       {true, {}, {}, 13},
       {true, {}, {}, 0}});
  EXPECT_EQ(Inbox(agent.GetPtr()), std::vector<int>{7});
  // Asked with no jingle playing, an empty jingle plays nothing and ends at once.
  Run({{false, [this] { music->PlayJingle(JINGLE_NONE, nullptr, 0); }, {}, 9},
       {false, {}, {"stop 0.0"}, 10},
       {false, {}, {}, 13},
       {false, {}, {}, 0}});
}

TEST_F(MusicManager_GTest, ACutSceneMusicWaitsForItsStartAndHoldsOffTheZoneMusic) {
  StartZoneMusic();
  Run({{true, [] { EXPECT_TRUE(Line("SetRtcMusic intro")); }, {"stop 0.0"}, 4},
       {true, {}, {}, 4},
       {false, {}, {}, 5},
       // Waiting, no zone music starts and a zone change does not move it.
       {false, [this] { music->SetMusicZone(2); }, {}, 5},
       {false, Wait(5.0f), {}, 5},
       {false, [this] { music->StartRtcMusic(); }, {"play \\MUSIC\\INTRO 0x0"}, 6},
       // A second start outside the waiting state does nothing.
       {true, [this] { music->StartRtcMusic(); }, {}, 6},
       {true, {}, {}, 6},
       {false, {}, {}, 8},
       {false, {}, {}, 0}});
  EXPECT_STREQ(music->GetRtcMusic(), "INTRO");
  // Skipped while it plays: a 0.2 s fade, then idle once the channel is silent.
  Run({{true, [this] { music->SkipRtcMusic(); }, {}, 7},
       {true, {}, {"stop 0.2"}, 8},
       {true, {}, {}, 8},
       {false, {}, {}, 0}});
  EXPECT_STREQ(music->GetRtcMusic(), MusicManager_G::kSkipRtc);
  // Skipped in silence: nothing to stop.
  Run({{false, [this] { music->SkipRtcMusic(); }, {}, 7}, {false, {}, {}, 8}, {false, {}, {}, 0}});
}

TEST_F(MusicManager_GTest, NamesAreListedOnceWhateverTheirCase) {
  const struct {
    const char* name;
    long index;
  } cases[] = {{"", 0}, {"forest", 1}, {"Cave", 2}, {"SWAMP", 3}, {"swamp", 3}, {"FOREST", 1}};
  for (const auto& c : cases) EXPECT_EQ(music->AddMusicName(c.name), c.index) << c.name;
  EXPECT_EQ(music->GetNbMusicNames(), 4);
  EXPECT_STREQ(music->GetMusicName(1), "FOREST");
}

TEST_F(MusicManager_GTest, TheCutSceneCommandsNeedANameAndUpperCaseIt) {
  EXPECT_FALSE(Line("SetRtcMusic"));
  EXPECT_FALSE(Line("SetRtcSBF"));
  EXPECT_TRUE(sound().log.empty());
  EXPECT_EQ(music->GetState(), 0);
  ASSERT_TRUE(Line("SetRtcSBF epi_03"));
  char expected[64];
  std::snprintf(expected, sizeof expected, "sbf SOUNDS\\DIALOG\\%02d\\EPI\\EPI_03", GetLanguageForWAVE());
  EXPECT_EQ(sound().log, Calls{expected});
}

}  // namespace

}  // namespace musicmanager_gtest
