// The game's cut-scene agent and its script commands: cut-scenes written as
// records are played in the in-memory world of the cut-scene fixture, the
// creatures, camera and HUD answered by a recorder that logs what the script
// asks of them.
#include "game/core/ScriptManager_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/RtcScriptAgent_G.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/platform/SoundManager_K.h"
#include "game/characters/Friends_G.h"
#include "game/core/HudLink_G.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "game/core/RtcScriptServices_G.h"
#include "game/core/RtcScripted_G.h"
#include "game/menus/GameLayer_G.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/RtcFixture.h"

namespace rtcscriptagent_gtest {

namespace {

uint32_t Id(const char* s) { return Name_K(s).id; }

MessageRecord M(int32_t id, uint32_t param = 0, const char* name = nullptr, float value = 0.0f) {
  MessageRecord m;
  m.id = id;
  m.param = param;
  m.name = name ? Id(name) : 0;
  m.value = value;
  return m;
}

MessageKeyRecord At(float time, std::vector<MessageRecord> messages) {
  MessageKeyRecord k;
  k.time = time;
  k.messages = std::move(messages);
  return k;
}

// Logs what the script asks of the creatures, camera and HUD. Two creatures,
// "WALKER" and "VALKER", whose movers are their agents' handles; each has
// arrived when told so.
class Recorder : public RtcScriptServices_G {
 public:
  bool IsCreature(Agent_K* a) const override { return a && (a == creature || a == second); }
  void SetNonInteractive(Agent_K* a, bool, bool, bool, bool) const override { Log(a == creature ? "hold walker" : "hold"); }
  void SetInteractive(Agent_K* a, bool) const override { Log(a == creature ? "free walker" : "free"); }
  BaseObject_KHdl GetMover(Agent_K* a) const override { return a ? a->GetHandle() : BaseObject_KHdl(); }
  Node_K* GetWalkerNode(const BaseObject_KHdl& h) const override {
    if (second && h == second->GetHandle()) return secondNode;
    return creature && h == creature->GetHandle() ? creatureNode : nullptr;
  }
  bool IsWalkerWaiting(const BaseObject_KHdl& h) const override {
    return second && h == second->GetHandle() ? secondArrived : arrived;
  }
  void SetWalkerNonInteractive(const BaseObject_KHdl& h) const override {
    Log(second && h == second->GetHandle() ? "second walker stops" : "walker stops");
  }
  void EndWalk(const BaseObject_KHdl&) const override { Log("walk ends"); }
  void StartWalk(Agent_K*, const Vec3f& p, float speed) const override {
    Log("walk to " + std::to_string(static_cast<int>(p.z)) + " at " + std::to_string(speed).substr(0, 4));
  }
  void PlaceCreature(Agent_K*, const Vec3f& p) const override {
    Log("placed at " + std::to_string(static_cast<int>(p.z)));
  }
  void SendCAMCommand(Game_K*, long id, CAM_COMMUNICATION* r) const override {
    std::string s = "cam " + std::to_string(id);
    if (r)
      for (uint32_t w : r->words) s += " " + std::to_string(w);
    Log(s);
  }
  void StartFadeToBlack(float d, ABC_AgentHdl a, int msg, unsigned long, bool, bool white, bool strips) const override {
    Fade(white ? "to white" : "to black", d, a, msg, strips);
  }
  void StartFadeFromBlack(float d, ABC_AgentHdl a, int msg, unsigned long, bool, bool white,
                          bool strips) const override {
    Fade(white ? "from white" : "from black", d, a, msg, strips);
  }
  void StartStripOn(float d, float h, ABC_AgentHdl, int, unsigned long) const override {
    Log("strips on " + std::to_string(d).substr(0, 3) + " " + std::to_string(h).substr(0, 5));
  }
  void DialogTextOff() const override { Log("text off"); }
  void HideCreature(Agent_K* a) const override { Log(a == creature ? "hide walker" : "hide"); }
  void ShowDialogText(const char* text, float length) const override {
    Log(std::string("subtitle '") + text + "' " + std::to_string(length).substr(0, 4));
  }

  void Fade(const char* what, float d, ABC_AgentHdl a, int msg, bool strips) const {
    Log(std::string(what) + " " + std::to_string(d).substr(0, 3) + (msg ? " asks " + std::to_string(msg) : "") +
        (strips ? " strips" : ""));
    // The fade ends after its time, as the HUD's would.
    if (msg && a.GetPtr()) gData.ScriptMgr->SendTimed(msg, a.GetPtr(), d);
  }
  void Log(const std::string& s) const { log.push_back(s); }
  bool Has(const std::string& s) const {
    for (const std::string& l : log)
      if (l == s) return true;
    return false;
  }

  Agent_K* creature = nullptr;
  Node_K* creatureNode = nullptr;
  bool arrived = false;
  Agent_K* second = nullptr;
  Node_K* secondNode = nullptr;
  bool secondArrived = false;
  mutable std::vector<std::string> log;
};

class RtcScriptAgent_GTest : public RtcFixture {
 protected:
  void SetUp() override {
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    RtcFixture::SetUp();
    RtcScriptServices_G::Install(&rec);
    ASSERT_NE(NodeResource("PROP_MODEL"), nullptr);
    // The walker, and its target 12 m along z.
    Node_K* walker = Node_KHdl(cm().NewObject(Name_K("Node_K"), Name_K("WALKER"))).GetPtr();
    root->AddSon(walker->GetNodeHdl(), false, true);
    rec.creature = Agent_KHdl(cm().NewObject(Name_K("Agent_K"), Name_K("WALKER_AGENT"))).GetPtr();
    ASSERT_NE(rec.creature, nullptr);
    walker->SetAgent(Agent_KHdl(rec.creature->GetHandle()));
    rec.creatureNode = walker;
    Node_K* valker = Node_KHdl(cm().NewObject(Name_K("Node_K"), Name_K("VALKER"))).GetPtr();
    root->AddSon(valker->GetNodeHdl(), false, true);
    rec.second = Agent_KHdl(cm().NewObject(Name_K("Agent_K"), Name_K("VALKER_AGENT"))).GetPtr();
    ASSERT_NE(rec.second, nullptr);
    valker->SetAgent(Agent_KHdl(rec.second->GetHandle()));
    rec.secondNode = valker;
    Node_K* target = Node_KHdl(cm().NewObject(Name_K("Node_K"), Name_K("TARGET"))).GetPtr();
    target->SetTranslation(Vec3f(0, 0, 12));
    target->Changed();
    root->AddSon(target->GetNodeHdl(), false, true);
    root->Update();
  }
  void TearDown() override {
    if (capturing_) testing::internal::GetCapturedStdout();
    RtcScriptServices_G::Install(nullptr);
    RtcFixture::TearDown();
    SetGameLayer(saved_);
  }

  // Loads the cut-scene with those global keys into slot 1 and starts it.
  RtcScriptAgent_G* Play(std::vector<MessageKeyRecord> keys, float duration = 4.0f, const char* name = "S",
                         long slot = 1) {
    RtcRecord r;
    r.duration = duration;
    r.nodes = {{0, Id("PROP"), 0, -1, 0, Id("PROP_MODEL"), 0}};
    r.messages = std::move(keys);
    if (!LoadRtc(name, r)) return nullptr;
    if (!Line("LoadRTC W " + std::to_string(slot) + " " + name + " RtcScriptAgent_G")) return nullptr;
    auto* a = dynamic_cast<RtcScriptAgent_G*>(game()->GetRtcAgent(slot - 1).GetPtr());
    if (!a || !game()->StartRtc(slot - 1, 0)) return nullptr;
    return a;
  }
  // One frame: the timeline, then the script pass (timed messages, behaviours).
  static void Step(RtcScriptAgent_G* a, float dt = 0.02f) {
    if (RtcPlayer_K* p = a->GetPlayer(); p && p->IsActive()) p->Update(dt);
    gData.ScriptMgr->Update(dt);
  }
  static void Run(RtcScriptAgent_G* a, float seconds) {
    for (float t = 0; t < seconds; t += 0.02f) Step(a);
  }
  // The commands the script ran, from the console's record of them.
  std::vector<std::string> RunCommands() {
    if (capturing_) said_ += testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    capturing_ = true;
    std::vector<std::string> out;
    for (size_t at = said_.find("RtcScript: "); at != std::string::npos; at = said_.find("RtcScript: ", at + 1)) {
      const size_t name = said_.find(' ', at + 11) + 1;
      out.push_back(said_.substr(name, said_.find_first_of("\r\n", name) - name));
    }
    return out;
  }
  static bool HeldAll() { return gData.Cons->IsFlagEnable(RtcScriptAgent_G::kConsoleHoldAll); }

  // The commands run from now on are read from the console's output.
  void Mark() {
    said_.clear();
    if (!capturing_) testing::internal::CaptureStdout();
    capturing_ = true;
  }

  Recorder rec;

 private:
  bool capturing_ = false;
  std::string said_;
  GameLayer_K saved_;
};

}  // namespace

TEST_F(RtcScriptAgent_GTest, TheQueueRunsUpToEachBlockingCommandAndItsEndEndsTheCutScene) {
  Mark();
  RtcScriptAgent_G* a = Play({At(0.0f, {M(148, 2), M(130, 1), M(149, 500), M(148, 1), M(146)})});
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(RtcScriptAgent_G::IsPlayingRtc());
  EXPECT_TRUE(RtcScriptAgent_G::IsRtcReallyStarted());
  EXPECT_TRUE(HeldAll()) << "the console holds its lines";
  EXPECT_EQ(RunCommands(), (std::vector<std::string>{"FadeToBlack"})) << "stopped after the blocking fade";
  EXPECT_EQ(rec.log.back(), "to black 0.1 asks 112");
  Run(a, 0.15f);
  EXPECT_EQ(RunCommands(), (std::vector<std::string>{"FadeToBlack", "AddStrip", "Wait"}));
  EXPECT_TRUE(rec.Has("strips on 0.3 0.175"));
  Run(a, 0.3f);
  EXPECT_EQ(RunCommands().size(), 3u) << "the wait of 0.5 s still runs";
  Run(a, 0.3f);
  EXPECT_EQ(RunCommands(), (std::vector<std::string>{"FadeToBlack", "AddStrip", "Wait", "FadeFromBlack"}));
  Run(a, 0.4f);
  // The script's end ends the cut-scene, 2 s before its timeline would.
  EXPECT_TRUE(a->IsEnded());
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_FALSE(RtcScriptAgent_G::IsPlayingRtc());
  EXPECT_FALSE(HeldAll());
  EXPECT_FALSE(gData.Cons->IsFlagEnable(RtcScriptAgent_G::kConsoleHoldScript));
  // The shut is pushed to the front, before the handle check.
  char line[CommandQueue_K::kLineSize];
  ASSERT_TRUE(gData.Cons->PopCommand(line));
  EXPECT_STREQ(line, "ShutRtc W 1");
  ASSERT_TRUE(gData.Cons->PopCommand(line));
  EXPECT_STREQ(line, "CheckHandles");
}

TEST_F(RtcScriptAgent_GTest, ACutSceneWithDialogueAheadStartsOnceItsLinesHadTimeToLoad) {
  Mark();
  RtcScriptAgent_G* a = Play({At(0.0f, {M(130, 1)}), At(1.5f, {M(25, 5)})});
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(RtcScriptAgent_G::IsPlayingRtc());
  EXPECT_FALSE(RtcScriptAgent_G::IsRtcReallyStarted()) << "waiting for the dialogue's preload";
  EXPECT_TRUE(HeldAll());
  Run(a, 0.3f);
  EXPECT_TRUE(RunCommands().empty());
  Run(a, 0.2f);
  EXPECT_TRUE(RtcScriptAgent_G::IsRtcReallyStarted());
  EXPECT_EQ(RunCommands(), (std::vector<std::string>{"AddStrip"}));
}

TEST_F(RtcScriptAgent_GTest, MessagesUpToAMillisecondAreQueuedLaterOnesRunAtOnce) {
  const struct {
    float time;
    bool queued;
  } cases[] = {{0.001f, true}, {0.0011f, false}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "T" + std::to_string(n++);
    rec.log.clear();
    RtcScriptAgent_G* a = Play({At(c.time, {M(148, 2)}), At(2.0f, {M(146)})}, 4.0f, name.c_str());
    ASSERT_NE(a, nullptr);
    Run(a, 0.1f);
    // Appended after the queue ran dry, a queued command waits for the next run.
    EXPECT_EQ(a->GetQueueSize(), c.queued ? 1 : 0) << c.time;
    EXPECT_EQ(rec.Has("to black 0.1"), !c.queued) << c.time << ": run at once, it asks for no message";
    a->End();
    EXPECT_EQ(rec.Has("to black 0.1 asks 112"), c.queued) << c.time << ": the end runs what is left";
    ASSERT_TRUE(game()->ShutRtc(0));
  }
}

TEST_F(RtcScriptAgent_GTest, ATimelineEndingWhileTheQueueWaitsRunsTheRest) {
  Mark();
  // A text line of 60 s blocks until the end.
  RtcScriptAgent_G* a = Play({At(0.0f, {M(150, (7u << 16) | 60000u), M(130, 1), M(130, 0)})}, 1.0f);
  ASSERT_NE(a, nullptr);
  Run(a, 0.9f);
  EXPECT_EQ(RunCommands(), (std::vector<std::string>{"SetText"}));
  Run(a, 0.2f);
  EXPECT_TRUE(a->IsEnded());
  EXPECT_EQ(RunCommands(), (std::vector<std::string>{"SetText", "AddStrip", "RemoveStrip"}));
}

TEST_F(RtcScriptAgent_GTest, SkippingNeedsAMarkerAheadAndNoUnskippableMessage) {
  const struct {
    const char* what;
    std::vector<MessageKeyRecord> keys;
    float playFor;
    bool markerAhead, skips;
  } cases[] = {
      {"a marker ahead", {At(3.0f, {M(142)})}, 1.5f, true, true},
      {"a passed marker", {At(0.5f, {M(142)})}, 1.5f, false, true},
      {"unskippable", {At(0.0f, {M(147)}), At(3.0f, {M(142)})}, 1.5f, true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    RtcScriptAgent_G* a = Play(c.keys, 4.0f, ("K" + std::to_string(n++)).c_str());
    ASSERT_NE(a, nullptr);
    Run(a, c.playFor);
    EXPECT_EQ(a->HasSkipMessageFromNow(), c.markerAhead) << c.what;
    gData.ScriptMgr->Send(RtcScriptAgent_G::MSG_SKIP, a);
    Step(a);
    EXPECT_EQ(a->IsEnded(), c.skips) << c.what;
    if (!a->IsEnded()) a->End();
    ASSERT_TRUE(game()->ShutRtc(0));
  }
}

// The cut-scene's music waits for the cut-scene's real start and goes with
// a skip; a skip leaves the zone's music alone when the cut-scene has none.
TEST_F(RtcScriptAgent_GTest, TheCutScenesMusicStartsWithItAndGoesWithItsSkip) {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  ASSERT_NE(sm, nullptr);
  auto* music = dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr()));
  ASSERT_NE(music, nullptr);
  const std::vector<MessageKeyRecord> skippable = {At(3.0f, {M(142)})};
  for (const bool withMusic : {true, false}) {
    SCOPED_TRACE(withMusic ? "with its music" : "without");
    if (withMusic) {
      music->SetRtcMusic("DEMO");
      music->Update(0.02f);  // nothing plays: the music waits for the start
      ASSERT_EQ(music->GetState(), 5);
    }
    const int before = music->GetState();
    RtcScriptAgent_G* a = Play(skippable, 4.0f, withMusic ? "MUSIC1" : "MUSIC2");
    ASSERT_NE(a, nullptr);
    Run(a, 1.5f);
    EXPECT_EQ(music->GetState(), withMusic ? 6 : before);
    gData.ScriptMgr->Send(RtcScriptAgent_G::MSG_SKIP, a);
    Step(a);
    EXPECT_TRUE(a->IsEnded());
    EXPECT_EQ(music->GetState(), withMusic ? 7 : before);
    ASSERT_TRUE(game()->ShutRtc(0));
    for (int i = 0; i < 200 && music->GetState() != 0; ++i) music->Update(0.02f);
  }
}

TEST_F(RtcScriptAgent_GTest, AWalkEndsWhenTheWalkerArrivesAndASkipPlacesTheWalker) {
  const std::vector<MessageKeyRecord> walk = {
      At(0.0f, {M(126, 1, "WALKER"), M(126, 2, "TARGET"), M(141, (150u << 16) | 2u, "WALKER"), M(157, 1), M(130, 1)}),
      At(3.0f, {M(142)})};
  RtcScriptAgent_G* a = Play(walk, 4.0f, "W1");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(rec.Has("walk to 12 at 1.50"));
  ASSERT_NE(a->GetScripted(), nullptr);
  EXPECT_EQ(a->GetScripted()->GetNbGotoPlayer(), 2) << "listed by the walk and by the wait";
  Run(a, 0.2f);
  EXPECT_FALSE(rec.Has("strips on 0.3 0.175")) << "waiting for the walker";
  rec.arrived = true;
  Run(a, 0.1f);
  EXPECT_TRUE(rec.Has("walker stops"));
  EXPECT_TRUE(rec.Has("walk ends")) << "the walker gets its program back";
  EXPECT_EQ(a->GetScripted()->GetNbGotoPlayer(), 0) << "its arrival ends both entries";
  EXPECT_TRUE(rec.Has("strips on 0.3 0.175"));
  a->End();
  ASSERT_TRUE(game()->ShutRtc(0));

  rec.arrived = false;
  rec.log.clear();
  a = Play(walk, 4.0f, "W2");
  ASSERT_NE(a, nullptr);
  Run(a, 1.2f);
  gData.ScriptMgr->Send(RtcScriptAgent_G::MSG_SKIP, a);
  Step(a);
  // Placed at the target; the skip run stopped there until the walk's 112.
  EXPECT_TRUE(rec.Has("placed at 12"));
  EXPECT_TRUE(rec.Has("walk ends")) << "a skipped walk ends too";
  Run(a, 0.1f);
  EXPECT_TRUE(a->IsEnded());
  EXPECT_TRUE(rec.Has("strips on 0.3 0.175")) << "the rest ran in skip mode";
  ASSERT_TRUE(game()->ShutRtc(0));

  // Ended before the walker arrived, the cut-scene ends its walk.
  rec.log.clear();
  a = Play(walk, 4.0f, "W3");
  ASSERT_NE(a, nullptr);
  Run(a, 0.2f);
  EXPECT_FALSE(rec.Has("walk ends"));
  a->End();
  EXPECT_TRUE(rec.Has("walk ends"));
}

TEST_F(RtcScriptAgent_GTest, EachWaitForAWalkerEndsWithinAFrameOfItsArrivalWhateverTheOtherWalkerDoes) {
  // Slots: 1 WALKER (W), 2 TARGET, 3 VALKER (V). W walks at 1.5, V at 2.5;
  // the strips come last.
  const MessageRecord walkW = M(141, (150u << 16) | 2u, "WALKER"), walkV = M(141, (250u << 16) | 2u, "VALKER");
  const MessageRecord waitW = M(157, 1), waitV = M(157, 3), last = M(130, 1);
  struct Case {
    const char* what;
    std::vector<MessageRecord> script;
    bool vFirst;
    // What each arrival lets run: the log line that must follow within a
    // frame (empty: nothing new).
    const char* afterFirst;
    const char* afterSecond;
  } cases[] = {
      {"walk and wait W, then walk and wait V", {walkW, waitW, walkV, waitV, last}, false, "walk to 12 at 2.50",
       "strips on 0.3 0.175"},
      {"walk W unwaited, then walk and wait V", {walkW, walkV, waitV, last}, false, "", "strips on 0.3 0.175"},
      {"both walk, V arrives before W is waited for", {walkW, walkV, waitW, waitV, last}, true, "",
       "strips on 0.3 0.175"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.arrived = rec.secondArrived = false;
    rec.log.clear();
    std::vector<MessageRecord> all = {M(126, 1, "WALKER"), M(126, 2, "TARGET"), M(126, 3, "VALKER")};
    all.insert(all.end(), c.script.begin(), c.script.end());
    RtcScriptAgent_G* a = Play({At(0.0f, all)}, 10.0f, c.vFirst ? "TWO3" : c.afterFirst[0] ? "TWO1" : "TWO2");
    ASSERT_NE(a, nullptr);
    Run(a, 0.5f);
    EXPECT_FALSE(rec.Has("strips on 0.3 0.175")) << "waiting";
    if (c.afterFirst[0]) {
      EXPECT_FALSE(rec.Has(c.afterFirst));
    }
    (c.vFirst ? rec.secondArrived : rec.arrived) = true;
    Step(a);
    Step(a);
    if (c.afterFirst[0]) {
      EXPECT_TRUE(rec.Has(c.afterFirst)) << "within a frame of the first arrival";
    }
    EXPECT_FALSE(rec.Has("strips on 0.3 0.175"));
    Run(a, 0.5f);
    (c.vFirst ? rec.arrived : rec.secondArrived) = true;
    Step(a);
    Step(a);
    EXPECT_TRUE(rec.Has(c.afterSecond)) << "within a frame of the second arrival";
    EXPECT_FALSE(a->IsEnded()) << "the timeline still runs";
    a->End();
    ASSERT_TRUE(game()->ShutRtc(0));
  }
}

TEST_F(RtcScriptAgent_GTest, ALineSaidAtOnceLeavesTheQueuedWaitToItsOwnEnd) {
  // Every voice lasts 1 s and, when asked, tells its end.
  struct OneSecondVoices : RecordingSoundManager {
    long PlayStreamSound(const char* name, unsigned long flags, const Node_KHdl& node, BoneNode_K* bone,
                         ABC_AgentHdl agent, int msg) override {
      RecordingSoundManager::PlayStreamSound(name, flags, node, bone, agent, msg);
      if (msg && agent.GetPtr()) gData.ScriptMgr->SendTimed(msg, agent.GetPtr(), 1.0f);
      return 0;
    }
    float GetStreamSoundDuration(const char*) override { return 1.0f; }
  } voices;
  // A queued wait of 3 s before the strips; at 0.5 s a line said at once.
  RtcScriptAgent_G* a = Play({At(0.0f, {M(149, 3000), M(130, 1)}), At(0.5f, {M(25, 7)})}, 6.0f, "TALK");
  ASSERT_NE(a, nullptr);
  Run(a, 1.0f);
  ASSERT_EQ(voices.streams, std::vector<std::string>{"play TT 7"});
  // The cut-scene holds its start 0.4 s while its lines load: the wait runs
  // from 0.4 s to 3.4 s, the line from 0.9 s to 1.9 s.
  Run(a, 2.3f);
  EXPECT_FALSE(rec.Has("strips on 0.3 0.175")) << "the line's end released the wait early";
  Run(a, 0.2f);
  EXPECT_TRUE(rec.Has("strips on 0.3 0.175")) << "the wait ends after its 3 s";
  a->End();
  ASSERT_TRUE(game()->ShutRtc(0));
}

TEST_F(RtcScriptAgent_GTest, ANodeNamedByACompanionsClassIsTheCompanionsNode) {
  // A companion of class P_TEST on a node named otherwise; no node of the
  // level or the cut-scene bears that name.
  cm().RegisterClass("P_TEST", "Friends_G", Friends_G::NewObject);
  Agent_KHdl companion(gData.ScriptMgr->NewAgent("P_TEST"));
  ASSERT_NE(companion.GetPtr(), nullptr);
  Node_KHdl node(cm().NewObject(Name_K("Node_K"), Name_K("COMPANION")));
  root->AddSon(node, false, true);
  root->Update();
  companion.GetPtr()->UseNode(node);
  Game_KHdl g(game()->GetHandle());
  companion.GetPtr()->RegisterWithGame(g);
  RtcScriptAgent_G* a = Play({At(0.0f, {M(126, 4, "P_TEST"), M(126, 5, "TARGET"), M(149, 60000)})});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetSlot(4).GetPtr(), node.GetPtr()) << "found through the script manager's companions";
  EXPECT_EQ(a->GetSlot(5).GetPtr()->GetName(), Name_K("TARGET")) << "a plain name still finds the level's node";
  a->End();
  ASSERT_TRUE(game()->ShutRtc(0));
  companion.GetPtr()->UnRegisterFromGame(g);
}

TEST_F(RtcScriptAgent_GTest, TrackDataOutsideTheTablesIsReportedAndDropped) {
  RtcScriptAgent_G* a = Play({At(0.0f, {M(127, 40), M(126, 99, "WALKER"), M(140, (1u << 16) | 0xFFFFu)})});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetQueueSize(), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(a->PushCommand(38, Node_KHdl(), Node_KHdl(), nullptr, 0.0f, -1), nullptr);
  EXPECT_EQ(a->PushCommand(-2, Node_KHdl(), Node_KHdl(), nullptr, 0.0f, -1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("kind 38 dropped"), std::string::npos);
  EXPECT_EQ(a->GetQueueSize(), 0);
}

// The class-wide flags answer from the agents playing: one ending or deleted
// leaves the other's standing, and a deleted agent gives the console back.
TEST_F(RtcScriptAgent_GTest, OneAgentEndingOrDeletedLeavesTheOthersPlaying) {
  ASSERT_TRUE(Line("SetRTC W 3"));
  RtcScriptAgent_G* first = Play({At(0.0f, {M(150, 60000u)})}, 4.0f, "P1", 1);
  RtcScriptAgent_G* second = Play({At(0.0f, {M(150, 60000u)})}, 4.0f, "P2", 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->End();
  EXPECT_TRUE(RtcScriptAgent_G::IsPlayingRtc()) << "the second still plays";
  EXPECT_TRUE(HeldAll()) << "and holds the console";
  // A third made and deleted mid-play: its hold goes with it.
  RtcScriptAgent_G* third = Play({At(0.0f, {M(150, 60000u)})}, 4.0f, "P3", 3);
  ASSERT_NE(third, nullptr);
  second->End();
  EXPECT_TRUE(RtcScriptAgent_G::IsPlayingRtc());
  EXPECT_TRUE(HeldAll());
  ASSERT_TRUE(Line("LoadRTC W 3 P1 RtcScriptAgent_G")) << "the slot's agent replaced";
  gData.ClassMgr->CheckHandles();
  EXPECT_FALSE(RtcScriptAgent_G::IsPlayingRtc());
  EXPECT_FALSE(HeldAll());
}

TEST_F(RtcScriptAgent_GTest, ACutSceneStalledPastItsEndIsEnded) {
  RtcScriptAgent_G* a = Play({At(0.0f, {M(150, 60000u)})}, 1.0f);
  ASSERT_NE(a, nullptr);
  a->SetSpeed(0.0f);
  testing::internal::CaptureStderr();
  Run(a, 10.9f);
  EXPECT_FALSE(a->IsEnded());
  Run(a, 0.2f);
  EXPECT_TRUE(a->IsEnded());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("past its end"), std::string::npos);
  EXPECT_FALSE(HeldAll());
}

// The end tells its listeners, and gives the players back.
TEST_F(RtcScriptAgent_GTest, TheEndTellsItsListenersAndFreesThePlayers) {
  RtcScriptAgent_G* a = Play({At(0.0f, {M(146)})}, 4.0f, "L");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(rec.Has("hold"));
  EXPECT_TRUE(a->IsEnded()) << "its script is only its end";
  EXPECT_TRUE(rec.Has("free"));
  auto* listener = Agent_KHdl(cm().NewObject(Name_K("Agent_K"), Name_K("LISTENER"))).GetPtr();
  a = Play({At(0.0f, {M(150, 60000u)})}, 4.0f, "L2");
  ASSERT_NE(a, nullptr);
  a->GetEndNotifications().Add(ABC_AgentHdl(listener->GetHandle()));
  a->End();
  bool told = false;
  for (const ABC_Message* m = listener->GetCurrentMessages(); m; m = m->next) told = told || m->id == 194;
  for (const ABC_Message* m = listener->GetIncomingMessages(); m; m = m->next) told = told || m->id == 194;
  EXPECT_TRUE(told);
}

// The queued records of the track messages, and the messages run at once.
TEST_F(RtcScriptAgent_GTest, TrackMessagesBecomeTheirScriptRecords) {
  RtcScriptAgent_G* a = Play({At(3.0f, {M(146)})});
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetQueueSize(), 0);
  struct Record {
    int32_t kind;
    float value;
    int32_t number;
    const char* first;
  };
  const struct {
    const char* what;
    std::vector<MessageRecord> messages;
    std::vector<Record> queued;
  } cases[] = {
      {"148 W1 4: to black then from black", {M(148, 4)}, {{26, 0, -1, nullptr}, {27, 0, -1, nullptr}}},
      {"148 W1 3", {M(148, 3)}, {}},
      {"148 W1 7", {M(148, 7)}, {}},
      {"148 W1 10", {M(148, 10)}, {}},
      {"148 W1 6: to white, between the strips", {M(148, 6)}, {{28, 1, -1, nullptr}}},
      {"148 W1 5: from white", {M(148, 5)}, {{29, 1, -1, nullptr}}},
      {"148 W1 9", {M(148, 9)}, {{26, 1, -1, nullptr}}},
      {"148 W1 8", {M(148, 8)}, {{27, 1, -1, nullptr}}},
      {"131 PURSUIT on slot 5", {M(126, 5, "WALKER"), M(131, 5, "PURSUIT")}, {{4, 3, -1, "WALKER"}}},
      {"131 on slot 5", {M(126, 5, "WALKER"), M(131, 5)}, {{4, 5, -1, "WALKER"}}},
      {"150: text 300 for 5 s", {M(150, (300u << 16) | 5000u)}, {{31, 5, 300, nullptr}}},
      {"141 naming no node", {M(126, 2, "TARGET"), M(141, (150u << 16) | 2u, "NOBODY")}, {}},
      {"141", {M(126, 2, "TARGET"), M(141, (150u << 16) | 2u, "WALKER")}, {{15, 1.5f, -1, "WALKER"}}},
      {"153 on slot 3", {M(126, 3, "WALKER"), M(153, (2u << 16) | 3u)}, {{32, 2, -1, "WALKER"}}},
      {"155 to slot 2", {M(126, 2, "TARGET"), M(155, 2, "WALKER")}, {{34, 0, -1, "WALKER"}}},
      {"155 to slot 40", {M(155, 40, "WALKER")}, {}},
      {"126 to slot 32", {M(126, 32, "WALKER")}, {}},
      {"157 on slot -1 (W1.hi signed)", {M(157, 0xFFFFu)}, {}},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    const long before = a->GetQueueSize();
    for (const MessageRecord& m : c.messages) {
      RegMessage_K r;
      r.message.id = m.id;
      r.message.param = m.param;
      r.message.name.id = m.name;
      a->GlobalTrackMessage(r, false);
    }
    ASSERT_EQ(a->GetQueueSize() - before, static_cast<long>(c.queued.size())) << c.what;
    for (size_t i = 0; i < c.queued.size(); ++i) {
      const RtcScriptCmd_K& q = a->GetQueued(before + static_cast<long>(i));
      EXPECT_EQ(q.kind, c.queued[i].kind) << c.what;
      EXPECT_FLOAT_EQ(q.value, c.queued[i].value) << c.what;
      EXPECT_EQ(q.number, c.queued[i].number) << c.what;
      if (c.queued[i].first) {
        ASSERT_NE(q.first.GetPtr(), nullptr) << c.what;
        EXPECT_EQ(q.first.GetPtr()->GetName(), Name_K(c.queued[i].first)) << c.what;
      }
    }
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("slot 40"), std::string::npos) << said;
  EXPECT_NE(said.find("slot 32"), std::string::npos) << said;
  EXPECT_EQ(a->GetSlot(0).GetPtr(), nullptr) << "a dropped slot binds nothing";

  // A node message of an id the node table does not list is the global one.
  RegMessage_K node;
  node.message.id = 148;
  node.message.param = 2;
  node.node = root;
  const long before = a->GetQueueSize();
  a->NodeMessage(node, false);
  ASSERT_EQ(a->GetQueueSize(), before + 1);
  EXPECT_EQ(a->GetQueued(before).kind, RTC_CMD_FADE_TO_BLACK);

  // Past 0.001 s: run at once, with no completion asked.
  rec.log.clear();
  RegMessage_K hide;
  hide.message.id = 128;
  hide.message.name = Name_K("WALKER");
  hide.time = 2.0f;
  a->GlobalTrackMessage(hide, false);
  RegMessage_K fade;
  fade.message.id = 148;
  fade.message.param = 2;
  fade.time = 2.0f;
  a->GlobalTrackMessage(fade, false);
  EXPECT_EQ(a->GetQueueSize(), before + 1) << "nothing queued";
  EXPECT_EQ(rec.log, (std::vector<std::string>{"hide walker", "to black 0.1"}));
}

// Messages 201 and 202 switch the world's omni lights marked for cut-scenes
// (and not kept) off and on; the others are left alone.
TEST_F(RtcScriptAgent_GTest, OmniSwitchesReachOnlyTheMarkedOmnis) {
  RtcScriptAgent_G* a = Play({At(3.0f, {M(146)})});
  ASSERT_NE(a, nullptr);
  const struct {
    const char* name;
    uint32_t flags;
    bool switched;
  } omnis[] = {{"MARKED", 0x2000000, true}, {"KEPT", 0x2000000 | 0x4000000, false}, {"PLAIN", 0, false}};
  std::vector<Object_K*> made;
  for (const auto& o : omnis) {
    auto* omni = dynamic_cast<Object_K*>(cm().GetPtr(cm().NewObject(Name_K("Omni_K"), Name_K(o.name))));
    ASSERT_NE(omni, nullptr);
    omni->SetFlags(o.flags | 0x100000);
    Node_K* node = Node_KHdl(cm().NewObject(Name_K("Node_K"), Name_K((std::string(o.name) + "_NODE").c_str()))).GetPtr();
    node->SetObject(omni);
    root->AddSon(node->GetNodeHdl(), false, true);
    made.push_back(omni);
  }
  for (const int32_t id : {201, 202}) {
    RegMessage_K r;
    r.message.id = id;
    a->GlobalTrackMessage(r, false);
    for (size_t i = 0; i < made.size(); ++i)
      EXPECT_EQ((made[i]->GetFlags() & 0x100000) != 0, id == 202 || !omnis[i].switched) << omnis[i].name << " " << id;
  }
}

// ---------------------------------------------------------------- commands

TEST_F(RtcScriptAgent_GTest, CameraCommandsSendTheirIdsAndRecords) {
  RtcScriptAgent_G* a = Play({At(0.0f, {M(150, 60000u)})});
  ASSERT_NE(a, nullptr);
  const Node_KHdl first = game()->GetCameraNode(0);
  const uint32_t w = first.GetWord();
  const struct {
    int32_t kind;
    float value;
    bool secondAlive, skipping;
    std::string sent;
  } cases[] = {
      {RTC_CMD_CAMERA_DIALOG, 2.0f, true, false, "cam 2 " + std::to_string(w) + " " + std::to_string(w) + " 2"},
      {RTC_CMD_CAMERA_DIALOG, 0.0f, false, false, "cam 2 " + std::to_string(w) + " 0 0"},
      {RTC_CMD_CAMERA_GAME, 0.0f, true, false, "cam 12 0 " + std::to_string(w) + " 1"},
      {RTC_CMD_CAMERA_GAME, 3.0f, true, false, "cam 12 0 " + std::to_string(w) + " 3"},
      {RTC_CMD_CAMERA_FOCUS, 1.0f, true, false, "cam 1 " + std::to_string(w) + " " + std::to_string(w) + " 1"},
      {RTC_CMD_CAMERA_TRAVELLING, 1.0f, true, false, "cam 3 " + std::to_string(w) + " " + std::to_string(w) + " 1"},
      {RTC_CMD_CAMERA_FORCED, 0.0f, false, false, "cam 4 " + std::to_string(w) + " 0 1"},
      {RTC_CMD_CAMERA_CUT, 0.0f, true, false, "cam 5"},
      {RTC_CMD_CAMERA_SMOOTH, 0.0f, true, false, "cam 6"},
      {RTC_CMD_CAMERA_SMOOTH, 0.0f, true, true, ""},
      {RTC_CMD_CAMERA_CHASE, 1.0f, true, false, ""},
      {RTC_CMD_CAMERA_FORCE_TRAV, 1.0f, true, false, ""},
  };
  for (const auto& c : cases) {
    rec.log.clear();
    RtcScriptCmd_K cmd;
    cmd.kind = c.kind;
    cmd.first = first;
    if (c.secondAlive) cmd.second = first;
    cmd.value = c.value;
    EXPECT_EQ(RunRtcScriptCommand(cmd, a, c.skipping, c.kind), 1);
    EXPECT_EQ(rec.log.empty() ? std::string() : rec.log.back(), c.sent) << "kind " << c.kind;
  }
}

TEST_F(RtcScriptAgent_GTest, BlockingCommandsAskFor112OnlyWhenQueued) {
  RtcScriptAgent_G* a = Play({At(0.0f, {M(150, 60000u)})});
  ASSERT_NE(a, nullptr);
  // The delay of the message 112 each command leaves in the timed list (-1
  // for none).
  const auto pending = [&]() {
    for (const ABC_Message* m = gData.ScriptMgr->GetTimedMessages(); m; m = m->next)
      if (m->id == RtcScriptAgent_G::MSG_NEXT_COMMAND && ResolveHandle_K(m->sender) == a) return m->time;
    return -1.0f;
  };
  const struct {
    const char* what;
    int32_t kind;
    int32_t recordKind;
    float value;
    int32_t number;
    float delay;
    const char* logged;
  } cases[] = {
      {"a queued fade", RTC_CMD_FADE_TO_BLACK, RTC_CMD_FADE_TO_BLACK, 1.0f, -1, 0.1f, "to black 0.1 asks 112 strips"},
      {"a fade at once", RTC_CMD_FADE_FROM_BLACK, RTC_CMD_IMMEDIATE, 0.0f, -1, -1.0f, "from black 0.3"},
      {"to white", RTC_CMD_FADE_TO_WHITE, RTC_CMD_FADE_TO_WHITE, 0.0f, -1, 0.1f, "to white 0.1 asks 112 strips"},
      {"a 2 s text", RTC_CMD_SET_TEXT, RTC_CMD_SET_TEXT, 2.0f, -1, 1.975f, nullptr},
      {"a 60 s text", RTC_CMD_SET_TEXT, RTC_CMD_SET_TEXT, 60.0f, -1, -1.0f, nullptr},
      {"a wait of 0", RTC_CMD_WAIT, RTC_CMD_WAIT, 0.0f, -1, 0.0f, nullptr},
      // No voice (no language loaded: an empty line): 1 + 2 x tunable 20 x 0,
      // and the subtitle shown whatever the option.
      {"a queued line without voice", RTC_CMD_PLAY_DIALOG, RTC_CMD_PLAY_DIALOG, 0.0f, 5, 1.0f, "subtitle '' 1.00"},
      {"a line at once", RTC_CMD_PLAY_DIALOG, RTC_CMD_IMMEDIATE, 0.0f, 5, -1.0f, "subtitle '' 1.00"},
      {"a vehicle", RTC_CMD_POS_VEHICULE, RTC_CMD_POS_VEHICULE, 0.0f, -1, -1.0f, nullptr},
  };
  for (const auto& c : cases) {
    gData.ScriptMgr->FlushTimedMessagesTo(a, 0);
    rec.log.clear();
    RtcScriptCmd_K cmd;
    cmd.kind = c.recordKind;
    cmd.value = c.value;
    cmd.number = c.number;
    RunRtcScriptCommand(cmd, a, false, c.kind);
    if (c.logged) {
      EXPECT_TRUE(rec.Has(c.logged)) << c.what << ": " << (rec.log.empty() ? "" : rec.log.back());
    }
    // The recorder's fade sends its own end; the others are the command's.
    EXPECT_NEAR(pending(), c.delay, 1e-4f) << c.what;
  }
  // A wait of 0 releases on the next timed pass.
  gData.ScriptMgr->FlushTimedMessagesTo(a, 0);
  RtcScriptCmd_K wait;
  wait.kind = RTC_CMD_WAIT;
  RunRtcScriptCommand(wait, a, false, RTC_CMD_WAIT);
  gData.ScriptMgr->Update(0.02f);
  EXPECT_LT(pending(), 0.0f) << "delivered";
}

TEST_F(RtcScriptAgent_GTest, PlacingANodeWithoutAgentGivesItACreatureAgent) {
  RtcScriptAgent_G* a = Play({At(0.0f, {M(150, 60000u)})});
  ASSERT_NE(a, nullptr);
  Node_K* bare = Node_KHdl(cm().NewObject(Name_K("Node_K"), Name_K("BARE"))).GetPtr();
  bare->SetObject(dynamic_cast<Object_K*>(cm().GetPtr(cm().NewObject(Name_K("Lod_K"), Name_K("BARE_LOD")))));
  ASSERT_NE(bare->GetObject(), nullptr);
  root->AddSon(bare->GetNodeHdl(), false, true);
  RtcScriptCmd_K cmd;
  cmd.kind = RTC_CMD_POS_PERSO;
  cmd.first = bare->GetNodeHdl();
  cmd.second = Node_KHdl(gData.ClassMgr->GetHandleByName(Name_K("TARGET")));
  EXPECT_EQ(RunRtcScriptCommand(cmd, a, false, RTC_CMD_POS_PERSO), 0);
  ASSERT_NE(bare->GetAgent().GetPtr(), nullptr);
  EXPECT_EQ(cm().GetClassName(bare->GetAgent()), Name_K("Creatures_G"));
}

// ---------------------------------------------------------------- player

namespace {

// A voice stream whose lip-sync level the test sets (-1: no stream).
class LipLevel : public SoundManager_K {
 public:
  LipLevel() : old_(gData.SoundMgr) { gData.SoundMgr = this; }
  ~LipLevel() override { gData.SoundMgr = old_; }
  float GetLipSyncFromStream(const Node_KHdl&) override { return level; }
  float level = -1.0f;

 private:
  SoundManager_K* old_;
};

glm::quat G(const Quat& q) {
  glm::quat g;
  g.x = q.x;
  g.y = q.y;
  g.z = q.z;
  g.w = q.w;
  return g;
}

// The same rotation (a quaternion or its opposite), within the table
// trigonometry's error.
void ExpectSameRotation(const Quat& q, const glm::quat& g, const char* what) {
  // The table's sines and cosines are chords: their quaternions fall a little
  // short of unit length.
  const float d = std::fabs(q.x * g.x + q.y * g.y + q.z * g.z + q.w * g.w) /
                  std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  EXPECT_NEAR(d, 1.0f, 2e-4f) << what << ": (" << q.x << " " << q.y << " " << q.z << " " << q.w << ")";
}

}  // namespace

using RtcScripted_GTest = RtcScriptAgent_GTest;

TEST_F(RtcScripted_GTest, TheJawFollowsTheVoiceLevelAndClosesInSilence) {
  LipLevel voice;
  RtcScripted_G lips;
  PlayAnim_K* player = PlayAnim_KHdl(cm().NewObject(Name_K("PlayAnim_K"), Name_K("LIPS"))).GetPtr();
  ASSERT_NE(player, nullptr);
  LipSynchData params;
  RtcScripted_G::GetLipParam(Node_KHdl(), params);
  EXPECT_EQ(params.gain, 0.5f);
  EXPECT_EQ(params.offset, 0.0f);
  EXPECT_EQ(params.jawBone, gData.AnimationMgr->GetNodeByName(Name_K("JawDown")));
  const struct {
    const char* what;
    float level, jaw, offset, dt;
    int32_t bone;
    float after;
  } cases[] = {
      // The gap halves every 0.033 s.
      {"silence", 0.0f, 0.3f, 0.0f, 0.033f, 0, 0.15f},
      {"no stream", -1.0f, 0.3f, 0.0f, 0.066f, 0, 0.075f},
      // Target offset + L x gain x sqrt(0.5 + 0.5 sin(20 x 0)).
      {"full voice", 1.0f, 0.0f, 0.0f, 0.033f, 0, 0.5f * std::sqrt(0.5f) * 0.5f},
      {"within a millionth: on target", 0.0f, 0.1000005f, 0.1f, 0.02f, 0, 0.1f},
      {"no jaw bone", 1.0f, 0.2f, 0.0f, 0.033f, -1, 0.2f},
  };
  for (const auto& c : cases) {
    voice.level = c.level;
    LipSynchData d = params;
    d.jawAngle = c.jaw;
    d.offset = c.offset;
    d.jawBone = c.bone < 0 ? -1 : params.jawBone;
    lips.DoLip(player, d, c.dt);
    EXPECT_NEAR(d.jawAngle, c.after, 1e-4f) << c.what;
    EXPECT_FLOAT_EQ(d.clock, c.bone < 0 ? 0.0f : c.dt) << c.what;
  }
}

// The blend from the bone's rotation to the lip pose, against a reference.
TEST_F(RtcScripted_GTest, TheLipBlendIsTheShorterArcSlerpWithExactEnds) {
  const Quat a = RtcScripted_G::LipPose(0.0f, 0.4f, Quat(0, 0, 0, 1));
  const Quat b = RtcScripted_G::LipPose(0.9f, 0.0f, Quat(0, 0, 0, 1));
  const Quat minusB{-b.x, -b.y, -b.z, -b.w};
  ExpectSameRotation(b, glm::angleAxis(0.9f, glm::vec3(0, -1, 0)), "the pose turns about the down axis");
  ExpectSameRotation(RtcScripted_G::LipPose(0.9f, 0.4f, a), glm::angleAxis(0.9f, glm::vec3(0, -1, 0)) *
                                                                  glm::angleAxis(0.4f, glm::vec3(0, 0, 1)) * G(a),
                     "jaw, then wobble, then the reference");
  const struct {
    const char* what;
    Quat from, to;
    float t;
  } cases[] = {
      {"a third", a, b, 0.3f}, {"half", a, b, 0.5f}, {"the other hemisphere", a, minusB, 0.5f}, {"equal", a, a, 0.5f},
  };
  for (const auto& c : cases)
    ExpectSameRotation(RtcScripted_G::LipBlend(c.from, c.to, c.t), glm::slerp(G(c.from), G(c.to), c.t), c.what);
  // The ends are taken as they stand, even across the hemispheres.
  const Quat start = RtcScripted_G::LipBlend(a, minusB, 0.0f), end = RtcScripted_G::LipBlend(a, minusB, 1.0f);
  EXPECT_EQ(std::vector<float>({start.x, start.y, start.z, start.w}), std::vector<float>({a.x, a.y, a.z, a.w}));
  EXPECT_EQ(std::vector<float>({end.x, end.y, end.z, end.w}), std::vector<float>({minusB.x, minusB.y, minusB.z, minusB.w}));
}

TEST_F(RtcScripted_GTest, TheSkipButtonAsksASkipPastTheFirstSecondWhileAMarkerLiesAhead) {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  ASSERT_NE(sm, nullptr);
  const long skip = sm->GetCTFGameMgr().GetInputDef().GetAction(RtcScripted_G::kSkipActionRow);
  ASSERT_GE(skip, 0);
  const struct {
    const char* what;
    float markerAt, pressAt;
    bool dialog, autoSkip, skips;
  } cases[] = {
      {"pressed after a second", 3.0f, 1.5f, false, false, true},
      {"pressed in the first second", 3.0f, 0.5f, false, false, false},
      {"pressed with no marker ahead", 0.5f, 1.5f, false, false, false},
      {"an opening dialog with the automatic skip", 3.0f, 1.5f, true, true, true},
      {"an opening dialog without it", 3.0f, 1.5f, true, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    RtcScriptAgent_G* a = Play({At(c.markerAt, {M(142)})}, 4.0f, ("G" + std::to_string(n++)).c_str());
    ASSERT_NE(a, nullptr);
    RtcScripted_G* p = a->GetScripted();
    ASSERT_GE(p->GetInputContext(), 0) << "a context for the skip";
    Run(a, c.pressAt);
    if (c.dialog) {
      ASSERT_TRUE(Line("CreatGlobalInGameDatas"));
      ASSERT_NE(sm->GetHud(), nullptr);
      sm->GetHud()->dialogOpening = true;
      if (c.autoSkip) gData.ProgramFlags |= RtcScripted_G::kAutoSkipFlag;
    } else {
      gData.InputMgr->GetInputAction(p->GetInputContext(), skip).justPressed = 1;
    }
    Step(a);
    EXPECT_EQ(p->WasSkipSent(), c.skips) << c.what;
    EXPECT_EQ(a->IsEnded(), c.skips) << c.what;
    gData.InputMgr->GetInputAction(p->GetInputContext(), skip).justPressed = 0;
    gData.ProgramFlags &= ~RtcScripted_G::kAutoSkipFlag;
    if (sm->GetHud()) sm->GetHud()->dialogOpening = false;
    if (!a->IsEnded()) a->End();
    ASSERT_TRUE(game()->ShutRtc(0));
  }
}

TEST_F(RtcScripted_GTest, EachWaitingWalkerIsReportedWithItsIndexEveryFrame) {
  RtcScriptAgent_G* a = Play({At(0.0f, {M(150, 60000u)})});
  ASSERT_NE(a, nullptr);
  RtcScripted_G* p = a->GetScripted();
  auto* other = Agent_KHdl(cm().NewObject(Name_K("Agent_K"), Name_K("OTHER_WALKER"))).GetPtr();
  p->AddGotoPlayer(rec.creature->GetHandle());
  p->AddGotoPlayer(other->GetHandle());
  p->RemoveGotoPlayer(cm().NewObject(Name_K("Agent_K"), Name_K("NOT_WALKING")));
  ASSERT_EQ(p->GetNbGotoPlayer(), 2) << "removing a walker not listed leaves the list";
  rec.arrived = true;
  for (int frame = 0; frame < 2; ++frame) {
    a->FlushEveryMessage(RtcScriptAgent_G::MSG_GOTO_ARRIVED);
    p->Update(0.02f);
    std::vector<float> params;
    for (const ABC_Message* m = a->GetIncomingMessages(); m; m = m->next)
      if (m->id == RtcScriptAgent_G::MSG_GOTO_ARRIVED) params.push_back(m->param);
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (std::vector<float>{0.0f, 1.0f})) << "frame " << frame;
  }
}

}  // namespace rtcscriptagent_gtest
