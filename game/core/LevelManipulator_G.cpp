/*
 * Updates in two parts: first the work that must go on during a pause (the end of a movie, the
 * fade watchdog), then, unless the script manager is paused, the matrix check and the difficulty
 * events. Events sit in a fixed table where used_ marks the taken slots and liveEvents_ counts
 * them, so the two must change together. Init has to size used_ before an event can be added.
 */
#include "game/core/LevelManipulator_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/World_K.h"
#include "game/core/FastSmooth_G.h"
#include "game/core/GameFlowServices_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/ScriptManager_G.h"

namespace {

// The shop's cheat that speeds the game up.
constexpr CHEAT_ID kSpeedCheat = CHEAT_FASTRTC;
// The world flag bit set while a movie pauses the program.
constexpr uint32_t kWorldMovieBit = 0x1;

ScriptManager_G* Sm() { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); }

bool MoviePlays() { return GameFlowServices_G::Get().IsMoviePlaying(); }

Game_K* CurrentGame() {
  GameManager_K* gm = gData.GameMgr;
  return gm && gm->GetGameCount() > 0 ? gm->GetGame(0) : nullptr;
}

}  // namespace

BaseObject_K* LevelManipulator_G::NewObject() { return NewObjectOf<LevelManipulator_G>(); }

LevelManipulator_G::~LevelManipulator_G() { Remove(); }

void LevelManipulator_G::Init() {
  Manipulator_K::Init();
  movieSeen_ = 0;
  for (float& v : difficulty_) v = 0.0f;
  unpauseAfterMovie_ = 0;
  used_.SetSize(kNbEvents);
  used_.ClearAllBits();
  liveEvents_ = 0;
  handleCheckTimer_ = 0.0f;
  fadeTimer_ = 0.0f;
  SetGroup(ag_first_group);
}

// Only the smoothed values return to zero. Live events stay in their slots and feed the sums until
// they expire or Remove drops them.
void LevelManipulator_G::Reset() {
  unpauseAfterMovie_ = 0;
  for (float& v : difficulty_) v = 0.0f;
}

// Takes the first free slot; with 64 events live, or before Init has sized used_, the new event is
// dropped silently.
void LevelManipulator_G::AddNewDifficultyEvent(DIFFICULT_EVENT_TYPE type, float value, float duration) {
  if (liveEvents_ >= kNbEvents || used_.GetSize() < kNbEvents) return;
  // The type selects the sum it adds to: one outside the four would add to none.
  if (type < 0 || type >= DIFFICULT_NB) return;
  for (long slot = 0; slot < kNbEvents; ++slot) {
    if (used_.GetBit(slot)) continue;
    events_[slot] = DifficultyEvent{0.0f, type, value, duration};
    used_.SetBit(slot);
    ++liveEvents_;
    return;
  }
}

void LevelManipulator_G::Remove() {
  // Bounded by the array's own size, so the destructor can call this even if Init never ran.
  for (long slot = 0; slot < used_.GetSize(); ++slot) used_.ClearBit(slot);
  liveEvents_ = 0;
}

void LevelManipulator_G::Update(float dt) {
  UpdateNotPaused(dt);
  ScriptManager_G* sm = Sm();
  if (sm && sm->paused) return;
  CheckMatrix(dt);

  float sums[DIFFICULT_NB] = {};
  // A copy of the count, because liveEvents_ drops inside the loop. With events in slots 0 and 5
  // only, the walk stops after slot 5.
  long toVisit = liveEvents_;
  for (long slot = 0; slot < used_.GetSize() && toVisit > 0; ++slot) {
    if (!used_.GetBit(slot)) continue;
    --toVisit;
    DifficultyEvent& event = events_[slot];
    // An event counts with its full value until its age passes its duration. With a duration of
    // 0.5 and steps of 0.2 it adds on two updates and is freed on the third, at 0.6, without
    // adding.
    if (event.Update(dt)) {
      sums[event.type] += event.value;
    } else {
      used_.ClearBit(slot);
      --liveEvents_;
    }
  }
  for (long t = 0; t < DIFFICULT_NB; ++t) difficulty_[t] = FastSmooth(difficulty_[t], sums[t], kSmoothRate, dt);
}

void LevelManipulator_G::UpdateNotPaused(float dt) {
  const bool plays = MoviePlays();
  ScriptManager_G* sm = Sm();
  if (plays) movieSeen_ = 1;
  // movieSeen_ remembers the movie after it stops, so this block runs once, on the first update
  // that finds no movie playing.
  if (!plays && movieSeen_) {
    if (LevelFlowServices_G::Get().IsCheatOn(kSpeedCheat) && gData.Cons) gData.Cons->PushCommand("stf 1.5", false);
    if (Game_K* game = CurrentGame()) {
      LogicAgent_G* logic = sm ? sm->GetLogicAgent(Game_KHdl(game->GetHandle())) : nullptr;
      if (MenuLink_G* menu = logic ? logic->GetMenuManager() : nullptr) menu->MovieEnded();
      if (World_K* world = game->GetWorldPtr()) world->SetFlags(world->GetFlags() & ~kWorldMovieBit);
    }
    movieSeen_ = 0;
  }
  // Kept apart from movieSeen_ so that the program is unpaused only if a pause was asked for with
  // the movie.
  if (unpauseAfterMovie_ && !plays) {
    ProgramUnPause();
    auto* music = sm ? dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr())) : nullptr;
    auto* level = sm ? dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData())) : nullptr;
    if (music && level) music->SetMusicZone(level->GetMusicId(0));
    unpauseAfterMovie_ = 0;
  }
  HudLink_G* hud = sm ? sm->GetHud() : nullptr;
  if (hud && hud->GetFadeState() != 0 && !plays && GameFlowServices_G::Get().GetPermanentError() == 0) {
    fadeTimer_ += dt;
    // The timer is not cleared here, so DisableFade is called on each update until the fade state
    // is 0, a movie plays or a permanent error shows.
    if (fadeTimer_ > kFadeWatchdog) hud->DisableFade(true);
  } else {
    fadeTimer_ = 0.0f;
  }
}

void LevelManipulator_G::CheckMatrix(float dt) {
  handleCheckTimer_ += dt;
  // The timer restarts only when the command is pushed. Once past the period, the test therefore
  // repeats each update until the console queue is empty and matrices are low.
  if (!(handleCheckTimer_ > kHandleCheckPeriod) || !gData.Cons || gData.Cons->NbPushedCommand() != 0) return;
  const Mat4x4Buffer_K* pool = gData.MatrixBuffer;
  if (!pool) return;
  CacheState_K state{};
  pool->GetState(state);
  // With 8000 matrices, 6400 used leaves 1600 and nothing happens; 6600 used leaves 1400 and the
  // check is pushed.
  if (state.total - state.used >= kLowFreeMatrices) return;
  gData.Cons->PushCommand("CheckHandles", false);
  handleCheckTimer_ = 0.0f;
}
