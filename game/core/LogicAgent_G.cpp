/*
 * Gives the logic agents their common base: behaviours that sleep until a message arrives, and
 * shared helpers for music, bloom and the loading screen. Init starts ActivateGame and makes the
 * menu manager; SetGame then tells the head-up display and the menu manager which game they serve.
 * From there ActivateGame reacts each time the game is activated or deactivated. The managers are
 * looked up again on each use and may be null, so each helper tests before acting.
 */
#include "game/core/LogicAgent_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/SystemDatas_K.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/ScriptManager_G.h"

uint8_t consoleBoot = 1;
MENU_TYPE mainMenuActivation = MENU_NONE;

ABC_CategoryList LogicAgent_G::categories;

BaseObject_K* LogicAgent_G::NewObject() { return NewObjectOf<LogicAgent_G>(); }

void LogicAgent_G::InitClass() {
  Agent_K::InitClass();
  // DeclareBehavior is called on an object, so a temporary agent is made just to register the
  // behaviours.
  LogicAgent_G temp;
  temp.DeclareBehavior(Behavior_K(&LogicAgent_G::ActivateGame));
  temp.DeclareBehavior(Behavior_K(&LogicAgent_G::BlockedFaderBhv));
}

LogicAgent_G::LogicAgent_G() = default;

LogicAgent_G::~LogicAgent_G() = default;

void LogicAgent_G::Init() {
  Agent_K::Init();
  classFlags |= AGF_RUNS_WHILE_PAUSED;
  // This call is virtual: a subclass that overrides ActivateGame starts its own version here.
  ActivateGame(BS_ACTIVATE, nullptr);
  pausingPlayer_ = -1;
  gameActive_ = 0;
  if (ClassManager_K* cm = gData.ClassMgr) menuManager_ = cm->NewObject("MenuManager_G");
  if (MenuLink_G* menu = GetMenuManager()) {
    // The owner is set before InitAfterSharedLoad so that the menu manager already has it during
    // that call. Its game comes later, from SetGame.
    menu->owner = Agent_KHdl(GetHandle());
    menu->InitAfterSharedLoad();
  }
}

// The agent holds its menu manager only by handle, so it passes the mark on. When the base answers
// false, nothing further is marked.
bool LogicAgent_G::MarkHandles() {
  if (!BaseObject_K::MarkHandles()) return false;
  if (BaseObject_K* menu = ResolveHandle_K(menuManager_)) menu->MarkHandles();
  return true;
}

MenuLink_G* LogicAgent_G::GetMenuManager() const { return dynamic_cast<MenuLink_G*>(ResolveHandle_K(menuManager_)); }

void LogicAgent_G::SetGame(const Game_KHdl& game) {
  logicGame_ = game;
  if (HudLink_G* hud = Hud()) hud->InitInGame3D(game);
  if (MenuLink_G* menu = GetMenuManager()) menu->game = game;
}

long LogicAgent_G::PauseGame(long, MENU_TYPE, MenuParams*) { return 1; }

ScriptManager_G* LogicAgent_G::Sm() { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); }

HudLink_G* LogicAgent_G::Hud() {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetHud() : nullptr;
}

void LogicAgent_G::SetLevelMusic() {
  ScriptManager_G* sm = Sm();
  if (!sm) return;
  auto* music = dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr()));
  auto* level = dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData()));
  if (music && level) music->SetMusicZone(level->GetMusicId(0));
}

// Without a "BLOOM" material the defaults apply, a grey of 0.35 at full strength, so bloom is on.
// A level whose material has opacity 0 turns the effect off, yet its colour and strength are still
// stored. With no system bloom material, even the renderer flag stays as it was.
void LogicAgent_G::ApplyBloom() {
  SystemDatas_K* sd = gData.SystemDatas;
  Material_K* bloom = sd ? sd->GetBloomMaterial().GetPtr() : nullptr;
  if (!bloom) return;
  Vec3f colour(0.35f, 0.35f, 0.35f);
  float strength = 1.0f;
  if (MaterialAnim_K* anim = sd->GetMaterialByName(Name_K("BLOOM")).GetPtr())
    if (const Material_K* target = anim->GetMaterial().GetPtr()) {
      colour = target->GetDiffuse();
      strength = target->GetOpacity();
    }
  if (Renderer_K* rdr = gData.MainRdr) {
    if (strength > 0.0f)
      rdr->EnableEffectFlag(Renderer_K::kBloom);
    else
      rdr->DisableEffectFlag(Renderer_K::kBloom);
  }
  bloom->SetDiffuse(colour);
  bloom->StoreOpacity(strength);
  bloom->Changed();
}

void LogicAgent_G::EndLoadingScreen() {
  ScriptManager_G* sm = Sm();
  if (!sm) return;
  sm->RemoveAllMaterialLib(Name_K("LOADING"), false);
  if (auto* loading = dynamic_cast<LoadingLink_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kLoadingDraw))))
    loading->EndDrawLoadingBitmap();
}

long LogicAgent_G::ActivateGame(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&LogicAgent_G::ActivateGame), code, rec, true,
                         {Game_K::MSG_GAME_DEACTIVATED, Game_K::MSG_GAME_ACTIVATED}, [this] {
                           // Both messages wake the same step. Activation is tested first and
                           // returns, so the lines after this block handle deactivation only.
                           if (Message(Game_K::MSG_GAME_ACTIVATED)) {
                             HudLink_G* hud = Hud();
                             if (!hud) return;
                             hud->StopSepiaFilter(0.0f, 0.0f);
                             // A playing cut-scene is left without this fade from black.
                             if (!LevelFlowServices_G::Get().IsPlayingRtc())
                               hud->StartFadeFromBlack(0.3f, Agent_KHdl(), 0, 0, false, false, false);
                             return;
                           }
                           LogicAgentRemoved();
                           if (Renderer_K* rdr = gData.MainRdr) rdr->DisableEffectFlag(Renderer_K::kDepthOfField);
                         });
}

long LogicAgent_G::BlockedFaderBhv(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&LogicAgent_G::BlockedFaderBhv), code, rec, false, {MSG_RELEASE_FADER}, [this] {
    if (HudLink_G* hud = Hud()) hud->SetBlockFader(false);
    // MessageBehavior never finishes by itself, so the behaviour switches itself off and must be
    // activated again before it can answer another release.
    BlockedFaderBhv(BS_DEACTIVATE, nullptr);
  });
}
