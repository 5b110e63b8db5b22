/*
 * Carries a level through its start, its pauses and its end. ActivateGame runs StartLevel on the
 * activation message and LogicAgentRemoved on the deactivation one, and both ends share
 * gameActive_ and the handle dravenu_. PauseGame and StopPauseGame act as a pair on the same
 * things: the in-game display, the sound's mute state, the program's pause and the menu. Init has
 * to come first, because it activates the behaviors that wait for the activation and reset
 * messages.
 */
#include "game/core/GameLogicAgent_G.h"

#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/World_K.h"
#include "game/core/CharsData_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/ScriptManager_G.h"

ABC_CategoryList GameLogicAgent_G::categories;

namespace {
// The shop's cheat that speeds the game up.
constexpr CHEAT_ID kSpeedCheat = CHEAT_FASTRTC;
constexpr uint32_t kNodeFromSystemObject = 0x4000000;

void Push(const char* line) {
  if (gData.Cons) gData.Cons->PushCommand(line, false);
}
}  // namespace

BaseObject_K* GameLogicAgent_G::NewObject() { return NewObjectOf<GameLogicAgent_G>(); }

void GameLogicAgent_G::InitClass() {
  LogicAgent_G::InitClass();
  GameLogicAgent_G temp;
  temp.DeclareBehavior(Behavior_K(&GameLogicAgent_G::ActivateGame));
  temp.DeclareBehavior(Behavior_K(&GameLogicAgent_G::StopPauseGameBhv));
  temp.DeclareBehavior(Behavior_K(&GameLogicAgent_G::GameReseted));
}

void GameLogicAgent_G::Init() {
  LogicAgent_G::Init();
  agentFlags |= kGameLogicFlag;
  // The message that ends a pause arrives while the program is stopped, so this agent has to go on
  // running then.
  classFlags |= AGF_RUNS_WHILE_PAUSED;
  ActivateGame(BS_ACTIVATE, nullptr);
  GameReseted(BS_ACTIVATE, nullptr);
  if (HudLink_G* hud = Hud()) hud->logicAgent = Agent_KHdl(GetHandle());
  pausingPlayer_ = -1;
  firstActivationPending_ = 1;
  dravenu_.SetNull();
  // The flag is cleared on first use, so a later Init leaves the inputs alone unless something
  // raises it again.
  if (consoleBoot) {
    consoleBoot = 0;
    LevelFlowServices_G::Get().SetBasicInputs();
  }
}

template <class Fn>
void GameLogicAgent_G::ForEachPlayer(Fn&& fn) const {
  // Without a game the callback is not called at all, and slots whose handle gives no agent are
  // passed over.
  const Game_K* game = logicGame_.GetPtr();
  if (!game) return;
  for (long slot = 0; slot < game->GetPlayerCount(); ++slot)
    if (Agent_K* player = game->GetPlayer(slot).GetPtr()) fn(player);
}

long GameLogicAgent_G::PauseGame(long player, MENU_TYPE menuType, MenuParams* params) {
  if (Renderer_K* rdr = gData.MainRdr) rdr->DisableEffectFlag(Renderer_K::kScreenDistortion);
  pausingPlayer_ = static_cast<int32_t>(player);
  HideIngameDatas(true);
  if (SoundManager_K* sound = gData.SoundMgr) {
    // The pause, the splash screen and the objectives keep the dialogue.
    const bool keepsDialogue = menuType == MENU_PAUSE || menuType == MENU_SPLASH || menuType == MENU_OBJECTIVES;
    // Opening MENU_OBJECTIVES gives state 11 and a menu outside the three gives 3; StopPauseGame
    // goes back to 0 from either.
    sound->SetMuteState(keepsDialogue ? 11 : 3);
    sound->StopStreamSound(nullptr);
  }
  ProgramPause();
  if (MenuLink_G* menu = GetMenuManager()) menu->ActiveInGameMenu(6, menuType, params);
  return 1;
}

// Undoes PauseGame. The players' dead time is set while the program is still paused, so their pads
// stay ignored for 5 frames once it runs again.
long GameLogicAgent_G::StopPauseGame() {
  ForEachPlayer([](Agent_K* player) { LevelFlowServices_G::Get().SetPlayerInputDeadTime(player, kInputDeadTime); });
  // A pause can end while an RTC plays, and the in-game windows then stay hidden.
  if (!LevelFlowServices_G::Get().IsPlayingRtc()) HideIngameDatas(false);
  if (MenuLink_G* menu = GetMenuManager()) menu->DeactivateDatas();
  if (SoundManager_K* sound = gData.SoundMgr) sound->SetMuteState(0);
  // PauseGame stopped the stream sound, so the music has to be asked for again.
  SetLevelMusic();
  ProgramUnPause();
  return 1;
}

void GameLogicAgent_G::HideIngameDatas(bool hide) {
  if (HudLink_G* hud = Hud()) hud->HideInGameWindows(hide);
  ForEachPlayer([hide](Agent_K* player) { LevelFlowServices_G::Get().ShowPlayerInterface(player, !hide); });
}

// Runs on deactivation too. The handle is cleared even when the game is gone, because StartLevel
// makes a new agent only while it points to nothing.
void GameLogicAgent_G::LogicAgentRemoved() {
  Reset();
  if (dravenu_.GetPtr())
    if (Game_K* game = logicGame_.GetPtr()) game->DeleteAgentOfSystemObject(dravenu_);
  dravenu_.SetNull();
}

// A character of the list placed in the level by hand, rather than played:
// reported, nothing more.
void GameLogicAgent_G::CheckPlacedCharacters() const {
  const Game_K* game = logicGame_.GetPtr();
  const World_K* world = game ? game->GetWorldPtr() : nullptr;
  ScriptManager_G* sm = Sm();
  if (!world || !sm || game->GetPlayerCount() >= 2) return;
  NodeArray_K nodes;
  world->GetNodesByObjectType(nodes, OBJ_TYPE_LOD);
  for (long i = 0; i < nodes.GetSize(); ++i) {
    const Node_K* node = nodes[i].GetPtr();
    const Object_K* object = node ? node->GetObject() : nullptr;
    if (!object) continue;
    bool played = false;
    // A player's own node sets played, which keeps the loop over the characters from starting, so
    // only unplayed ones are reported.
    ForEachPlayer([&](Agent_K* player) { played = played || player->GetNode().GetPtr() == node; });
    for (long c = 0; c < sm->GetNbCharacters() && !played; ++c) {
      const auto* character = dynamic_cast<const CharsData_G*>(ResolveHandle_K(sm->GetCharacter(c)));
      if (!character || Name_K(character->className) != object->GetName()) continue;
      char message[96];
      std::snprintf(message, sizeof message, "Perso posé dans la map comme d'hab -> %s", character->className);
      ExceptionFonc_K("FALSE", "GameLogicAgent_G", 300, message);
    }
  }
}

void GameLogicAgent_G::StartLevel() {
  LevelFlowServices_G& services = LevelFlowServices_G::Get();
  ScriptManager_G* sm = Sm();
  HudLink_G* hud = Hud();
  Game_K* game = logicGame_.GetPtr();
  gameActive_ = 1;
  // The speed is sent in both cases, so 1.5 left by an earlier level goes back to 1.0 once the
  // cheat is off.
  Push(services.IsCheatOn(kSpeedCheat) ? "stf 1.5" : "STF 1.0");
  CheckPlacedCharacters();
  services.StartGameActivation();
  EndLoadingScreen();
  services.InitAllVolumes();
  services.LightsGameActivated(game);
  auto* level = sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  if (level) level->GameActivated();
  services.MissionGameActivated();
  SetLevelMusic();
  ApplyBloom();
  if (hud) hud->GameActivated();
  if (level && sm && sm->GetNbCharacters() > 0)
    if (auto* first = dynamic_cast<CharsData_G*>(ResolveHandle_K(sm->GetCharacter(0))))
      level->SetNextCharacter(first->className);
  Game_K::m_AddStartBaseName.Empty();
  // The flag is tested once and cleared inside the loop: with two players both are activated, and
  // with none it stays set for the next activation.
  if (firstActivationPending_)
    ForEachPlayer([this, &services](Agent_K* player) {
      firstActivationPending_ = 0;
      services.PlayerActivateGame(player);
    });
  if (hud) hud->StopSepiaFilter(0.0f, 0.0f);
  services.RestoreCreatures();
  // A second activation without a deactivation between keeps the ghost chef
  // it made the first time.
  if (game && !dravenu_.GetPtr())
    dravenu_ = game->CreateAgentForSystemObject(Name_K("F_DRAVENU_RTC"), Name_K("DravenuAgent"), Node_KHdl(),
                                                kNodeFromSystemObject, 0);
  services.EndGameActivation();
  Push("UnMuteSounds");
}

// Only two messages are listed, so whatever is not the activation is handled as the deactivation.
long GameLogicAgent_G::ActivateGame(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&GameLogicAgent_G::ActivateGame), code, rec, true,
                         {Game_K::MSG_GAME_DEACTIVATED, Game_K::MSG_GAME_ACTIVATED}, [this] {
                           if (Message(Game_K::MSG_GAME_ACTIVATED)) {
                             StartLevel();
                             return;
                           }
                           gameActive_ = 0;
                           LogicAgentRemoved();
                         });
}

long GameLogicAgent_G::GameReseted(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&GameLogicAgent_G::GameReseted), code, rec, true, {Game_K::MSG_GAME_RESET}, [] {
    LevelFlowServices_G::Get().SetLevelObjectsFromSave();
    LevelFlowServices_G::Get().MissionGameReseted();
  });
}

long GameLogicAgent_G::StopPauseGameBhv(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&GameLogicAgent_G::StopPauseGameBhv), code, rec, false, {MSG_TO_MENU}, [this] {
    StopPauseGame();
    ScriptManager_G* sm = Sm();
    if (ABC_Agent* level = sm ? sm->GetLevelAgent().GetPtr() : nullptr) {
      // The level agent gets the id of this game as the message value, or -1 without a game
      // manager.
      const long id = gData.GameMgr ? gData.GameMgr->GetGameId(logicGame_) : -1;
      Send(MSG_TO_MENU, level, static_cast<float>(id));
    }
    // One message ends the behavior, so it must be activated again before it can close another
    // pause.
    StopPauseGameBhv(BS_DEACTIVATE, nullptr);
  });
}
