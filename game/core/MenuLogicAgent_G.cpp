/*
 * Starts the front end and leaves it for a level. A start or activation message reaches
 * ActivateGame, which sends MSG_REALLY_START_MENU to the agent itself; ReallyStartMenu then sets
 * up the camera, lights, music and bloom and opens the menu. LaunchGame goes the other way: it
 * closes the menus, turns off the front end's effect and hands the level change to a fade. The
 * globals consoleBoot and mainMenuActivation carry the boot state and the menu choice from one
 * start to the next.
 */
#include "game/core/MenuLogicAgent_G.h"

#include "engine/agents/CameraAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/CameraEngine_K.h"
#include "engine/scene/Camera_K.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/ScriptManager_G.h"

ABC_CategoryList MenuLogicAgent_G::categories;

namespace {
// The front end shows the scene from up close.
constexpr float kMenuNearClip = 0.05f;
// The renderer effect the front end runs with.
constexpr uint32_t kFrontEndEffect = 0x40;
}  // namespace

BaseObject_K* MenuLogicAgent_G::NewObject() { return NewObjectOf<MenuLogicAgent_G>(); }

void MenuLogicAgent_G::InitClass() {
  LogicAgent_G::InitClass();
  MenuLogicAgent_G temp;
  temp.DeclareBehavior(Behavior_K(&MenuLogicAgent_G::ActivateGame));
  temp.DeclareBehavior(Behavior_K(&MenuLogicAgent_G::ReallyStartMenu));
}

void MenuLogicAgent_G::Init() {
  LogicAgent_G::Init();
  agentFlags |= kMenuLogicFlag;
  // The base Init sets this to -1, so the assignment has to follow that call.
  pausingPlayer_ = 0;
  classFlags |= AGF_RUNS_WHILE_PAUSED;
  ActivateGame(BS_ACTIVATE, nullptr);
  ReallyStartMenu(BS_ACTIVATE, nullptr);
  if (HudLink_G* hud = Hud()) hud->loadingScreen = false;
}

// A level of zero or more is taken as given and also sets the level agent's fade flags. A negative
// one leaves those flags alone and takes the level from the games that are loaded.
void MenuLogicAgent_G::LaunchGame(long level, bool) {
  ScriptManager_G* sm = Sm();
  auto* levelAgent = sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  if (level >= 0 && levelAgent) {
    levelAgent->fadeAfterActivation = 1;
    levelAgent->fadeWhenPlayerRegisters = 1;
    levelAgent->fadeAfterRtc = 1;
    levelAgent->nextLevelGiven = 0;
  }
  if (MenuLink_G* menu = GetMenuManager()) menu->DeactivateDatas();
  if (sm)
    if (auto* music = dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr()))) music->SetMusicZone(0);
  if (Renderer_K* rdr = gData.MainRdr) rdr->DisableEffectFlag(kFrontEndEffect);
  if (level < 0) {
    const GameManager_K* gm = gData.GameMgr;
    const long count = gm ? gm->GetGameCount() : 0;
    // The game count stands when no playable game is found. With three games, if game 1 is
    // playable and its name is in the level list at index 7, the level is 7; if the name is not
    // listed it is 1; with no playable game it is 3.
    level = count;
    for (long id = 0; id < count && sm; ++id) {
      Game_K* game = gm->GetGame(id);
      LogicAgent_G* logic = game ? sm->GetLogicAgent(Game_KHdl(game->GetHandle())) : nullptr;
      if (logic && logic->GetGameType() == 1) {
        // The level that game plays, named as its game is; a game that
        // plays no level of the list keeps its index.
        const LevelData_G* data = sm->GetLevelData(game->GetGameName());
        level = data ? data->index : id;
        break;
      }
    }
  }
  // The request travels with the fade, as the level agent's handle, the message and the level
  // number. Without a head-up display, no level change is requested here.
  if (HudLink_G* hud = Hud())
    hud->StartFadeToBlack(0.0f, levelAgent ? Agent_KHdl(levelAgent->GetHandle()) : Agent_KHdl(), MSG_TO_LEVEL,
                          static_cast<unsigned long>(level), false, false, false);
}

long MenuLogicAgent_G::ActivateGame(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&MenuLogicAgent_G::ActivateGame), code, rec, true,
                         {MSG_START_MENU, Game_K::MSG_GAME_ACTIVATED}, [this] {
                           // ReallyStartMenu sets gameActive_, so once the front end has started,
                           // later start or activation messages do nothing.
                           if (gameActive_) return;
                           // The first start after power-on is delayed by kBootDelay; later ones
                           // send the message without that delay.
                           if (consoleBoot)
                             SendTimed(MSG_REALLY_START_MENU, this, kBootDelay, kNoMsgParam);
                           else
                             Send(MSG_REALLY_START_MENU, this, kNoMsgParam);
                         });
}

long MenuLogicAgent_G::ReallyStartMenu(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&MenuLogicAgent_G::ReallyStartMenu), code, rec, true, {MSG_REALLY_START_MENU},
                         [this] {
                           gameActive_ = 1;
                           Game_K* game = logicGame_.GetPtr();
                           if (CameraAgent_K* camera = game ? game->GetCamera(0).GetPtr() : nullptr)
                             if (auto* engine =
                                     dynamic_cast<CameraEngine_K*>(ResolveHandle_K(camera->GetCameraManipulator(-1))))
                               if (Camera_K* cam = engine->GetCamera()) cam->SetNearClip(kMenuNearClip);
                           LevelFlowServices_G& services = LevelFlowServices_G::Get();
                           // game can be null here, as the camera lookup above allows for; the
                           // default service returns at once in that case.
                           services.LightsGameActivated(game);
                           services.MenuActivated();
                           if (Renderer_K* rdr = gData.MainRdr) rdr->EnableEffectFlag(kFrontEndEffect);
                           SetLevelMusic();
                           ApplyBloom();
                           // The first start only clears the boot flag. Later starts also take
                           // down the loading screen and its material libraries.
                           if (consoleBoot) {
                             consoleBoot = 0;
                           } else {
                             EndLoadingScreen();
                             if (HudLink_G* hud = Hud()) hud->loadingScreen = false;
                           }
                           if (MenuLink_G* menu = GetMenuManager()) menu->ActiveInGameMenu(0, mainMenuActivation, nullptr);
                           // A requested menu holds for one start. If MENU_SPLASH was set, this
                           // start opens it and the next opens MENU_MAIN, unless another is chosen
                           // in between. The reset must come after the menu is opened, or the
                           // request would be lost.
                           mainMenuActivation = MENU_MAIN;
                         });
}
