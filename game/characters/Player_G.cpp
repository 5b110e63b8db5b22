/*
 * Keeps a player's ties to the running game: its input context, its head-up display and its place
 * in a file-wide list of players. Registration sets these up and then tells the level agent;
 * leaving the game or being destroyed drops the list entry and the context. The context number
 * kept here is the one the player mover reads the pad through. Damage passes through here too, but
 * the health itself lives in the script manager's vitals.
 */
#include "game/characters/Player_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/DynPtrArray_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "game/core/CInputDef_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/GlobalScriptManager_G.h"

ABC_CategoryList Player_G::categories;

namespace {
using global_script_manager_g::Sm;

// Holds plain pointers and owns no player, so a player must take itself out before its memory
// goes.
DynPtrArray_K<Player_G*, 4, 4> players;
}  // namespace

BaseObject_K* Player_G::NewObject() { return NewObjectOf<Player_G>(); }

void Player_G::InitClass() { Friends_G::InitClass(); }

Player_G::Player_G() { agentFlags |= kKindPlayer; }

namespace {
}  // namespace

// Repeats the clean-up of UnRegisterFromGame for a player destroyed while still registered. After
// a normal leave both calls find nothing to do.
Player_G::~Player_G() {
  RemoveFromPlayers();
  CloseInputContext();
}

void Player_G::RegisterWithGame(Game_KHdl& game) {
  Friends_G::RegisterWithGame(game);
  // The game's player mover: activity clipping never puts it to sleep,
  // seen by the camera or not.
  if (Game_K* g = game.GetPtr()) g->DeclarePlayerManipulators(GetPlayerIndex(), GetPlayAnim(), GetMover());
  OpenInputContext();
  MakeHud(game);
  // A player may register again without having left, so it is added only when absent;
  // RemoveFromPlayers relies on this and stops at the first match.
  bool listed = false;
  for (long i = 0; i < players.GetSize() && !listed; ++i) listed = players[i] == this;
  if (!listed) players.Add(this);
  // The level fades in for it and, after a load, puts it where the save
  // left it.
  ScriptManager_G* sm = Sm();
  if (auto* level = sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr)
    level->RegisterPlayer(this);
}

void Player_G::ShowPlayerInterface() {
  if (HudLink_G* hud = GetHud()) hud->HideInGameWindows(false);
}

void Player_G::HidePlayerInterface() {
  if (HudLink_G* hud = GetHud()) hud->HideInGameWindows(true);
}

// Makes the display only when the handle resolves to nothing, but calls SetPlayer each time, so a
// display kept from before learns the current game and index. If the class manager doesn't know
// the class, the handle stays empty and GetHud gives null.
void Player_G::MakeHud(const Game_KHdl& game) {
  ClassManager_K* cm = gData.ClassMgr;
  if (!ResolveHandle_K(Hud) && cm && cm->GetClassIndex(Name_K("InGamePlayer_G")) >= 0)
    Hud = cm->NewObject(Name_K("InGamePlayer_G"));
  if (auto* hud = dynamic_cast<HudLink_G*>(ResolveHandle_K(Hud)))
    hud->SetPlayer(Agent_KHdl(GetHandle()), GetPlayerIndex(), game);
}

HudLink_G* Player_G::GetHud() const { return dynamic_cast<HudLink_G*>(ResolveHandle_K(Hud)); }

bool Player_G::MarkHandles() {
  Friends_G::MarkHandles();
  if (BaseObject_K* hud = ResolveHandle_K(Hud)) hud->MarkHandles();
  return true;
}

void Player_G::UnRegisterFromGame(Game_KHdl& game) {
  RemoveFromPlayers();
  CloseInputContext();
  Friends_G::UnRegisterFromGame(game);
}

// Does nothing when a context is already held, so registering twice takes no second one. Without
// an input manager or a template, ActionContext stays negative and the mover's pad command comes
// out empty.
void Player_G::OpenInputContext() {
  if (ActionContext >= 0) return;
  InputPlatForm_K* input = gData.InputMgr;
  ScriptManager_G* sm = Sm();
  const long tpl = sm ? sm->GetCTFGameMgr().GetInputDef().GetTemplateSlot() : -1;
  if (!input || tpl < 0) return;
  const long pad = GetInputId();
  const long slot = input->SetActionContext(tpl, pad);
  if (slot < 0) return;
  // What is stored is the number UseActionContext returns, not the template's slot; the mover
  // reads with it and CloseInputContext releases it.
  SetActionContext(static_cast<int32_t>(input->UseActionContext(slot, -1, pad)));
}

void Player_G::CloseInputContext() {
  if (ActionContext < 0) return;
  if (InputPlatForm_K* input = gData.InputMgr) input->ReleaseActionContext(ActionContext);
  ActionContext = -1;
}

bool Player_G::SetImpact(long n) {
  ScriptManager_G* sm = Sm();
  // All the refusals come before the health is touched, so a false result means nothing was taken.
  if (!sm || sm->GetNbPlayer() != 1 || HasForwaldi()) return false;
  if (IsInvincible() || FLAG_PlayerInvincible) return false;
  const auto* level = dynamic_cast<const LevelAgent_G*>(sm->GetLevelAgent().GetPtr());
  if (level && level->PlayerInteractionsFreezed()) return false;
  sm->GetVitals().DecreaseHealth(n);
  return true;
}

void Player_G::RemoveFromPlayers() {
  for (long i = 0; i < players.GetSize(); ++i) {
    if (players[i] != this) continue;
    players.Remove(i);
    players.Minimize();
    return;
  }
}

long Player_G::GetNbPlayers() { return players.GetSize(); }

void Player_G::FlushPlayers() { players.Flush(); }

// The index is unsigned, so a negative number passed in becomes a huge one and fails the same
// bound check.
Player_G* Player_G::GetIndAgent(unsigned long i) {
  return i < static_cast<unsigned long>(players.GetSize()) ? players[static_cast<long>(i)] : nullptr;
}
