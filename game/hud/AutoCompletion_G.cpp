/*
 * Plays the story as a small state machine: when Update's timer runs out it takes one step, picked
 * by mission, inLevel and started. ChoseNewMission sets these three, arrival sets inLevel,
 * StartFromVolume sets started, and a win or a missing volume clears mission so that the next step
 * chooses again. Levels, missions and the player are reached through S(), which falls back to the
 * shared GameServices_G. The console command arms the tester held by the in-game display, and Draw
 * shows its state without changing it.
 */
#include "game/hud/AutoCompletion_G.h"

#include <cstdio>
#include <strings.h>

#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Random_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Fonts_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "game/characters/Player_G.h"
#include "game/core/CommandWords_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/MissionEnum_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/hud/GlobalInGameDatas_G.h"
#include "game/missions/MissionInfo_G.h"
#include "game/missions/MissionManager_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;

constexpr uint32_t kSkipMovies = 0x400;

// What the game's managers answer today; what they cannot answer yet reads
// as "nothing there".
class GameServices_G : public AutoCompletion_G::Services {
 public:
  long NbLevels() override { return Sm() ? Sm()->GetNbLevels() : 0; }
  LevelData_G* Level(long i) override { return Sm() ? Sm()->GetLevelData(i) : nullptr; }
  long CurrentLevelIndex() override {
    ScriptManager_G* sm = Sm();
    const BaseObject_K* cur = sm && gData.ClassMgr ? gData.ClassMgr->GetPtr(sm->GetCurrentLevelData()) : nullptr;
    // cur is null when the script manager or the class manager is missing, so testing it first
    // also keeps sm from being used as null.
    for (long i = 0; cur && i < sm->GetNbLevels(); ++i)
      if (sm->GetLevelData(i) == cur) return i;
    return -1;
  }
  bool HasGame() override { return gData.GameMgr && gData.GameMgr->GetGameCount() > 0; }
  bool MoviePlays() override { return gData.MovieMgr && gData.MovieMgr->IsPlaying(); }
  bool PlayerInteractionsFreezed() override {
    const LevelAgent_G* level = Level();
    return level && level->PlayerInteractionsFreezed();
  }
  unsigned long LargestFree() override { return MemManager.GetLargestFree(); }
  unsigned long FreeMem() override { return MemManager.GetFreeMem(); }
  long MatricesInUse() override {
    if (!gData.MatrixBuffer) return 0;
    CacheState_K s{};
    gData.MatrixBuffer->GetState(s);
    return static_cast<long>(s.used);
  }
  bool WaitForMission() override { return false; }
  MissionDef_G* MissionForAutoCompletion() override { return nullptr; }
  MissionDef_G* HighestPriorityMission() override { return nullptr; }
  bool IsRunning(MissionDef_G* m) override {
    const MissionManager_G* mm = Missions();
    return mm && mm->GetIdMission(m) >= 0;
  }
  void WinMission(MissionDef_G* m) override {
    if (MissionManager_G* mm = Missions(); mm && m) mm->WinMission(m);
  }
  Node_K* MissionVolume(MissionDef_G* m) override {
    MissionVolumeAgent_G* v = m ? MissionVolumeAgent_G::GetVolumeType(m->kind, m->number) : nullptr;
    return v ? v->GetNode().GetPtr() : nullptr;
  }
  void StartMission(MissionDef_G* m) override {
    if (MissionVolumeAgent_G* v = m ? MissionVolumeAgent_G::GetVolumeType(m->kind, m->number) : nullptr)
      v->StartMission(false, FirstPlayer());
  }
  Node_K* ChangeLevelVolume(long) override { return nullptr; }
  void PlacePlayer(Node_K* node) override {
    Game_K* game = FirstGame();
    Player_G* player = FirstPlayer();
    // FirstPlayer gives null when there is no game, so past this test game can be used below
    // without a check of its own.
    if (!player || !player->MoveCache || !node) return;
    player->MoveCache->SetMyPosAndRot(node->GetWorldTranslation(), node->GetRotInWorld(), true, true, true);
    if (CameraAgent_K* camera = game->GetCamera(0).GetPtr()) camera->Reset();
  }
  void PushLine(const char* line) override {
    if (gData.Cons) gData.Cons->PushCommand(line, false);
  }
  void StartFadeToBlack(float seconds, int message) override {
    if (gData.Cons) gData.Cons->MessageBold("AutoCompletion: no mission is left to win");
    ScriptManager_G* sm = Sm();
    HudLink_G* hud = sm ? sm->GetHud() : nullptr;
    if (!hud) return;
    const ABC_Agent* level = sm->GetLevelAgent().GetPtr();
    hud->StartFadeToBlack(seconds, level ? Agent_KHdl(level->GetHandle()) : Agent_KHdl(), message, kNoParameter, false,
                          false, false);
  }
  long Alea(long low, long high) override { return ::Alea(low, high); }

 private:
  // The fade's message carries no parameter.
  static constexpr unsigned long kNoParameter = 0;
  static Game_K* FirstGame() {
    return gData.GameMgr && gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
  }
  static Player_G* FirstPlayer() {
    Game_K* game = FirstGame();
    return game ? dynamic_cast<Player_G*>(game->GetPlayer(0).GetPtr()) : nullptr;
  }
  static LevelAgent_G* Level() {
    ScriptManager_G* sm = Sm();
    return sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  }
  static MissionManager_G* Missions() {
    ScriptManager_G* sm = Sm();
    return sm && gData.ClassMgr ? dynamic_cast<MissionManager_G*>(gData.ClassMgr->GetPtr(sm->GetMissionManager()))
                                : nullptr;
  }
};

// "<level> <kind>_<n>" of a mission.
void MissionText(const LevelData_G* level, const MissionDef_G& m, const char* format, char* out, unsigned long size) {
  const char* kind = m.kind >= 0 && m.kind < MISSION_TYPE_COUNT ? MissionNames[m.kind] : "?";
  // The format must take two strings and an int, in that order. The number is shown one higher
  // than it is stored, so 0 prints as 1, and a text longer than the buffer is cut.
  std::snprintf(out, size, format, level ? level->levelName : "", kind, static_cast<int>(m.number + 1));
}

}  // namespace

AutoCompletion_G::Services& AutoCompletion_G::GameServices() {
  static GameServices_G services;
  return services;
}

// Clearing mission is enough to restart the sequence: inLevel and started are left as they are
// because ChoseNewMission writes both whenever it sets a mission. The services given by
// SetServices are kept.
void AutoCompletion_G::Init() {
  active = 0;
  actionTimer = kActionDelay;
  mission = nullptr;
  onlyLevel = -1;
  runOver_ = false;
}

void AutoCompletion_G::Activate() {
  active = 1;
  S().PushLine("DisplayFPS on");
}

bool AutoCompletion_G::Completable(const MissionDef_G& m) {
  return m.kind >= 0 && m.kind < MISSION_TYPE_COUNT && MissionInfo_G::Of(m.kind).autoCompletion &&
         m.IsMissionOnCurrentPlateform();
}

// Called first in Update, before the tester's own conditions. It keeps extremes, so a figure is
// written only when it beats the stored one: with a lowest free memory of 900, a reading of 850
// replaces it and 950 does not.
void AutoCompletion_G::RecordMemory() {
  Services& s = S();
  if (!s.HasGame() || s.MoviePlays()) return;
  LevelData_G* lv = s.Level(s.CurrentLevelIndex());
  if (!lv) return;
  lv->tested = 1;
  const long matrices = s.MatricesInUse();
  if (matrices > lv->highestMatrixUse) lv->highestMatrixUse = static_cast<int32_t>(matrices);
  const unsigned long largest = s.LargestFree(), free = s.FreeMem();
  if (largest < lv->lowestLargestBlock) lv->lowestLargestBlock = static_cast<uint32_t>(largest);
  if (free < lv->lowestFreeMemory) lv->lowestFreeMemory = static_cast<uint32_t>(free);
}

void AutoCompletion_G::Update(float dt) {
  RecordMemory();
  Services& s = S();
  const long current = s.CurrentLevelIndex();
  // Index 0 stops the tester just as -1 does. The timer stands still on this return, so a freeze
  // of the player postpones the next step instead of using up its delay.
  if (!active || current <= 0 || s.PlayerInteractionsFreezed()) return;
  actionTimer -= dt;
  if (actionTimer > 0.0f) return;
  // The timer restarts from the full delay and drops the overshoot: 0.1 left and a dt of 0.3 give
  // 2.0, not 1.8.
  actionTimer = kActionDelay;
  if (!mission) {
    ChoseNewMission();
    return;
  }
  // Travel may take several steps. Each tries a volume leading straight to the level, then one
  // leading to level 3, and last the console line; inLevel is set only by a later step that finds
  // the current index equal to the target.
  if (!inLevel) {
    if (current == level) {
      inLevel = 1;
    } else if (Node_K* to = s.ChangeLevelVolume(level)) {
      TeleportPlayer(to);
    } else if (Node_K* hub = s.ChangeLevelVolume(3)) {
      TeleportPlayer(hub);
    } else if (const LevelData_G* lv = s.Level(level)) {
      char line[64];
      std::snprintf(line, sizeof line, "PlayLevel %s", lv->worldName);
      s.PushLine(line);
    }
    return;
  }
  if (!started) {
    StartFromVolume();
    return;
  }
  // A mission named by the services replaces the chosen one before the running test, so that the
  // test and the win below concern the same mission.
  if (MissionDef_G* named = s.MissionForAutoCompletion(); named && named != mission) mission = named;
  if (!s.IsRunning(mission)) {
    // A mission that is not running is started again only while it has a volume and is open and
    // unwon; otherwise it is dropped and the next step chooses another.
    if (s.MissionVolume(mission) && mission->IsOpened(true) && !mission->IsWon(true))
      StartFromVolume();
    else
      mission = nullptr;
    return;
  }
  WinMission(mission);
  mission = nullptr;
}

void AutoCompletion_G::StartFromVolume() {
  Services& s = S();
  Node_K* volume = s.MissionVolume(mission);
  if (!volume) {
    mission = nullptr;
    return;
  }
  TeleportPlayer(volume);
  s.StartMission(mission);
  // From the next step on Update goes to the running test, so a full delay lies between the start
  // of the mission and its win.
  started = 1;
}

// Tries three sources in order: the mission the services wait for, the one of highest priority,
// then a random open one. When none fits, mission stays null and Update calls this again at its
// next step.
void AutoCompletion_G::ChoseNewMission() {
  Services& s = S();
  outcome = kOutcomeWin;
  mission = nullptr;
  if (s.WaitForMission()) {
    mission = s.MissionForAutoCompletion();
    if (!mission) return;
    // Both flags are set because the mission is taken as already started in the current level: the
    // next step skips the travel and the start.
    inLevel = started = 1;
    level = static_cast<int32_t>(s.CurrentLevelIndex());
    return;
  }
  if (MissionDef_G* top = s.HighestPriorityMission()) {
    if (top->kind >= 0 && top->kind < MISSION_TYPE_COUNT && MissionInfo_G::Of(top->kind).priority >= 1 &&
        MissionInfo_G::Of(top->kind).autoCompletion) {
      mission = top;
      inLevel = started = 1;
      level = static_cast<int32_t>(s.CurrentLevelIndex());
      return;
    }
  }
  // The array is not initialised, so only its first count entries may be read. Both loops stop at
  // kMaxCandidates, and missions that would come after the 255th candidate take no part in this
  // draw.
  struct Candidate {
    MissionDef_G* mission;
    long level;
  } candidates[kMaxCandidates];
  long count = 0;
  for (long i = 0; i < s.NbLevels() && count < kMaxCandidates; ++i) {
    if (onlyLevel >= 0 && i != onlyLevel) continue;
    LevelData_G* lv = s.Level(i);
    LevelAdvancement_G* adv = lv ? lv->GetAdvancement() : nullptr;
    if (!adv || !adv->levelOpened) continue;
    for (long k = 0; k < adv->GetNbMissions() && count < kMaxCandidates; ++k) {
      MissionDef_G& m = adv->Mission(k);
      if (Completable(m) && m.IsOpened(true) && !m.IsWon(true)) candidates[count++] = {&m, i};
    }
  }
  if (count > 0) {
    // The upper bound is the last filled slot: 3 candidates ask for a number from 0 to 2.
    const Candidate& c = candidates[s.Alea(0, count - 1)];
    mission = c.mission;
    level = static_cast<int32_t>(c.level);
    inLevel = started = 0;
    runOver_ = false;
    return;
  }
  // The run is over: faded to once, not again every two seconds.
  if (!runOver_) s.StartFadeToBlack(0.0f, kRunOverMessage);
  runOver_ = true;
}

void AutoCompletion_G::TeleportPlayer(Node_K* node) {
  if (node) S().PlacePlayer(node);
}

void AutoCompletion_G::WinMission(MissionDef_G* m) {
  if (!m) return;
  Services& s = S();
  s.WinMission(m);
  if (gData.Cons) {
    char text[96];
    MissionText(s.Level(level), *m, "AutoCompletion: mission %s %s_%d won", text, sizeof text);
    gData.Cons->MessageBold("%s", text);
  }
}

void AutoCompletion_G::Draw(const Viewport_K*, BaseInGameDatas_G*) {
  SystemDatas_K* sys = gData.SystemDatas;
  const long id = sys ? sys->GetFontId(Name_K("BIG_FONT")) : -1;
  // id is -1 without SystemDatas, and the test on id comes first, so sys is not used while it is
  // null.
  Fonts_K* font = id >= 0 && id < sys->GetFonts().GetSize() ? sys->GetFonts()[id].GetPtr() : nullptr;
  if (!font) return;
  Services& s = S();
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), yellow(1, 1, 0, 1);
  char text[128];
  if (mission) {
    const char* kind = mission->kind >= 0 && mission->kind < MISSION_TYPE_COUNT ? MissionNames[mission->kind] : "?";
    const LevelData_G* lv = s.Level(level);
    std::snprintf(text, sizeof text, "Mission %s %s_%d : choice %d", lv ? lv->levelName : "", kind,
                  static_cast<int>(mission->number + 1), static_cast<int>(outcome));
    font->DrawString(text, 16, 16, red, red, 0.5f, 1.0f);
  }
  if (!active) return;
  std::snprintf(text, sizeof text, "TimeAction : %0.2f", static_cast<double>(actionTimer));
  font->DrawString(text, 16, 400, green, green, 0.5f, 1.0f);
  long openY = 30, wonX = 200, wonY = 30;
  for (long i = 0; i < s.NbLevels(); ++i) {
    LevelData_G* lv = s.Level(i);
    LevelAdvancement_G* adv = lv ? lv->GetAdvancement() : nullptr;
    if (!adv || !adv->levelOpened) continue;
    for (long k = 0; k < adv->GetNbMissions(); ++k) {
      const MissionDef_G& m = adv->Mission(k);
      if (!Completable(m) || !m.IsOpened(true)) continue;
      MissionText(lv, m, "%s %s_%d", text, sizeof text);
      if (!m.IsWon(true)) {
        font->DrawString(text, 16, openY, green, green, 0.3f, 1.0f);
        openY += 7;
      } else {
        font->DrawString(text, wonX, wonY, yellow, yellow, 0.3f, 1.0f);
        wonY += 7;
        // A column of won missions holds 53 lines: after them wonY is 30 + 53 * 7 = 401, so the
        // next one begins 110 further right, at x 310 after the first.
        if (wonY > 400) wonY = 30, wonX += 110;
      }
    }
  }
}

bool AutoCompletion_G::SetAutoCompletion() {
  using namespace CommandWords_G;
  if (gData.Cons) gData.Cons->PushCommand("sf 4", false);
  ScriptManager_G* sm = Sm();
  auto* datas = sm && gData.ClassMgr ? dynamic_cast<GlobalInGameDatas_G*>(gData.ClassMgr->GetPtr(sm->GetInGameDatas()))
                                     : nullptr;
  if (sm && Argc() >= 2) {
    sm->ResetAdvancement();
    // The lookup by name gives the level itself, but the unlock and onlyLevel need its index,
    // which the loop finds by comparing pointers. A name that finds no level unlocks nothing,
    // though the advancement has been reset by then.
    if (const LevelData_G* named = sm->GetLevelData(Word(1)))
      for (long i = 0; i < sm->GetNbLevels(); ++i)
        if (sm->GetLevelData(i) == named) {
          sm->GetUnlockEvents().ForceLevelUnLock(i);
          if (Argc() >= 3 && !strcasecmp(Word(2), "ONLY") && datas) datas->GetAutoCompletion().onlyLevel = i;
        }
  }
  gData.ProgramFlags |= kSkipMovies;
  if (!datas) return gData.Cons ? gData.Cons->RefuseLine("no shared in-game display to run the tester") : false;
  datas->GetAutoCompletion().Activate();
  return true;
}

void AutoCompletion_G::ProvideCommand() { ProvideGameCommand_G("SetAutoCompletion", SetAutoCompletion); }
