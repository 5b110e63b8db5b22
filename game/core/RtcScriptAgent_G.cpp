/*
 * Plays one cut-scene from start to end, then releases what it held. Start holds the console and,
 * unless the level lists a kind that keeps play going, the players; it then waits for dialogue to
 * load or goes straight to DelayedStart, which sets up the player and begins the command queue.
 * InterpNextCommand steps that queue, and an end record, a skip or a stall leads to End. started_
 * spans all of this, playing_ begins with DelayedStart, and ended_ keeps End from running twice.
 * The agents form one list, which the static questions and the shared console hold walk through.
 */
#include "game/core/RtcScriptAgent_G.h"

#include <cstdio>
#include <cstring>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "game/core/LevelData_G.h"
#include "game/core/RtcScriptServices_G.h"
#include "game/core/RtcScripted_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/CutSceneLook_G.h"

ABC_CategoryList RtcScriptAgent_G::categories;
// Thirty-one characters and the terminator. It is shared by the whole class and applies to the
// next cut-scene to be set up, which clears it.
char RtcScriptAgent_G::dummyRtcStart[32] = {};

namespace {

using cut_scene_look_g::kFxDepthOfField;

// Renderer effect bits the cut-scene switches.
constexpr uint32_t kFxDistortion = Renderer_K::kScreenDistortion;
constexpr uint32_t kFxFlash = 0x2000;
constexpr uint32_t kFxRadialBlur = Renderer_K::kRadialMotionBlur;
constexpr float kDofDepth = 60.0f;
constexpr float kDofDepthAfter = 50.0f;
// The agent flag word's bit of a cut-scene that gave the camera back.
constexpr uint32_t kAgentCameraGiven = 0x20;
constexpr float kPreloadAhead = 2.0f;
constexpr float kPreloadWait = 0.4f;

// The live agents, oldest first, for the class-wide answers: linked through
// the agents themselves, so that the list outlives no allocator.
RtcScriptAgent_G* gFirst = nullptr;

const RtcScriptServices_G& Services() { return RtcScriptServices_G::Get(); }

Agent_K* AgentOfNode(const Node_KHdl& node) {
  const Node_K* n = node.GetPtr();
  return n ? n->GetAgent().GetPtr() : nullptr;
}

Console_K* Cons() { return gData.Cons; }

// In these kinds the player goes on playing: Start neither holds the players nor keeps the console
// held, and DelayedStart does not pause the protagonist.
bool KindKeepsPlay(long kind) {
  return kind == LevelRTC_G::INGAMEACTIVPLAYER || kind == LevelRTC_G::INGAMEACTIVPLAYERRTCCAM;
}

}  // namespace

BaseObject_K* RtcScriptAgent_G::NewObject() { return NewObjectOf<RtcScriptAgent_G>(); }

RtcScriptAgent_G::RtcScriptAgent_G() {
  classFlags &= ~static_cast<uint32_t>(RAF_OWN_PLAYER | RAF_SUSPEND_GAME);
  RtcScriptAgent_G** at = &gFirst;
  while (*at) at = &(*at)->nextAgent_;
  *at = this;
}

RtcScriptAgent_G::~RtcScriptAgent_G() {
  // An agent deleted mid-play gives back what its start held.
  ReleaseHeld();
  for (RtcScriptAgent_G** at = &gFirst; *at; at = &(*at)->nextAgent_)
    if (*at == this) {
      *at = nextAgent_;
      break;
    }
}

void RtcScriptAgent_G::InitClass() {
  RtcAgent_K::InitClass();
  // The temporary only serves to declare the behaviours; its constructor adds it to the list of
  // live agents and its destructor takes it out again.
  RtcScriptAgent_G temp;
  temp.DeclareBehavior(Behavior_K(&RtcScriptAgent_G::CheckNextCommand));
  temp.DeclareBehavior(Behavior_K(&RtcScriptAgent_G::CheckSkipRtc));
  temp.DeclareBehavior(Behavior_K(&RtcScriptAgent_G::CheckSkipText));
  temp.DeclareBehavior(Behavior_K(&RtcScriptAgent_G::CheckEndOfGoto));
  temp.DeclareBehavior(Behavior_K(&RtcScriptAgent_G::RtcParticlesEfx));
  temp.DeclareBehavior(Behavior_K(&RtcScriptAgent_G::RtcWaitPreLoad));
}

void RtcScriptAgent_G::Init() {
  RtcAgent_K::Init();
  // Both stay off until needed: one while the queue waits for a walker, the other between Start
  // and DelayedStart.
  _DeactivateBehavior(Behavior_K(&RtcScriptAgent_G::CheckEndOfGoto));
  _DeactivateBehavior(Behavior_K(&RtcScriptAgent_G::RtcWaitPreLoad));
  if (gCore->ClassMgr) {
    const RtcPlayer_KHdl player(gCore->ClassMgr->NewObject(Name_K("RtcScripted_G"), Name_K("RtcScripted_G")));
    SetPlayer(player);
    if (RtcScripted_G* p = GetScripted()) p->SetAgent(GetHandle());
  }
  ended_ = false;
  hold_ = false;
}

bool RtcScriptAgent_G::MarkHandles() {
  if (!RtcAgent_K::MarkHandles()) return false;
  for (long i = 0; i < particles_.GetSize(); ++i)
    if (ParticlesAgent_K* p = particles_[i].agent.GetPtr()) p->MarkHandles();
  return true;
}

void RtcScriptAgent_G::UnRegisterFromGame(Game_KHdl& game) {
  // Done before the base call, because the particle agents are deleted through the game.
  RemoveAllParticles();
  // Out of its game mid-play, the cut-scene can no longer end: what its
  // start held goes back now, not when the agent is collected.
  ReleaseHeld();
  DeactivateCategory(kRunningCategory);
  RtcAgent_K::UnRegisterFromGame(game);
}

RtcScripted_G* RtcScriptAgent_G::GetScripted() const { return dynamic_cast<RtcScripted_G*>(GetPlayer()); }

Game_K* RtcScriptAgent_G::GetGamePtr() const { return game_.GetPtr(); }

// ------------------------------------------------------------ class-wide

long RtcScriptAgent_G::GetAgentCount() {
  long n = 0;
  for (const RtcScriptAgent_G* a = gFirst; a; a = a->nextAgent_) ++n;
  return n;
}

RtcScriptAgent_G* RtcScriptAgent_G::GetIndAgent(long i) {
  RtcScriptAgent_G* a = i >= 0 ? gFirst : nullptr;
  for (; a && i > 0; --i) a = a->nextAgent_;
  return a;
}

// True from Start on, so also while the dialogue loads; IsRtcReallyStarted waits for DelayedStart
// as well.
bool RtcScriptAgent_G::IsPlayingRtc() {
  for (const RtcScriptAgent_G* a = gFirst; a; a = a->nextAgent_)
    if (a->started_) return true;
  return false;
}

bool RtcScriptAgent_G::IsRtcReallyStarted() {
  for (const RtcScriptAgent_G* a = gFirst; a; a = a->nextAgent_)
    if (a->started_ && a->playing_) return true;
  return false;
}

bool RtcScriptAgent_G::IsPlayingAMaxRtc() {
  for (const RtcScriptAgent_G* a = gFirst; a; a = a->nextAgent_) {
    const RtcPlayer_K* p = a->GetPlayer();
    // A cut-scene counts only when its whole track, from 0 to its duration, holds no script-end
    // message.
    if (a->playing_ && p && !a->TrackHolds(TRACK_SCRIPT_END, 0.0f, p->GetDuration())) return true;
  }
  return false;
}

bool RtcScriptAgent_G::IsPlayingANonInteractiveRtc() {
  for (const RtcScriptAgent_G* a = gFirst; a; a = a->nextAgent_)
    if (a->nonInteractive_) return true;
  return false;
}

// ------------------------------------------------------------ the queue

RtcScriptCmd_K* RtcScriptAgent_G::PushCommand(int32_t kind, const Node_KHdl& first, const Node_KHdl& second,
                                              const char* text, float value, int32_t number) {
  // The kinds come from track data: one outside the table would index past it.
  if (kind < 0 || kind >= kRtcCmdCount) {
    ConsoleSink_K::PrintErrorString(0x800000, "?>RtcScriptAgent_G: script command of kind %d dropped\n",
                                    static_cast<int>(kind));
    return nullptr;
  }
  const long i = queue_.Add(MakeRtcScriptCmd(kind, first, second, text, value, number));
  // Points into the queue's storage and is good only until the next add, which may move it.
  return i >= 0 ? &queue_[i] : nullptr;
}

// Runs commands until one has to be waited for. With an instant command, a waiting one and an end
// record queued, the first call runs two and returns, and the next runs the end record and calls
// End. With runToEnd set nothing is waited for, and the rest of the queue runs through.
void RtcScriptAgent_G::InterpNextCommand(bool runToEnd) {
  if (ended_ || queue_.GetSize() == 0) return;
  if (current_ >= 0 && current_ < queue_.GetSize() && queue_[current_].kind == RTC_CMD_PLAY_DIALOG)
    Services().DialogTextOff();
  for (;;) {
    // A queue run dry stays on its last record: a command appended later is
    // the next one run.
    if (current_ + 1 >= queue_.GetSize()) return;
    // Advanced before the command runs, so a command that looks at the queue, or ends the
    // cut-scene, finds itself as the current one.
    ++current_;
    // A command may append to the queue (moving its storage): it runs on a copy.
    RtcScriptCmd_K cmd = queue_[current_];
    if (Console_K* c = Cons())
      c->MessageBold("RtcScript: %ld %s%s", static_cast<long>(current_), RtcScriptCmdName(cmd.kind),
                     skipMode_ ? " (skipping)" : "");
    const int result = RunRtcScriptCommand(cmd, this, skipMode_, cmd.kind);
    if (ended_) return;
    const bool last = current_ + 1 >= queue_.GetSize();
    if (runToEnd) {
      if (last) break;
      continue;
    }
    if (cmd.kind == RTC_CMD_END || last) break;
    // Kinds above the limit take time: the next step comes with MSG_NEXT_COMMAND or from another
    // behaviour.
    if (!skipMode_ && cmd.kind > kLastInstantRtcCmd) return;
    // While skipping, waits are passed over unless the command answers 0.
    if (skipMode_ && result == 0) return;
  }
  // A queue that merely runs out does not end the cut-scene here; an end record does. When End
  // itself called with runToEnd, this enters End a second time, and the outer call then finds
  // ended_ set and returns.
  if (current_ >= 0 && queue_[current_].kind == RTC_CMD_END) End();
}

// ------------------------------------------------------------ behaviours

// A one-step behaviour that waits for a message among the current ones.
#define RTC_WAITING_BEHAVIOR(Name, Cats, Msg, Body)                                                               \
  long RtcScriptAgent_G::Name(behavior_state_type code, ABC_Behavior* rec) {                                     \
    return BehaviorFrame(Behavior_K(&RtcScriptAgent_G::Name), code, rec, Cats, nullptr, 0, [&](long c) -> long { \
      switch (c) {                                                                                               \
        case BS_CAN_START: return 2;                                                                             \
        case BS_IS_FINISHED: return 2;                                                                           \
        case BS_STEP_WAIT: return Message(Msg) ? 1 : 0;                                                          \
        case BS_STEP_DO: Body return kBehaviorUnhandled;                                                         \
        default: return kBehaviorUnhandled;                                                                      \
      }                                                                                                          \
    });                                                                                                          \
  }

// Behaviours with this category switch on and off together, in DelayedStart and End. The two
// without a category are turned on and off one by one.
#define RTC_RUNNING {{static_cast<int32_t>(kRunningCategory), true}}
#define RTC_NO_CATEGORY {}

// The messages go before the command runs, so several pending ones make one step and a message the
// command itself sends would not be lost.
RTC_WAITING_BEHAVIOR(CheckNextCommand, RTC_RUNNING, MSG_NEXT_COMMAND, {
  FlushEveryMessage(MSG_NEXT_COMMAND);
  InterpNextCommand(false);
})

RTC_WAITING_BEHAVIOR(CheckSkipRtc, RTC_RUNNING, MSG_SKIP, {
  FlushEveryMessage(MSG_SKIP);
  if (skippable_) SkipRtc();
})

RTC_WAITING_BEHAVIOR(CheckSkipText, RTC_RUNNING, MSG_END_TEXT, {
  FlushEveryMessage(MSG_END_TEXT);
  if (current_ >= 0 && current_ < queue_.GetSize() && queue_[current_].kind == RTC_CMD_SET_TEXT) {
    // The text's own timed step is cancelled too; otherwise it would arrive later and cut short
    // the command after the text.
    if (gCore->ScriptMgr) gCore->ScriptMgr->FlushTimedMessagesTo(this, MSG_NEXT_COMMAND);
    FlushEveryMessage(MSG_NEXT_COMMAND);
    InterpNextCommand(false);
  }
})

// Every waiting walker says so each frame, so the pass may hold several
// arrivals: the one of the current wait's walker is looked for among them
// all (an earlier walker still listed must not hide it), and they all go.
RTC_WAITING_BEHAVIOR(CheckEndOfGoto, RTC_NO_CATEGORY, MSG_GOTO_ARRIVED, {
  RtcScripted_G* p = GetScripted();
  const Node_K* waited = current_ >= 0 && current_ < queue_.GetSize() && queue_[current_].kind == RTC_CMD_WAIT_GOTO
                             ? queue_[current_].first.GetPtr()
                             : nullptr;
  BaseObject_KHdl arrived;
  bool found = false;
  for (const ABC_Message* m = GetCurrentMessages(); m && p && waited && !found; m = m->next) {
    if (m->id != MSG_GOTO_ARRIVED) continue;
    const BaseObject_KHdl* walker = p->GetGotoPlayer(static_cast<long>(m->param));
    if (walker && Services().GetWalkerNode(*walker) == waited) {
      arrived = *walker;
      found = true;
    }
  }
  FlushEveryMessage(MSG_GOTO_ARRIVED);
  if (found) {
    Services().SetWalkerNonInteractive(arrived);
    Services().EndWalk(arrived);
    p->RemoveGotoPlayer(arrived);
    // Switched off before the queue moves on: if the next command turns this behaviour on for
    // another walk, that must not be undone.
    _DeactivateBehavior(Behavior_K(&RtcScriptAgent_G::CheckEndOfGoto));
    InterpNextCommand(false);
  }
})

RTC_WAITING_BEHAVIOR(RtcParticlesEfx, RTC_RUNNING, MSG_PARTICLES, {
  while (Message(MSG_PARTICLES)) {
    RegMessage_K msg = GetMessage();
    const RegMessage_K* m = &msg;
    if (ParticlesAgent_K* fx = GetParticles(msg)) {
        // The running bit goes on and the held bit off, so an effect that had been put to rest
        // plays again.
        fx->classFlags = (fx->classFlags | 0x20000u) & ~0x40000u;
        // Without both a skeleton and a bone, the bone index passed is -1.
        fx->Follow(m->node, m->skel, m->skel && m->bone ? m->skel->GetNodeIndex(m->bone) : -1);
        fx->Replay();
    }
    FlushMessage(MSG_PARTICLES);
  }
})

RTC_WAITING_BEHAVIOR(RtcWaitPreLoad, RTC_NO_CATEGORY, MSG_PRELOADED, {
  FlushEveryMessage(MSG_PRELOADED);
  // A cut-scene ended or shut while its dialogue loaded does not start late.
  if (started_ && !playing_ && !ended_) DelayedStart();
  _DeactivateBehavior(Behavior_K(&RtcScriptAgent_G::RtcWaitPreLoad));
})

// ------------------------------------------------------------ start and end

bool RtcScriptAgent_G::RtcNameIs(const Rtc_K* rtc, const char* name) {
  if (!rtc || !name) return false;
  char path[CommandQueue_K::kLineSize];
  // A cut-scene may carry its short name or its database path: INTRO also matches
  // DB:>INTRO_RTC.TRTC. A path cut by the buffer is not compared.
  const int n = std::snprintf(path, sizeof path, "DB:>%s_RTC.TRTC", name);
  return Name_K(name) == rtc->GetName() ||
         (n > 0 && static_cast<size_t>(n) < sizeof path && Name_K(path) == rtc->GetName());
}

// The entry belongs to the level's data. Null means no level, no cut-scene or an unlisted one, and
// Start then treats the cut-scene as one that holds the players.
const LevelRTC_G* RtcScriptAgent_G::FindLevelEntry() const {
  auto* sm = dynamic_cast<ScriptManager_G*>(gCore->ScriptMgr);
  const LevelData_G* level = sm ? dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData())) : nullptr;
  const Rtc_K* rtc = GetRtcName();
  if (!level || !rtc) return nullptr;
  for (long i = 0; i < level->rtcs.GetSize(); ++i)
    if (RtcNameIs(rtc, level->rtcs[i].name)) return &level->rtcs[i];
  return nullptr;
}

void RtcScriptAgent_G::HoldPlayers() {
  Game_K* game = GetGamePtr();
  if (!game) return;
  for (long i = 0; i < game->GetPlayerCount(); ++i)
    Services().SetNonInteractive(game->GetPlayer(i).GetPtr(), true, false, false, false);
}

void RtcScriptAgent_G::Start(long viewport) {
  SetViewport(viewport);
  started_ = true;
  const LevelRTC_G* entry = FindLevelEntry();
  levelListed_ = entry != nullptr;
  if (entry) levelKind_ = entry->kind;
  Renderer_K* rdr = gCore->MainRdr;
  if (rdr) rdr->DisableEffectFlag(kFxRadialBlur);
  if (Console_K* c = Cons()) {
    c->EnableFlag(kConsoleHoldAll);
    // Marks this agent's share of the hold, which ReleaseConsole looks for in the other agents
    // before it lowers the flag.
    holdsConsole_ = true;
  }
  ended_ = false;
  hold_ = false;
  Game_K* game = GetGamePtr();
  // Remembered for both ends: DelayedStart activates a game that had no viewport, and End
  // deactivates it again.
  hadViewport_ = game && game->GetFirstVp() >= 0;
  if (rdr) {
    rdr->EnableEffectFlag(kFxDepthOfField);
    rdr->SetDOF_Depth(kDofDepth);
  }
  if (game && game->GetPlayerCount() > 0) Services().CamRtcReset(game);
  if (started_) {
    if (!entry || !KindKeepsPlay(levelKind_)) {
      nonInteractive_ = true;
      HoldPlayers();
    } else if (Console_K* c = Cons()) {
      c->DisableFlag(kConsoleHoldAll);
      holdsConsole_ = false;
    }
  }
  RtcPlayer_K* p = GetPlayer();
  // When the player reports dialogue to load, the start is put off: a timed message reaches
  // RtcWaitPreLoad, which calls DelayedStart. The behaviour is switched on first, so it is ready
  // for the message.
  if (p && p->LoadDlg(GetRtc(), RtcAgent_KHdl(GetHandle()), kPreloadAhead, false)) {
    _ActivateBehavior(Behavior_K(&RtcScriptAgent_G::RtcWaitPreLoad), -1);
    if (gCore->ScriptMgr) gCore->ScriptMgr->SendTimed(MSG_PRELOADED, this, kPreloadWait);
    return;
  }
  DelayedStart();
}

MusicManager_G* RtcScriptAgent_G::Music() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gCore->ScriptMgr);
  return sm ? dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr())) : nullptr;
}

void RtcScriptAgent_G::DelayedStart() {
  if (levelKind_ == LevelRTC_G::INGAME) gData.TimeFactor = 1.0f;
  playing_ = true;
  auto* sm = dynamic_cast<ScriptManager_G*>(gCore->ScriptMgr);
  if (sm) sm->GetCTFGameMgr().SetFadeVolume(1.0f);
  // The cut-scene's own music, set to wait for this moment, starts now.
  if (MusicManager_G* music = Music()) music->StartRtcMusic();
  Game_K* game = GetGamePtr();
  if (!hadViewport_ && game && gData.GameMgr) gData.GameMgr->ActivateGame(gData.GameMgr->GetGameId(game_), -1);
  if (game && game->GetPlayerCount() > 0) Services().StopLoopingSounds(game->GetPlayer(0).GetPtr());
  if (Renderer_K* rdr = gCore->MainRdr) {
    rdr->EnableEffectFlag(kFxDepthOfField);
    rdr->SetDOF_Depth(kDofDepth);
    rdr->DisableEffectFlag(kFxDistortion);
    rdr->DisableEffectFlag(kFxFlash);
  }
  RtcScripted_G* p = GetScripted();
  // The set-up is skipped while the flag stands; End reads the same flag to know whether there is
  // a set-up to undo.
  if (!(classFlags & RAF_SET_UP) && p) {
    World_K* world = game ? game->GetWorldPtr() : nullptr;
    Node_KHdl father;
    if (world && dummyRtcStart[0]) father = world->GetNodeByName(Name_K(dummyRtcStart));
    // Used up whether or not the node was found, so the next cut-scene does not inherit it.
    dummyRtcStart[0] = 0;
    p->InitRtc(game ? game->GetWorld() : World_KHdl(), GetRtc(), RtcAgent_KHdl(GetHandle()), father, GetViewport());
    classFlags |= RAF_SET_UP;
  }
  Services().SetBlockFader(false);
  const float duration = p ? p->GetDuration() : 0.0f;
  if (game) {
    // A cut-scene that holds the players and has no script-end message takes the viewport's
    // camera. Otherwise, with a player and a mover present, the kind decides: one gives the camera
    // back and sets RAF_NO_CAMERA, which also keeps End from resetting the cameras; the other
    // suspends it.
    if (nonInteractive_ && !TrackHolds(TRACK_SCRIPT_END, 0.0f, duration)) {
      game->SuspendVpCamera(GetViewport());
    } else if (game->GetPlayerCount() > 0 && game->GetPlayer(0).IsValid() && game->GetMover(0).IsValid()) {
      if (levelKind_ == LevelRTC_G::INGAMEACTIVPLAYER) {
        classFlags |= RAF_NO_CAMERA;
        game->RestoreVpCamera(GetViewport());
        agentFlags |= kAgentCameraGiven;
      } else if (levelKind_ == LevelRTC_G::INGAMEACTIVPLAYERRTCCAM) {
        game->SuspendVpCamera(GetViewport());
      }
    }
  }
  ActivateCategory(kRunningCategory);
  if (p) {
    // Started and updated once before the queue is stepped, so any commands this first stretch of
    // the track pushes are already there for InterpNextCommand below.
    p->Start(game_);
    p->Update(kQueuedUpTo);
  }
  // The first update can already have ended the cut-scene; going on would pause the protagonist
  // with no End left to release it.
  if (ended_) return;
  if (started_ && (!levelListed_ || !KindKeepsPlay(levelKind_))) PauseProtagonist(true);
  if (p) p->EmptyGotoPlayers();
  current_ = -1;
  skipMode_ = false;
  if (const Rtc_K* r = GetRtcName()) Services().RtcStarted(r->GetName());
  InterpNextCommand(false);
}

void RtcScriptAgent_G::ReleaseConsole(unsigned long bits) {
  // Given up even when others still hold. With two cut-scenes holding, the first to end leaves the
  // bits up and the second lowers them.
  holdsConsole_ = false;
  // Another cut-scene still playing keeps the console held.
  for (const RtcScriptAgent_G* a = gFirst; a; a = a->nextAgent_)
    if (a != this && a->holdsConsole_) return;
  if (Console_K* c = Cons()) c->DisableFlag(bits);
}

void RtcScriptAgent_G::ReleaseHeld() {
  // Serves the ways out that bypass End: deletion, leaving the game, shutting. A second call, or
  // one after End, finds both flags down and does nothing.
  if (!started_ && !holdsConsole_) return;
  started_ = false;
  playing_ = false;
  nonInteractive_ = false;
  if (holdsConsole_) ReleaseConsole(kConsoleHoldAll | kConsoleHoldScript);
}

void RtcScriptAgent_G::End() {
  const LevelRTC_G* entry = FindLevelEntry();
  playing_ = false;
  if (ended_) return;
  // A cut-scene that ends ahead of its script still runs the remaining commands, so that their
  // effects on the game are not lost.
  if (current_ + 1 < queue_.GetSize()) InterpNextCommand(true);
  // The queue's own end (kind 37) ended the cut-scene meanwhile.
  if (ended_) return;
  const bool videoOrPack =
      (gCore->MovieMgr && gCore->MovieMgr->IsPlaying()) || (gCore->ClassMgr && gCore->ClassMgr->IsBigFileOpened());
  // A video or a packed file still open keeps the console held: the bit stays,
  // but this agent no longer answers for it.
  if (videoOrPack)
    holdsConsole_ = false;
  else
    ReleaseConsole(kConsoleHoldAll);
  // Raised before the undoing below, so that a call back into End, or a queue step, stops at once.
  ended_ = true;
  DeactivateCategory(kRunningCategory);
  const bool bound = classFlags & RAF_SET_UP;
  started_ = false;
  nonInteractive_ = false;
  if (!bound) return;
  // A walk the cut-scene did not see to its end ends with it: its walker
  // takes up its own program where it stands.
  if (RtcScripted_G* p = GetScripted())
    for (long w = 0; w < p->GetNbGotoPlayer(); ++w) Services().EndWalk(*p->GetGotoPlayer(w));
  queue_.Empty();
  RtcAgent_K::End();
  Services().HideAllCreaturesForRtc(false);
  PauseProtagonist(false);
  if (gCore->SoundMgr) gCore->SoundMgr->StopStreamSound(nullptr);
  Services().DialogTextOff();
  // Lowers the flag WaitEndRtc raises, unless another cut-scene still holds the console, and so
  // lets the waiting script go on.
  ReleaseConsole(kConsoleHoldScript);
  if (Renderer_K* rdr = gCore->MainRdr) rdr->SetDOF_Depth(kDofDepthAfter);
  if (RtcPlayer_K* p = GetPlayer()) p->Deactivate();
  DeactivateAllBehaviors();
  // Whatever is still pending would otherwise act on the next play of this agent.
  FlushAllMessages(true);
  if (gCore->ScriptMgr) {
    gCore->ScriptMgr->FlushTimedMessagesTo(this, 0);
  }
  FlushEveryMessage(MSG_SKIP);
  FlushEveryMessage(MSG_NEXT_COMMAND);
  if (Renderer_K* rdr = gCore->MainRdr) rdr->DisableEffectFlag(kFxDepthOfField);

  Game_K* game = GetGamePtr();
  if (game) {
    for (long i = 0; i < game->GetPlayerCount(); ++i) {
      // That kind did not take control from the players, so there is nothing to give back.
      if (game->GetMover(i).IsValid() && !(entry && entry->kind == LevelRTC_G::INGAMEACTIVPLAYER))
        Services().SetInteractive(game->GetPlayer(i).GetPtr(), false);
      if (!(classFlags & RAF_NO_CAMERA))
        if (CameraAgent_K* cam = game->GetCamera(i).GetPtr()) cam->Reset();
    }
  }
  for (long i = 0; i < notify_.GetSize(); ++i)
    if (ABC_Agent* a = notify_[i].GetPtr())
      if (gCore->ScriptMgr) gCore->ScriptMgr->Send(MSG_RTC_FINISHED, a);
  RemoveAllParticles();
  if (!hadViewport_ && game && gData.GameMgr) gData.GameMgr->DeactivateGame(gData.GameMgr->GetGameId(game_));
  // KeepPreLoadedRunningRtc clears shutAtEnd_, and the cut-scene then stays loaded.
  if (shutAtEnd_ && game && Cons()) {
    // The console counts cut-scenes from 1: the agent at index 2 is shut as number 3. Zero after
    // the loop means the game does not list this agent, and nothing is pushed.
    long position = 0;
    for (long i = 0; i < game->GetRtcNb(); ++i)
      if (game->GetRtcAgent(i).GetPtr() == this) {
        position = i + 1;
        break;
      }
    if (position > 0) {
      char line[320];
      const int n = std::snprintf(line, sizeof line, "ShutRtc %s %ld", game->GetGameName(), position);
      if (n < 0 || static_cast<std::size_t>(n) >= CommandQueue_K::kLineSize) {
        // Cut to a console line, it would shut another game's cut-scene.
        ConsoleSink_K::PrintErrorString(0x800000, "?>RtcScriptAgent_G: \"%s\" is too long a line: not shut\n", line);
      } else {
        // Pushed to the front, the last first: the shut runs before the check.
        Cons()->PushCommand(entry && entry->asyncCheckHandles ? "AsynchCheckHandles" : "CheckHandles", true);
        Cons()->PushCommand(line, true);
      }
    }
  }
  // Sent last, and also when the cut-scene stays loaded.
  if (const Rtc_K* r = GetRtcName()) Services().RtcShut(r->GetName());
}

void RtcScriptAgent_G::Shut() {
  RtcAgent_K::Shut();
  ReleaseHeld();
}

// Measures nothing itself: the caller has to find the cut-scene kStallMargin past its end first. A
// cut-scene not yet playing or already ended is left alone.
void RtcScriptAgent_G::CheckStall() {
  if (!playing_ || ended_) return;
  ConsoleSink_K::PrintErrorString(0x800000, "?>RtcScriptAgent_G: cut-scene still playing %.0f s past its end: ended\n",
                                  static_cast<double>(kStallMargin));
  End();
}

// ------------------------------------------------------------ skipping

void RtcScriptAgent_G::SkipRtc() {
  Game_K* game = GetGamePtr();
  if (!game || game->GetPlayerCount() <= 0 || ended_ || !skippable_) return;
  RtcScripted_G* p = GetScripted();
  // Makes InterpNextCommand pass over the waits, so the rest of the script can run in one go.
  skipMode_ = true;
  if (p) {
    p->EndPlayRtc();
    p->AfterInit();
    p->DeactivateRtc();
  }
  if (CameraAgent_K* cam = game->GetCamera(0).GetPtr())
    if (gCore->ClassMgr && gCore->ClassMgr->GetClassName(cam->GetHandle()) == Name_K("CameraAgent_G"))
      Services().SendCAMCommand(game, 5, nullptr);
  if (gCore->SoundMgr) gCore->SoundMgr->StopStreamSound(nullptr);
  // A cut-scene music asked, waiting or playing goes with the skip; the
  // zone's music is left alone.
  if (MusicManager_G* music = Music(); music && music->IsRtcMusicState()) music->SkipRtcMusic();
  if (p) {
    // A walker still under way is put through its goto once more in skip mode. The search goes
    // back from the command before the current one and stops at the newest that names the walker's
    // node; if that is not a goto, nothing is rerun.
    for (long w = 0; w < p->GetNbGotoPlayer(); ++w) {
      const BaseObject_KHdl walker = *p->GetGotoPlayer(w);
      const Node_K* node = Services().GetWalkerNode(walker);
      if (!node) continue;
      // With current_ at 5 it starts at 4; at 0 or -1 there is nothing earlier and the loop does
      // not run.
      for (long i = (current_ < 0 ? 0 : current_) - 1; i >= 0 && i < queue_.GetSize(); --i) {
        if (queue_[i].first.GetPtr() != node) continue;
        if (queue_[i].kind == RTC_CMD_GOTO) {
          Services().SetWalkerNonInteractive(walker);
          Services().EndWalk(walker);
          _DeactivateBehavior(Behavior_K(&RtcScriptAgent_G::CheckEndOfGoto));
          RtcScriptCmd_K cmd = queue_[i];
          RunRtcScriptCommand(cmd, this, true, cmd.kind);
        }
        break;
      }
    }
    p->EmptyGotoPlayers();
  }
  const long cur = current_ < 0 ? 0 : current_;
  if (!ended_ && queue_.GetSize() > 0 && cur < queue_.GetSize()) {
    // With an end record last, End can run the rest of the queue by itself. Otherwise the current
    // command, interrupted midway, is run again in skip mode and the queue is stepped from there.
    if (queue_[queue_.GetSize() - 1].kind == RTC_CMD_END) {
      End();
    } else {
      if (current_ >= 0) {
        RtcScriptCmd_K cmd = queue_[current_];
        RunRtcScriptCommand(cmd, this, true, cmd.kind);
      }
      InterpNextCommand(false);
    }
  }
  // Returns early when the steps above already ended the cut-scene.
  End();
}

// ------------------------------------------------------------ lookups

bool RtcScriptAgent_G::SetSlot(long i, const Node_KHdl& node) {
  if (i < 0 || i >= kNbSlots) {
    ConsoleSink_K::PrintErrorString(0x800000, "?>RtcScriptAgent_G: node slot %ld is outside 0..31\n", i);
    return false;
  }
  slots_[i] = node;
  return true;
}

Node_KHdl RtcScriptAgent_G::RetrieveNodeRtcNode(const Name_K& name, bool worldFirst) {
  Game_K* game = GetGamePtr();
  World_K* world = game ? game->GetWorldPtr() : nullptr;
  // The script manager's named nodes: a companion by its class name, else a
  // node of the first companion's world. Without any companion that finds
  // nothing, so this agent's own world is asked then.
  const auto* sm = dynamic_cast<const ScriptManager_G*>(gCore->ScriptMgr);
  Node_KHdl named = sm ? sm->RetrieveNode(name) : Node_KHdl();
  if (!named.GetPtr() && world) named = world->GetNodeByName(name);
  // With worldFirst the node found by name in the world wins over the cut-scene's own; without it
  // the cut-scene's nodes come first, and the world's serves when none of them matches. Players
  // are tried last, by their object's name.
  if (worldFirst && named.GetPtr()) return named;
  for (long i = 0; i < GetNbNode(); ++i) {
    const Node_KHdl n = GetNode(i);
    const Node_K* node = n.GetPtr();
    if (!node) continue;
    const Object_K* o = node->GetObject();
    if (node->GetName() == name || (o && o->GetName() == name)) return n;
  }
  if (named.GetPtr()) return named;
  if (game)
    for (long i = 0; i < game->GetPlayerCount(); ++i) {
      const Agent_K* a = game->GetPlayer(i).GetPtr();
      const Node_K* node = a ? a->GetNode().GetPtr() : nullptr;
      const Object_K* o = node ? node->GetObject() : nullptr;
      if (o && o->GetName() == name) return a->GetNode();
    }
  return named;
}

void RtcScriptAgent_G::PauseProtagonist(bool hold) {
  const RtcScriptServices_G& s = Services();
  // Slot 0 is not looked at. Slots that hold no creature, or hold a player, are skipped; the first
  // player is dealt with below.
  for (long i = 1; i < kNbSlots; ++i) {
    Node_K* node = slots_[i].GetPtr();
    Agent_K* a = AgentOfNode(slots_[i]);
    if (!a || !s.IsCreature(a) || s.IsPlayer(a)) continue;
    ObjectDatas_K* datas = node->GetObjectDatas();
    if (hold) {
      if (datas) datas->SetFlags(datas->GetFlags() | kInRtcMark);
      s.SetNonInteractive(a, true, true, false, false);
    } else {
      if (datas) datas->SetFlags(datas->GetFlags() & ~kInRtcMark);
      s.StopAnims(a);
      // A creature still hidden at the release is not made interactive.
      if (!(node->GetFlag() & Node_K::NF_HIDDEN)) s.SetInteractive(a, false);
    }
  }
  Game_K* game = GetGamePtr();
  if (!game || game->GetPlayerCount() <= 0) return;
  Agent_K* player = game->GetPlayer(0).GetPtr();
  if (!player) return;
  const RtcPlayer_K* p = GetPlayer();
  // A track with a script-end message keeps the player in the game: only the interface and control
  // go, and both come back here. Without one, the player is deactivated altogether and activated
  // again on release.
  if (p && TrackHolds(TRACK_SCRIPT_END, 0.0f, p->GetDuration())) {
    Node_K* node = player->GetNode().GetPtr();
    if (node) node->UnHide(false);
    if (!game->GetMover(0).IsValid()) return;
    if (hold) {
      s.HidePlayerInterface(player);
      s.SetNonInteractive(player, true, false, false, false);
    } else {
      s.ShowPlayerInterface(player);
      if (ObjectDatas_K* datas = node ? node->GetObjectDatas() : nullptr)
        datas->SetFlags(datas->GetFlags() & ~kInRtcMark);
      s.SetInteractive(player, false);
      s.StopAnims(player);
    }
    return;
  }
  if (hold)
    game->DeactivatePlayer(0);
  else
    game->ActivatePlayer(0);
}

// An effect is reused when node, skeleton, bone and particle name all match, so one that repeats
// does not create an agent each time. A new agent is kept until RemoveAllParticles. Null means
// there is no game or the creation failed.
ParticlesAgent_K* RtcScriptAgent_G::GetParticles(RegMessage_K& rec) {
  for (long i = 0; i < particles_.GetSize(); ++i) {
    const ParticlesBuffer_K& b = particles_[i];
    ParticlesAgent_K* fx = b.agent.GetPtr();
    if (b.node == rec.node && b.skel == rec.skel && b.bone == rec.bone && fx &&
        fx->GetParticlesName() == rec.message.name)
      return fx;
  }
  Game_K* game = GetGamePtr();
  if (!game) return nullptr;
  const ParticlesAgent_KHdl made(
      game->CreateAgentForSystemObject(rec.message.name, Name_K("ParticlesAgent_K"), Node_KHdl(), 0x4000000, 0));
  ParticlesAgent_K* fx = made.GetPtr();
  if (!fx) return nullptr;
  ParticlesBuffer_K b;
  b.node = rec.node;
  b.skel = rec.skel;
  b.bone = rec.bone;
  b.agent = made;
  particles_.Add(b);
  return fx;
}

void RtcScriptAgent_G::RemoveAllParticles() {
  Game_K* game = GetGamePtr();
  for (long i = 0; i < particles_.GetSize(); ++i)
    if (game && particles_[i].agent.IsValid()) game->DeleteAgentOfSystemObject(Agent_KHdl(particles_[i].agent));
  particles_.Empty();
}

bool RtcScriptAgent_G::TrackHolds(int32_t id, float from, float to) const {
  const Rtc_K* r = GetRtcName();
  if (!r) return false;
  const KeyframerMessage_K& track = r->GetMessages();
  for (long k = 0; k < track.GetSize(); ++k) {
    const KeyMessage_K& key = track[k];
    // Both bounds are included, so a message exactly at the duration counts.
    if (key.time < from || key.time > to) continue;
    for (long m = 0; m < key.messages.GetSize(); ++m)
      if (key.messages[m].id == id) return true;
  }
  return false;
}

bool RtcScriptAgent_G::HasSkipMessageFromNow() const {
  const RtcPlayer_K* p = GetPlayer();
  // Looks only from the current time on, so a skip message already passed no longer counts.
  return p && TrackHolds(TRACK_SKIP_ALLOWED, p->GetCurTime(), p->GetDuration());
}
