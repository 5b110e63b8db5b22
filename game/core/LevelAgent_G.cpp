/*
 * Carries out level changes and holds the requests that must wait for them. Setters store the next
 * level, start point, character, cut-scene and movie; GameActivated, AfterMenu, RtcShut and
 * RegisterPlayer use them up when their moment comes. Three behaviours wait for messages and turn
 * them into level launches, mostly through console lines. The agent also decides whether the
 * player may act and fills named variables into texts. Requests are mostly cleared as they are
 * used, so that they do not act twice.
 */
#include "game/core/LevelAgent_G.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/agents/RtcAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/LevelManipulator_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/GlobalScriptManager_G.h"

ABC_CategoryList LevelAgent_G::categories;

namespace {

using global_script_manager_g::Sm;

// The collision kinds a player placed after a load stands on.
constexpr uint64_t kPlaceMask = 0x00001FE300000004ull;
// The ground ray starts 0.1 above the saved place, so that a floor exactly at that height is still
// hit, and runs 4.0 down, to 3.9 below it.
constexpr float kPlaceRaise = 0.1f;
constexpr float kPlaceDrop = 4.0f;

HudLink_G* Hud() {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetHud() : nullptr;
}

// Formats a console line; a line longer than the buffer is reported and
// refused, never cut.
bool FormatLine(char (&out)[LevelAgent_G::kLineSize], const char* format, ...) __attribute__((format(printf, 2, 3)));
bool FormatLine(char (&out)[LevelAgent_G::kLineSize], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out, sizeof out, format, args);
  va_end(args);
  // vsnprintf returns the length the full line needs without its terminator, so a result equal to
  // the buffer size is already too long. A negative result is an error.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof out) return true;
  ConsoleSink_K::PrintErrorString(0, "LevelAgent_G: a line of %d characters was refused (at most %zu): %.40s...", n,
                                  sizeof out - 1, out);
  // The cut text must not remain, since a caller could send it as a command.
  out[0] = 0;
  return false;
}

// Copies a name into its field; one that does not fit is reported and the
// field left empty.
void CopyField(char* field, std::size_t size, const char* text, const char* what) {
  const char* src = text ? text : "";
  const std::size_t n = std::strlen(src);
  // Equal length is refused too, as the terminator needs one byte: a field of 8 takes at most 7
  // characters.
  if (n >= size) {
    ConsoleSink_K::PrintErrorString(0, "LevelAgent_G: %s %s refused: at most %zu characters", what, src, size - 1);
    field[0] = 0;
    return;
  }
  std::memcpy(field, src, n + 1);
}

void Push(const char* line) {
  // Empty lines are skipped, which lets callers push all their line slots without checking which
  // are filled.
  if (gData.Cons && line[0]) gData.Cons->PushCommand(line, false);
}

// The first game's player in that slot, in game order, whose slot resolves.
Agent_K* MainPlayer(long slot) {
  const GameManager_K* gm = gData.GameMgr;
  if (!gm) return nullptr;
  for (long id = 0; id < gm->GetGameCount(); ++id) {
    const Game_K* game = gm->GetGame(id);
    if (!game) continue;
    // The first game that exists decides: if it has no such slot the result is null, and later
    // games are not asked.
    if (slot >= game->GetPlayerCount()) return nullptr;
    return game->GetPlayer(slot).GetPtr();
  }
  return nullptr;
}

// The game the level agent acts in: that of the running level, else the
// first game.
Game_K* CurrentGame() {
  ScriptManager_G* sm = Sm();
  if (LogicAgent_G* logic = sm ? sm->GetGameLogicAgent() : nullptr)
    if (Game_K* game = logic->GetLogicGame().GetPtr()) return game;
  const GameManager_K* gm = gData.GameMgr;
  return gm && gm->GetGameCount() > 0 ? gm->GetGame(0) : nullptr;
}

LevelData_G* CurrentLevel() {
  ScriptManager_G* sm = Sm();
  return sm ? dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData())) : nullptr;
}

// A cut-scene plays that the current level does not list as one the player
// stays in.
bool PlaysForeignRtc() {
  const Game_K* game = CurrentGame();
  if (!game) return false;
  const LevelData_G* level = CurrentLevel();
  for (long slot = 0; slot < game->GetRtcNb(); ++slot) {
    const auto* rtc = dynamic_cast<const RtcAgent_K*>(game->GetRtcAgent(slot).GetPtr());
    // Cut-scenes without a player, or loaded but not playing, do not hold the player up.
    if (!rtc || !rtc->GetPlayer() || !rtc->IsPlaying()) continue;
    const Rtc_K* scene = rtc->GetRtcName();
    // Without a level or a scene the index is -1, which counts as foreign and so freezes the
    // player.
    const long index = level && scene ? level->GetRTCIndex(scene->GetName()) : -1;
    if (index < 0) return true;
    const long kind = level->rtcs[index].kind;
    if (kind != LevelRTC_G::INGAMEACTIVPLAYER && kind != LevelRTC_G::INGAMEACTIVPLAYERRTCCAM) return true;
  }
  return false;
}

}  // namespace

BaseObject_K* LevelAgent_G::NewObject() { return NewObjectOf<LevelAgent_G>(); }

void LevelAgent_G::InitClass() {
  Agent_K::InitClass();
  LevelAgent_G temp;
  temp.DeclareBehavior(Behavior_K(&LevelAgent_G::BhvToLevel));
  temp.DeclareBehavior(Behavior_K(&LevelAgent_G::BhvChangeLevel));
  temp.DeclareBehavior(Behavior_K(&LevelAgent_G::BhvToMenu));
}

LevelAgent_G::LevelAgent_G() : replacementPos(0.0f, 0.0f, 0.0f) {}

LevelAgent_G::~LevelAgent_G() {
  // The manipulator was created and activated in Init, and is taken out here before the agent it
  // points to is gone.
  if (auto* manip = dynamic_cast<LevelManipulator_G*>(ResolveHandle_K(levelManipulator_))) manip->Remove();
  variables_.Empty();
}

void LevelAgent_G::Init() {
  ActivateCategory(0);
  // Messages must be handled during a pause too: BhvChangeLevel is what ends the pause when it
  // changes the level.
  classFlags |= AGF_RUNS_WHILE_PAUSED;
  rtcToLaunch[0] = rtcFather[0] = movieToChoose[0] = nextStartPoint[0] = nextCharacter[0] = 0;
  nextLevelGiven = fadeAfterRtc = needToPlacePlayer = fadeWhenPlayerRegisters = fadeAfterActivation = 0;
  missionControlsFades = 0;
  for (long i = 0; i < kNbLines; ++i) afterMenu[i][0] = afterActivation[i][0] = 0;
  replacementPos = Vec3f(0.0f, 0.0f, 0.0f);
  if (ClassManager_K* cm = gData.ClassMgr) levelManipulator_ = cm->NewObject("LevelManipulator_G");
  if (auto* manip = dynamic_cast<LevelManipulator_G*>(ResolveHandle_K(levelManipulator_))) {
    // The manipulator gets its way back to this agent before it is activated, so it does not run
    // without one.
    manip->levelAgent = Agent_KHdl(GetHandle());
    manip->Activate();
  }
}

// The manipulator is reached through this agent's handle, so it is marked along with it. When the
// base answers false the walk ends here.
bool LevelAgent_G::MarkHandles() {
  if (!BaseObject_K::MarkHandles()) return false;
  if (BaseObject_K* manip = ResolveHandle_K(levelManipulator_)) manip->MarkHandles();
  return true;
}

// Only the placement and two fade requests are dropped. The stored lines, cut-scene, movie and
// next level outlast a reset, as they may belong to the level about to start.
void LevelAgent_G::Reset() {
  needToPlacePlayer = 0;
  fadeWhenPlayerRegisters = 0;
  fadeAfterActivation = 0;
}

void LevelAgent_G::GameActivated() {
  if (movieToChoose[0]) {
    char line[kLineSize];
    // The movie choice goes straight to InterpCommand, ahead of the activation lines pushed below.
    if (FormatLine(line, "ChoosePlayMovie %s", movieToChoose) && gData.Cons) gData.Cons->InterpCommand(line);
    movieToChoose[0] = 0;
  }
  // Starts the short freeze that PlayerInteractionsFreezed keeps after an activation.
  timeSinceActivation = 0.0f;
  for (long i = 0; i < kNbLines; ++i) {
    Push(afterActivation[i]);
    afterActivation[i][0] = 0;
  }
  if (rtcToLaunch[0]) {
    const LevelData_G* level = CurrentLevel();
    // An empty father name is passed as null, meaning that none was given.
    LevelFlowServices_G::Get().PlayLevelRtc(rtcToLaunch, level ? level->levelName : "", rtcFather[0] ? rtcFather : nullptr);
    rtcToLaunch[0] = rtcFather[0] = 0;
  }
  if (fadeAfterActivation) {
    if (HudLink_G* hud = Hud()) hud->StartFadeFromBlack(0.3f, Agent_KHdl(), 0, 0, false, false, false);
    fadeAfterActivation = 0;
  }
}

void LevelAgent_G::AfterMenu() {
  for (long i = 0; i < kNbLines; ++i) {
    Push(afterMenu[i]);
    afterMenu[i][0] = 0;
  }
}

// The name is ignored: the first cut-scene to end after the request uses it up.
void LevelAgent_G::RtcShut(const Name_K&) {
  if (!fadeAfterRtc) return;
  fadeAfterRtc = 0;
  HudLink_G* hud = Hud();
  if (!hud) return;
  const unsigned long state = hud->GetFadeState();
  // A screen that is clear or already fading in from black is left alone, as a new fade would
  // darken it again.
  if (state != HudLink_G::FADE_NONE && state != HudLink_G::FADE_FROM_BLACK)
    hud->StartFadeFromBlack(0.4f, Agent_KHdl(), 0, 0, false, false, false);
}

void LevelAgent_G::RegisterPlayer(Agent_K* player) {
  LevelFlowServices_G& services = LevelFlowServices_G::Get();
  // While a mission controls the fades the request stays set, and a later registration can still
  // carry it out.
  if (fadeWhenPlayerRegisters && !missionControlsFades) {
    fadeWhenPlayerRegisters = 0;
    if (HudLink_G* hud = Hud()) hud->StartFadeFromBlack(0.3f, Agent_KHdl(), 0, 0, false, false, false);
  }
  if (!needToPlacePlayer) return;
  // Cleared before the checks below, so there is one attempt only: without a node, or with a
  // mission running, the player stays where the level put them.
  needToPlacePlayer = 0;
  Node_K* node = player ? player->GetNode().GetPtr() : nullptr;
  ScriptManager_G* sm = Sm();
  if (!node || !sm || services.IsMissionRunning()) return;
  const CTFGameMgr_G& saved = sm->GetCTFGameMgr();
  const float* p = saved.GetSavedPlayerPos();
  const float* q = saved.GetSavedPlayerRot();
  const Quat rot(q[0], q[1], q[2], q[3]);
  Vec3f pos = Vec3f(p[0], p[1], p[2]) + VEC3F_UP * kPlaceRaise;
  const Game_K* game = player->GetGame().GetPtr();
  if (World_K* world = game ? game->GetWorldPtr() : nullptr) {
    ColLineResult_K hit;
    // Only the height is corrected. With a saved height of 2.0 the ray runs from 2.1 to -1.9: a
    // floor at 1.95 puts the player at 1.95, and with no hit they stay at 2.1.
    if (world->GetCollisionLines(Segment_K(pos, VEC3F_DOWN, kPlaceDrop), hit, kPlaceMask, 0)) pos.y = hit.point.y;
  }
  node->SetFromWorldTransRot(pos, rot);
  node->Changed();
  node->Update();
}

// The level is stored in either case, but only a call with a start point sets nextLevelGiven.
// Nothing is launched here; BhvChangeLevel reads these fields when its message comes.
void LevelAgent_G::SetNextLevel(long level, const char* startPoint) {
  nextLevel = static_cast<int32_t>(level);
  if (startPoint) {
    CopyField(nextStartPoint, sizeof nextStartPoint, startPoint, "start point");
    nextLevelGiven = 1;
  } else {
    nextStartPoint[0] = 0;
  }
}

void LevelAgent_G::SetNextCharacter(const char* name) {
  CopyField(nextCharacter, sizeof nextCharacter, name, "character");
}

void LevelAgent_G::SetLaunchRTC(const char* rtc, const char* father) {
  CopyField(rtcToLaunch, sizeof rtcToLaunch, rtc, "cut-scene");
  // A null father empties the field, so that the father of an earlier request is not reused for
  // this cut-scene.
  if (father)
    CopyField(rtcFather, sizeof rtcFather, father, "father dummy");
  else
    rtcFather[0] = 0;
}

void LevelAgent_G::SetMovieToChoose(const char* movie) {
  CopyField(movieToChoose, sizeof movieToChoose, movie, "movie");
}

const char* LevelAgent_G::WorldOfLevel(long level) {
  ScriptManager_G* sm = Sm();
  // Negative numbers are turned away before the lookup. The null returned after the report tells
  // callers to launch nothing.
  const LevelData_G* data = sm && level >= 0 ? sm->GetLevelData(level) : nullptr;
  if (!data) {
    ConsoleSink_K::PrintErrorString(0, "LevelAgent_G: no level %ld in the level list", level);
    return nullptr;
  }
  return data->worldName;
}

void LevelAgent_G::LaunchCurrent(long level) {
  const char* world = WorldOfLevel(level);
  if (!world) return;
  // The long delay holds the screen until the next level starts a fade. It is set only after the
  // world was found, as otherwise the screen would be held with no level coming.
  if (HudLink_G* hud = Hud()) hud->SetFadePreDelay(HudLink_G::kHeldPreDelay);
  char line[kLineSize];
  if (FormatLine(line, "PlayLevel %s", world)) Push(line);
}

void LevelAgent_G::BackToMenu() {
  // The enemies are flushed while their level is still the current one, before the menu level is
  // requested.
  LevelFlowServices_G::Get().FlushEnemies();
  if (ScriptManager_G* sm = Sm()) sm->PlayLevel("MENU02", 0, nullptr, nullptr, nullptr);
  Push("UnPauseFade");
}

// One reason is enough to freeze the player, and a missing game or player counts as one. The plain
// checks come first and the walk over the running cut-scenes last.
bool LevelAgent_G::PlayerInteractionsFreezed() const {
  const LevelFlowServices_G& services = LevelFlowServices_G::Get();
  const GameManager_K* gm = gData.GameMgr;
  if (!gm || gm->GetGameCount() == 0) return true;
  if (timeSinceActivation < kFreezeAfterActivation) return true;
  if (services.IsMissionBlocking()) return true;
  const ScriptManager_G* sm = Sm();
  if (sm && sm->paused) return true;
  Agent_K* player = MainPlayer(0);
  if (!player) return true;
  if (gData.MovieMgr && gData.MovieMgr->IsPlaying()) return true;
  if (services.IsPlayerInputIgnored(player)) return true;
  if (const HudLink_G* hud = Hud()) {
    // Fades and the sepia filter do not freeze the player while a mission controls the fades; the
    // cinema strips below do so regardless.
    if ((hud->GetFadeState() != HudLink_G::FADE_NONE || hud->GetSepiaLevel() > 0.0f) && !missionControlsFades)
      return true;
    if (hud->GetStripState() != HudLink_G::STRIP_NONE) return true;
  }
  if (gData.ClassMgr && gData.ClassMgr->IsBigFileOpened()) return true;
  return PlaysForeignRtc();
}

// Names are compared by id and a known one has its value replaced. A value that is too long is
// reported and stored empty, so its marker then expands to nothing.
void LevelAgent_G::AddTextVariable(const Name_K& name, const char* value) {
  TextVariable* entry = nullptr;
  for (long i = 0; i < variables_.GetSize() && !entry; ++i)
    if (variables_[i].nameId == name.id) entry = &variables_[i];
  if (!entry) {
    TextVariable fresh;
    fresh.nameId = name.id;
    const long at = variables_.Add(fresh);
    if (at < 0) return;
    entry = &variables_[at];
  }
  CopyField(entry->value, sizeof entry->value, value, "text variable value");
}

void LevelAgent_G::RemoveTextVariable(const Name_K& name) {
  for (long i = 0; i < variables_.GetSize(); ++i)
    if (variables_[i].nameId == name.id) {
      variables_.Remove(i);
      return;
    }
}

// The pointer leads into the variable array, so it must be used before variables are added,
// changed or removed.
const char* LevelAgent_G::GetTextVariable(const Name_K& name) const {
  for (long i = 0; i < variables_.GetSize(); ++i)
    if (variables_[i].nameId == name.id) return variables_[i].value;
  return nullptr;
}

// Copies the text to out and expands each {name} there. The search restarts at the first brace
// after every replacement, so markers inside a value are expanded as well.
bool LevelAgent_G::UpdateVariableInBuffer(const char* text, char* out, long outSize) const {
  if (!out || outSize <= 0) return false;
  const std::size_t size = static_cast<std::size_t>(outSize);
  const char* src = text ? text : "";
  std::size_t len = std::strlen(src);
  if (len >= size) {
    ConsoleSink_K::PrintErrorString(0, "LevelAgent_G: a text of %zu characters was cut to %zu", len, size - 1);
    len = size - 1;
  }
  std::memcpy(out, src, len);
  out[len] = 0;
  bool replaced = false;
  for (long expanded = 0;; ++expanded) {
    char* open = std::strchr(out, '{');
    if (!open) break;
    char* close = std::strchr(open + 1, '}');
    if (!close || close - open > kMaxMarkerSpan) return false;
    // A variable whose value contains its own marker would expand without end; this limit stops
    // it.
    if (expanded == kMaxExpansions) {
      ConsoleSink_K::PrintErrorString(0, "LevelAgent_G: more than %ld markers in one text, the rest left as they are",
                                      kMaxExpansions);
      break;
    }
    // The span check above bounds the name at kMaxMarkerSpan - 1 characters, so it fits here with
    // its terminator.
    char name[kMaxMarkerSpan + 1];
    const std::size_t nameLen = static_cast<std::size_t>(close - open - 1);
    std::memcpy(name, open + 1, nameLen);
    name[nameLen] = 0;
    const char* value = GetTextVariable(Name_K(name));
    // An unknown name ends the whole expansion: the marker stays in the text, and the next search
    // would find the same one again forever. Markers behind it stay as well.
    if (!value) break;
    const std::size_t valueLen = std::strlen(value);
    const std::size_t tailLen = std::strlen(close + 1);
    const std::size_t head = static_cast<std::size_t>(open - out);
    // The equal case is refused because of the terminator: "Go {X} now" with the value "left" has
    // 3 + 4 + 4 = 11 characters and needs a size of at least 12.
    if (head + valueLen + tailLen >= size) {
      ConsoleSink_K::PrintErrorString(0, "LevelAgent_G: the text with {%s} expanded does not fit in %zu characters",
                                      name, size - 1);
      break;
    }
    // The tail moves first, terminator included, since a value longer than its marker would
    // overwrite it. Old and new place can overlap, hence memmove.
    std::memmove(open + valueLen, close + 1, tailLen + 1);
    std::memcpy(open, value, valueLen);
    replaced = true;
  }
  return replaced;
}

// The step table shared by the three behaviours, which differ only in message and action. The wait
// step answers 1 once the message is there and 0 until then; the next step runs the action. Codes
// not listed are passed back as unhandled.
template <class Action>
long LevelAgent_G::MessageBehavior(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec, int msg,
                                   Action&& action) {
  return BehaviorFrame(self, code, rec, {}, nullptr, 0, [&](long c) -> long {
    switch (c) {
      case BS_CAN_START:
      case BS_IS_FINISHED: return 2;
      case BS_STEP_WAIT: return Message(msg) ? 1 : 0;
      case BS_STEP_DO: action(); return 1;
      default: return kBehaviorUnhandled;
    }
  });
}

// The level number arrives as a float, so 0.5 is added before the cut to an integer: 2.9999 gives
// 3, not 2.
long LevelAgent_G::BhvToLevel(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&LevelAgent_G::BhvToLevel), code, rec, LogicAgent_G::MSG_TO_LEVEL,
                         [this] { LaunchCurrent(static_cast<long>(GetMsgParam() + 0.5f)); });
}

// Unlike BhvToLevel this takes its target from the fields that SetNextLevel and SetNextCharacter
// filled, so they must be set before the message is sent.
long LevelAgent_G::BhvChangeLevel(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&LevelAgent_G::BhvChangeLevel), code, rec, LogicAgent_G::MSG_CHANGE_LEVEL, [this] {
    // The pause is lifted first, so that the new level does not start paused.
    ProgramUnPause();
    const char* world = WorldOfLevel(nextLevel);
    char line[kLineSize];
    if (world && FormatLine(line, "PlayLevel %s %s NONE %s", world, nextCharacter, nextStartPoint) && gData.Cons)
      gData.Cons->InterpCommand(line);
    // Cleared even when the world was unknown or the line refused, so a later change does not
    // inherit this start point. The character is kept.
    nextStartPoint[0] = 0;
  });
}

long LevelAgent_G::BhvToMenu(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&LevelAgent_G::BhvToMenu), code, rec, LogicAgent_G::MSG_TO_MENU,
                         [this] { BackToMenu(); });
}
