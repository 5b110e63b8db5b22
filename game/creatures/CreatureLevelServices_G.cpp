/*
 * Answers the player states' questions from the running game: controller shake, vitals,
 * difficulty, fades, the death cut-scene, cameras and dialogue groups. Callers reach it through
 * Get, which returns the installed object or the defaults when there is none. Much of it starts
 * from Sm() or gData and tests each pointer on the way, with a neutral answer or no action when a
 * link is missing. The death cut-scene is a sequence: CanPlayDeathRtc checks the nodes and camera,
 * PlayDeathRtc mutes the sound and starts the scene, and EndDeathRtc brings music and sound back.
 */
#include "game/creatures/CreatureLevelServices_G.h"

#include "engine/agents/CameraAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/World_K.h"
#include "game/core/DialogGroup_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelManipulator_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptExternals_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreatureHitServices_G.h"
#include "game/creatures/StateHelpers.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {
using global_script_manager_g::Sm;

const CreatureLevelServices_G kDefaults;
// Borrowed, not owned: the installed object has to outlive its use here, or be replaced by another
// Install first.
const CreatureLevelServices_G* gLevelServices = nullptr;

// The shop's cheat that plays the other punch.
constexpr CHEAT_ID kPunchCheat = static_cast<CHEAT_ID>(9);
constexpr const char* kDeathNode = "RTC_DEATH";
constexpr const char* kDeathPlace = "PERSO_POS";
constexpr unsigned long kDeathMute = 3;

LevelAgent_G* Level() {
  ScriptManager_G* sm = Sm();
  return sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
}

// The count is tested first, so GetGame(0) is not called on an empty list.
Game_K* FirstGame() {
  const GameManager_K* gm = gData.GameMgr;
  return gm && gm->GetGameCount() > 0 ? gm->GetGame(0) : nullptr;
}
}  // namespace

const CreatureLevelServices_G& CreatureLevelServices_G::Get() { return gLevelServices ? *gLevelServices : kDefaults; }

void CreatureLevelServices_G::Install(const CreatureLevelServices_G* services) { gLevelServices = services; }

float CreatureLevelServices_G::GetShakeValue(CreaturesMove_G& mover) const {
  InputPlatForm_K* input = gData.InputMgr;
  ScriptManager_G* sm = Sm();
  const Creatures_G* creature = StateCreature(&mover);
  // Without a creature the context becomes -1, which the next test turns into a shake of 0, the
  // same answer as for a missing input manager or an unknown context.
  const long context = creature ? creature->ActionContext : -1;
  if (!input || !sm || context < 0 || !input->GetContext(context)) return 0.0f;
  const long action = sm->GetCTFGameMgr().GetInputDef().GetShakeAction();
  if (action < 0) return 0.0f;
  const float x = input->GetInputAction(context, action).value;
  // NaN is the one value unequal to itself, so a NaN reading comes out as 0 and can't spread into
  // the caller's sums; 0.4 passes unchanged.
  return x == x ? x : 0.0f;
}

bool CreatureLevelServices_G::IsPunchCheatOn() const {
  ScriptManager_G* sm = Sm();
  return sm && sm->GetCTFGameMgr().GetShop().IsCheatOn(kPunchCheat);
}

// Falls back to 0 without a script manager, whereas the plain CreatureHitServices_G answer falls
// back to 2.
long CreatureLevelServices_G::GetDifficultyLevel() const {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetCTFGameMgr().GetDifficulty() : 0;
}

// The player's own rules decide (one player, not invincible, free to act).
void CreatureLevelServices_G::SetImpact(CreaturesMove_G& mover, long n) const {
  // Goes through the hit services in force, so their rules can refuse the hit; the plain ones take
  // nothing. The result is dropped, so the caller isn't told whether it applied.
  if (mover.agentPtr) CreatureHitServices_G::Get().SetPlayerImpact(*mover.agentPtr, n);
}

void CreatureLevelServices_G::DecreaseHealth(long n) const {
  if (ScriptManager_G* sm = Sm()) sm->GetVitals().DecreaseHealth(n);
}

bool CreatureLevelServices_G::IsPlayerDead() const {
  ScriptManager_G* sm = Sm();
  return sm && sm->GetVitals().IsPlayerDead();
}

void CreatureLevelServices_G::DecreaseLife(long n) const {
  if (ScriptManager_G* sm = Sm()) sm->GetVitals().DecreaseLife(n);
}

void CreatureLevelServices_G::AddDifficultyEvent(long kind, float value, float duration) const {
  LevelAgent_G* level = Level();
  auto* manip = level ? dynamic_cast<LevelManipulator_G*>(ResolveHandle_K(level->GetLevelManipulator())) : nullptr;
  if (manip) manip->AddNewDifficultyEvent(static_cast<DIFFICULT_EVENT_TYPE>(kind), value, duration);
}

void CreatureLevelServices_G::StartFade(bool toBlack, float seconds) const {
  ScriptManager_G* sm = Sm();
  HudLink_G* hud = sm ? sm->GetHud() : nullptr;
  if (!hud) return;
  if (toBlack)
    hud->StartFadeToBlack(seconds, Agent_KHdl(), 0, 0, false, false, false);
  else
    hud->StartFadeFromBlack(seconds, Agent_KHdl(), 0, 0, false, false, false);
}

unsigned long CreatureLevelServices_G::GetFadeState() const {
  ScriptManager_G* sm = Sm();
  const HudLink_G* hud = sm ? sm->GetHud() : nullptr;
  // No display reads as no fade, so a caller waiting for FADE_NONE isn't held up.
  return hud ? hud->GetFadeState() : HudLink_G::FADE_NONE;
}

bool CreatureLevelServices_G::HasInGameDatas() const {
  ScriptManager_G* sm = Sm();
  return sm && sm->GetHud();
}

bool CreatureLevelServices_G::IsPlayingRtc() const { return RtcScriptAgent_G::IsPlayingRtc(); }

bool CreatureLevelServices_G::CanPlayDeathRtc(World_K* world) const {
  // With no world to search, the node and camera checks are skipped and the answer is yes.
  if (!world) return true;
  Node_K* death = world->GetNodeByName(Name_K(kDeathNode)).GetPtr();
  if (!death || !death->FindNodeByName(kDeathPlace).GetPtr()) return false;
  ScriptManager_G* sm = Sm();
  ABC_Agent* main = sm ? sm->GetMainPlayer(0) : nullptr;
  auto* agent = dynamic_cast<Agent_K*>(main);
  // A missing main player, game or first camera leaves the rest of this chain null, which makes
  // the final answer no.
  const Game_K* game = agent ? agent->GetGame().GetPtr() : nullptr;
  CameraAgent_K* camera = game ? game->GetCamera(0).GetPtr() : nullptr;
  return camera && ResolveHandle_K(camera->GetCameraManipulator(-1));
}

// The mute state set here is put back to 0 by EndDeathRtc, so the two calls belong together. A
// missing sound manager, music manager or level data skips just its own step; the cut-scene is
// still asked for.
void CreatureLevelServices_G::PlayDeathRtc(const char* name) const {
  if (gData.SoundMgr) gData.SoundMgr->SetMuteState(kDeathMute);
  ScriptManager_G* sm = Sm();
  if (auto* music = sm ? dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr())) : nullptr)
    music->SetMusicZone(0);
  ClearFadeAfterRtc();
  const auto* level = sm ? dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData())) : nullptr;
  EXT_NoStackLoadAndPlayRtc(name, level ? level->levelName : "", nullptr, true, kDeathNode);
}

void CreatureLevelServices_G::ClearFadeAfterRtc() const {
  if (LevelAgent_G* level = Level()) level->fadeAfterRtc = 0;
}

// Either condition is enough, and a missing class manager or console counts as idle.
bool CreatureLevelServices_G::IsLoading() const {
  return (gData.ClassMgr && gData.ClassMgr->IsBigFileOpened()) || (gData.Cons && gData.Cons->NbPushedCommand() > 0);
}

void CreatureLevelServices_G::EndDeathRtc() const {
  if (gData.Cons) gData.Cons->InterpCommandLine("PlayLevelMUSIC");
  if (gData.SoundMgr) gData.SoundMgr->SetMuteState(0);
}

void CreatureLevelServices_G::ResetPlayerCamera(CreaturesMove_G& mover) const {
  // Has to come before agentPtr is read, so that the lookup below works from the pointers as this
  // call leaves them.
  mover.UpdateFastPtrs();
  Agent_K* agent = mover.agentPtr;
  const Game_K* game = agent ? agent->GetGame().GetPtr() : nullptr;
  if (!game) return;
  const long slot = game->GetPlayerId(Agent_KHdl(agent->GetHandle()));
  // The player's slot doubles as the camera index; a negative slot means no camera is reset.
  if (CameraAgent_K* camera = slot >= 0 ? game->GetCamera(slot).GetPtr() : nullptr) camera->Reset();
}

long CreatureLevelServices_G::GetNbPlayer() const {
  const Game_K* game = FirstGame();
  return game ? game->GetPlayerCount() : 0;
}

long CreatureLevelServices_G::GetDialogGroupCount() const {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetNbDialogGroups() : 0;
}

DialogGroup_G* CreatureLevelServices_G::GetDialogGroup(long i) const {
  ScriptManager_G* sm = Sm();
  // The index is checked against the current count: with 3 groups, 0 to 2 pass and 3 gives null.
  // Null also comes back when the handle resolves to something that is no DialogGroup_G.
  if (!sm || i < 0 || i >= sm->GetNbDialogGroups()) return nullptr;
  return dynamic_cast<DialogGroup_G*>(ResolveHandle_K(sm->GetDialogGroup(i)));
}

bool CreatureLevelServices_G::IsGhostChefAvailable() const {
  ScriptManager_G* sm = Sm();
  return sm && sm->IsDravenuAvailable();
}
