// The script manager's small game-wide services: the player's vitals, the
// rumble switch, the refused-name filter, the one-time texts of clone
// classes, the ghost chef's availability, and the development commands and
// cheat items with their switches.
#include <strings.h>

#include <cstdio>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/Manipulator_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/PopupMenu_K.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelHooks_G.h"
#include "game/core/DevCommands_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/GlobalScriptManager_G.h"

// Holds the switches that the console commands and the cheat menu share, and the manager's small
// services for vitals, sounds, vibrations and one-time texts. Commands and menu items flip the
// same bytes, so a change made through one shows in the other. Work outside the manager, such as
// playing a menu sound or a vibration, goes through the level hooks, which are tested before each
// call. InstallDevCommandHooks goes the other way and gives the development commands their entry
// into the manager.
uint8_t FLAG_TestDurLow = 0, FLAG_DebugDynamicInfo = 0, FLAG_PlayerInvincible = 0, FLAG_PlayerInvisible = 0,
        FLAG_FreezeTheCons = 0, FLAG_InfiniteVision = 0, FLAG_DebugEnnemies = 0, FLAG_DebugWaitAnim = 0,
        FLAG_DebugPlayerLight = 0, FLAG_DebugPlayerHead = 0, FLAG_DebugFIRE = 0, FLAG_DebugCreatureState = 0,
        FLAG_DebugCreatureUD = 0, FLAG_DebugCreatureUDLod = 0, FLAG_DebugCreatureGotoPos = 0,
        FLAG_DebugActionSphere = 0, FLAG_DebugSightGuard = 0, FLAG_DebugSmell = 0, FLAG_DebugWandering = 0,
        FLAG_DebugPlayerPos = 0, FLAG_DebugFollowPath = 0, FLAG_PlayerUnlimWeapons = 0, FLAG_DebugAllWeapons = 0,
        FLAG_DebugContextualMusic = 0, FLAG_LevelMusicA = 0, FLAG_LevelMusicB = 0, FLAG_LevelMusicC = 0,
        GBL_CheatNoRtc = 0;

// ---------------------------------------------------------------------------
// Vitals.

void PlayerSaveStruct_G::IncreaseHealth(long n) {
  health += n;
  if (health > healthMax) health = healthMax;
}

void PlayerSaveStruct_G::SetHealthMax(long n) { healthMax = n > kHealthMaxCap ? kHealthMaxCap : n; }

// True means that health has run out, stored as exactly 0 however large the loss: 10 less 30 gives
// -20, kept as 0. No life is taken here; that is DecreaseLife's work.
bool PlayerSaveStruct_G::DecreaseHealth(long n) {
  health -= n;
  if (health > 0) return false;
  health = 0;
  return true;
}

// Refills health to its maximum as well as taking the lives. The hook runs after both values have
// changed, so it sees the new number of lives.
bool PlayerSaveStruct_G::DecreaseLife(long n) {
  health = healthMax;
  lives -= n;
  if (GetLevelHooks_G().playerLifeDecreased) GetLevelHooks_G().playerLifeDecreased();
  return IsPlayerDead();
}

namespace {

using global_script_manager_g::Sm;

// Names a player may not take, ending with "END".
const char* const arrayMotsPasJoli[] = {"TIT", "SEX", "KKK", "GAY", "FCK", "FAG", "CUM", "END"};

// Returns the new value, which ToggleCreature uses to tell switching on from switching off. Any
// value other than 0 counts as on and becomes 0.
uint8_t Toggle(uint8_t& flag) { return flag = flag ? 0 : 1; }

// The three creature display switches exclude each other.
void ToggleCreature(uint8_t& flag) {
  // Switching one off leaves the other two alone; switching one on goes on to the loop, which
  // clears them.
  if (!Toggle(flag)) return;
  for (uint8_t* other : {&FLAG_DebugCreatureState, &FLAG_DebugCreatureUD, &FLAG_DebugCreatureUDLod})
    if (other != &flag) *other = 0;
}

// The switch is a template argument because the handlers take no parameters: each command gets a
// function of its own with its switch built in.
template <uint8_t* Flag>
bool ToggleCommand() {
  Toggle(*Flag);
  return true;
}

template <uint8_t* Flag>
bool ToggleCreatureCommand() {
  ToggleCreature(*Flag);
  return true;
}

bool CreatGlobalInGameDatas() {
  ScriptManager_G* sm = Sm();
  // A display that still resolves is kept, so repeating the command does not make a second one.
  if (sm && !ResolveHandle_K(sm->GetInGameDatas()) && gData.ClassMgr)
    sm->GetInGameDatas() = gData.ClassMgr->NewObject("GlobalInGameDatas_G");
  // Its shared data is read when the head-up display's own start comes.
  return true;
}

bool MovePlayerTo() {
  Console_K* c = gData.Cons;
  const LevelHooks_G& hooks = GetLevelHooks_G();
  if (!c || !gData.GameMgr || !hooks.teleportPlayer) return true;
  const float to[3] = {c->GetParamFloat(1), c->GetParamFloat(2), c->GetParamFloat(3)};
  // The first player of each running game is moved to the same point; a game without a player is
  // passed over.
  for (long i = 0; i < gData.GameMgr->GetGameCount(); ++i)
    if (const Game_K* g = gData.GameMgr->GetGame(i))
      if (ABC_Agent* player = g->GetPlayer(0).GetPtr()) hooks.teleportPlayer(player, to);
  return true;
}

bool DebugLevelMusic() {
  // All three are cleared first, so at most one is on afterwards, and a word other than A, B or C
  // leaves them all off.
  FLAG_LevelMusicA = FLAG_LevelMusicB = FLAG_LevelMusicC = 0;
  const char* w = gData.Cons ? gData.Cons->GetParamStr(1) : "";
  if (!strcmp(w, "A") || !strcmp(w, "a")) FLAG_LevelMusicA = 1;
  if (!strcmp(w, "B") || !strcmp(w, "b")) FLAG_LevelMusicB = 1;
  if (!strcmp(w, "C") || !strcmp(w, "c")) FLAG_LevelMusicC = 1;
  return true;
}

struct DebugCommand {
  const char* name;
  ConsoleHandler_K handler;
};
const DebugCommand kDebugCommands[] = {
    {"CreatGlobalInGameDatas", CreatGlobalInGameDatas},
    {"TestDurLow", ToggleCommand<&FLAG_TestDurLow>},
    {"DebugDynamicInfo", ToggleCommand<&FLAG_DebugDynamicInfo>},
    {"PlayerInvincible", ToggleCommand<&FLAG_PlayerInvincible>},
    {"GPlayerInvisible", ToggleCommand<&FLAG_PlayerInvisible>},
    {"PlayerUnlimWeapons", ToggleCommand<&FLAG_PlayerUnlimWeapons>},
    {"FreezeTheCons", ToggleCommand<&FLAG_FreezeTheCons>},
    {"InfiniteVision", ToggleCommand<&FLAG_InfiniteVision>},
    {"DebugTheEnnemies", ToggleCommand<&FLAG_DebugEnnemies>},
    {"DebugWaitAnim", ToggleCommand<&FLAG_DebugWaitAnim>},
    {"DeBugCreatureState", ToggleCreatureCommand<&FLAG_DebugCreatureState>},
    {"DeBugActionSphere", ToggleCommand<&FLAG_DebugActionSphere>},
    {"DebugContextualMusic", ToggleCommand<&FLAG_DebugContextualMusic>},
    {"MovePlayerTo", MovePlayerTo},
    {"DebugLevelMusic", DebugLevelMusic},
    {"DeBugCreatureUD", ToggleCreatureCommand<&FLAG_DebugCreatureUD>},
    {"DeBugCreatureUDLod", ToggleCreatureCommand<&FLAG_DebugCreatureUDLod>},
    {"DeBugCreatureGotoPos", ToggleCommand<&FLAG_DebugCreatureGotoPos>},
    {"DebugPlayerPos", ToggleCommand<&FLAG_DebugPlayerPos>},
    {"DebugFollowPath", ToggleCommand<&FLAG_DebugFollowPath>},
    {"DebugAllWeapons", ToggleCommand<&FLAG_DebugAllWeapons>},
    {"DeBugPlayerLight", ToggleCommand<&FLAG_DebugPlayerLight>},
    {"DeBugPlayerHead", ToggleCommand<&FLAG_DebugPlayerHead>},
    {"DeBugFIRE", ToggleCommand<&FLAG_DebugFIRE>},
    {"DeBugWANDering", ToggleCommand<&FLAG_DebugWandering>},
    {"DeBugSightGUARD", ToggleCommand<&FLAG_DebugSightGuard>},
    {"DeBugSMELL", ToggleCommand<&FLAG_DebugSmell>},
};

// The cheat items: the item's value is the index of its switch here.
struct CheatItem {
  int32_t id;
  const char* label;
  uint8_t* flag;
};
// AddCheatItems_G passes the index in this table as the item's value, so a row can move without
// touching the two item functions. The ids cannot serve as an index because they have a gap:
// Infinite Vision is 40134 but stands at index 3.
const CheatItem kCheats[] = {
    {40130, "Player Invincible  (pi)", &FLAG_PlayerInvincible},
    {40131, "Player Invisible  (gpi)", &FLAG_PlayerInvisible},
    {40133, "Freeze the Cons    (fzc)", &FLAG_FreezeTheCons},
    {40134, "Infinite Vision    (iv)", &FLAG_InfiniteVision},
    {40135, "Cheat No Rtc       (cnr)", &GBL_CheatNoRtc},
    {40136, "Unlimited Weapons  (puw)", &FLAG_PlayerUnlimWeapons},
    {40137, "Debug All Weapons  (daw)", &FLAG_DebugAllWeapons},
};
constexpr uint32_t kNbCheats = sizeof kCheats / sizeof kCheats[0];

void ItemProc_CtfFlag(PopupItem_K* item) {
  if (item->value < kNbCheats) Toggle(*kCheats[item->value].flag);
}

void ItemState_CtfFlag(PopupItem_K* item) {
  // Gives the switch's own value, or -1 for a value past the table, which ItemProc_CtfFlag
  // ignores.
  item->state = item->value < kNbCheats ? *kCheats[item->value].flag : -1;
}

}  // namespace

void ScriptManager_G::RegisterDebugCommands() {
  if (!gData.Cons) return;
  for (const DebugCommand& d : kDebugCommands) gData.Cons->AddCommand(d.name, d.handler, "No Comment");
}

void AddCheatItems_G(PopupMenu_K& popup) {
  for (uint32_t i = 0; i < kNbCheats; ++i)
    popup.AddItem(kCheats[i].id, kCheats[i].label, ItemProc_CtfFlag, ItemState_CtfFlag, i, nullptr);
}

// ---------------------------------------------------------------------------
// Menu sounds.

namespace {
// Numbers past the bits kept play every time they are asked.
uint64_t MenuSoundBit(long sound) { return sound >= 0 && sound < 64 ? uint64_t{1} << sound : 0; }
}  // namespace

bool ScriptManager_G::PlayMenuSoundNoRepeat(long sound) {
  const uint64_t bit = MenuSoundBit(sound);
  // A sound counts as playing from its first call until StopMenuSound, even if it has ended by
  // itself. Sound 3 uses the bit of value 8; sound 64 has no bit, so this test never stops it and
  // it plays again on each call.
  if (menuSoundsPlaying_ & bit) return false;
  menuSoundsPlaying_ |= bit;
  if (auto* play = GetLevelHooks_G().playMenuSound) play(sound);
  return true;
}

void ScriptManager_G::StopMenuSound(long sound) {
  // For a number without a bit the mask changes nothing, and the stop hook is still called.
  menuSoundsPlaying_ &= ~MenuSoundBit(sound);
  if (auto* stop = GetLevelHooks_G().stopMenuSound) stop(sound);
}

bool ScriptManager_G::IsMenuSoundPlaying(long sound) const { return (menuSoundsPlaying_ & MenuSoundBit(sound)) != 0; }

// ---------------------------------------------------------------------------
// Rumble.

void ScriptManager_G::PlayVibration(ABC_Agent* player, long pattern, unsigned char strength) {
  if (auto* play = GetLevelHooks_G().playVibration)
    if (BaseObject_K* mgr = ResolveHandle_K(singletons_[kVibration])) play(mgr, player, pattern, strength);
}

void ScriptManager_G::StopVibration(ABC_Agent* player) {
  if (auto* stop = GetLevelHooks_G().stopVibration)
    if (BaseObject_K* mgr = ResolveHandle_K(singletons_[kVibration])) stop(mgr, player);
}

void ScriptManager_G::StopAllVibrations() {
  if (auto* stop = GetLevelHooks_G().stopAllVibrations)
    if (BaseObject_K* mgr = ResolveHandle_K(singletons_[kVibration])) stop(mgr);
}

void ScriptManager_G::ActivateVibrations() {
  vibrationsEnabled_ = 1;
  if (auto* m = dynamic_cast<Manipulator_K*>(ResolveHandle_K(singletons_[kVibration]))) m->Activate();
}

void ScriptManager_G::DeactivateVibrations() {
  vibrationsEnabled_ = 0;
  StopAllVibrations();
  if (auto* m = dynamic_cast<Manipulator_K*>(ResolveHandle_K(singletons_[kVibration]))) m->Deactivate();
  StopAllVibrations();
}

bool ScriptManager_G::AreVibrationsEnabled() const { return vibrationsEnabled_ != 0; }

// ---------------------------------------------------------------------------
// Names, text infos, the ghost chef, the head-up displays.

bool ScriptManager_G::IsMotPasJoli(const char* name) {
  for (const char* word : arrayMotsPasJoli) {
    // The end mark is tested before the comparison, so the name END itself is accepted. Only a
    // whole name matches, in any letter case; a longer name that contains one of the words passes.
    if (!strcmp(word, "END")) return false;
    if (name && !strcasecmp(name, word)) return true;
  }
  return false;
}

void ScriptManager_G::DisplayObjectTextInfo(const Name_K& cls, long textId, float, CloneClassTextList& list) {
  char line[32];
  for (long i = 0; i < list.GetSize(); ++i) {
    CloneClassTextInfo& info = list[i];
    // Each entry of the class not yet shown queues the text once and is then marked, so later
    // calls stay silent until ResetObjectTextInfo clears the mark.
    if (!(info.classId == cls) || info.shown) continue;
    std::snprintf(line, sizeof line, "AddTextInfos -1 %ld", textId);
    Push(line);
    Push("VOID");
    info.shown = 1;
  }
}

void ScriptManager_G::ResetObjectTextInfo(CloneClassTextList& list) {
  for (long i = 0; i < list.GetSize(); ++i) list[i].shown = 0;
}

void ScriptManager_G::ResetObjectTextInfo() {
  ResetObjectTextInfo(cloneTextsA_);
  ResetObjectTextInfo(cloneTextsB_);
}

// Depends on the level SW having been opened, as PlayLevel does on a first visit and UnlockAll
// does for the levels with a progress record. No such level or no record gives false.
bool ScriptManager_G::IsDravenuAvailable() const {
  const LevelData_G* level = GetLevelData("SW");
  const LevelAdvancement_G* adv = level ? level->GetAdvancement() : nullptr;
  return adv && adv->levelOpened;
}

void ScriptManager_G::UpdateInterfaceToBeDrawn() {
  auto* update = GetLevelHooks_G().updateNeedToBeDrawn;
  // The hook is tested in the loop condition, so without one no player is looked up.
  for (long i = 0, n = GetNbPlayer(); update && i < n; ++i)
    if (ABC_Agent* player = GetMainPlayer(i)) update(player);
}

void ScriptManager_G::InstallDevCommandHooks() {
  DevCommandHooks_G& h = GetDevCommandHooks_G();
  // Static, so the hooks below can use it without capturing anything. It looks the manager up at
  // each call, so the hooks may be installed before the manager is in place and do nothing while
  // there is none.
  static auto sm = [] { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); };
  h.unlockAll = [] {
    if (ScriptManager_G* m = sm()) m->UnlockAll();
  };
  h.makeAllLevelsBF = [](bool onlyCharacters, bool noCharacters, long level) {
    ScriptManager_G* m = sm();
    // Having no manager reads as a failed build.
    return m && m->MakeAllLevelsBF(onlyCharacters, noCharacters, level);
  };
  h.makeRTCBF = [](const char* level) {
    if (ScriptManager_G* m = sm()) m->MakeRTCBF(level);
  };
  h.getMemoryStats = [] {
    if (ScriptManager_G* m = sm()) m->GetMemoryStats();
  };
  h.decreaseLife = [](long amount) {
    // Also refills health and calls the life hook; whether the player is now dead is not passed
    // on.
    if (ScriptManager_G* m = sm()) m->GetVitals().DecreaseLife(amount);
  };
  h.buyAll = [] {
    if (ScriptManager_G* m = sm()) m->GetCTFGameMgr().GetShop().BuyAll();
  };
  h.setMoney = [](long money, uint8_t) {
    if (ScriptManager_G* m = sm()) m->GetCTFGameMgr().GetShop().SetMoney(money);
  };
}
