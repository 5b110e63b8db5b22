#include "game/characters/PlayerMove_G.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"
#include "game/characters/Player_G.h"
#include "game/core/CInputDef_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/SeenByHumanStates.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;

constexpr const char* kTraceVar = "TRACEAI";
// What a state sends the player's agent as it comes down on the ground.
constexpr int kLandingMessage = 235;

// The rows of the game's action table that fill the command's slots, in
// slot order.
constexpr long kSlotRows[PCommand_K::SLOT_COUNT] = {13, 12, 11, 14, 16, 15, 17, 18, 19,
                                                    21, 22, 23, 24, 25, 26, 27, 28};
// Left, right, up and down of the movement stick and of the camera's.
constexpr long kStickRows[4] = {0, 1, 2, 3};
constexpr long kCameraRows[4] = {4, 5, 6, 7};

bool InteractionsFrozen() {
  ScriptManager_G* sm = Sm();
  const auto* level = sm ? dynamic_cast<const LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  return level && level->PlayerInteractionsFreezed();
}

// The stick of four direction actions: x right minus left, z up minus
// down, no longer than 1.
Vec3f ReadStick(InputPlatForm_K& input, long context, const CInputDef_G& def, const long (&rows)[4]) {
  const auto value = [&](long row) {
    const float v = input.GetInputAction(context, def.GetAction(row)).value;
    return std::isfinite(v) ? v : 0.0f;
  };
  Vec3f s(value(rows[1]) - value(rows[0]), 0.0f, value(rows[2]) - value(rows[3]));
  const float n2 = s.GetNorm2();
  if (n2 > 1.0f) s = s * (1.0f / std::sqrt(n2));
  return s;
}

}  // namespace

BaseObject_K* PlayerMove_G::NewObject() { return NewObjectOf<PlayerMove_G>(); }

Player_G* PlayerMove_G::PlayerAgent() const { return dynamic_cast<Player_G*>(agentPtr); }

void PlayerMove_G::Update(float dt) {
  const bool tracing = gData.Cons && gData.Cons->IsVar(kTraceVar);
  // The landing messages the states send the agent during this update: the
  // agent takes its incoming messages only at its own pass.
  const long landingsBefore = tracing ? LandingMessages() : 0;
  // Seen by the guards long enough, the player is caught (its next update
  // plays the catch); no guard sees it while its immunity lasts.
  if (sightImmunity > 0.0f) sightImmunity = sightImmunity > dt ? sightImmunity - dt : 0.0f;
  if (!(GetStateFlags(currentState) & STATEFLAG_UNSEEN) && PST_IsSeenByHuman(this)) {
    if (currentState == CARRYUSESTICK && stateByte)
      if (ObjectThrow_K* carried = GetCarrying().GetPtr()) {
        CreatureObjectServices_G::Get().StopCarryObject(*carried, false, false, -1.0f);
        if (Agent_K* a = carried->GetAgent().GetPtr())
          if (Node_K* n = a->GetNode().GetPtr()) n->Hide(false);
      }
    ForceCurrentState(SEENBYHUMAN);
  }
  FriendsMove_G::Update(dt);
  if (attackGrace > 0.0f && !CreatureGameServices_G::Get().IsPaused()) attackGrace = std::max(0.0f, attackGrace - dt);
  // Named as the game names the player's node.
  char name[32] = "";
  if (tracing) {
    const Player_G* player = PlayerAgent();
    std::snprintf(name, sizeof name, "PLAYER%02ld", player ? player->GetPlayerIndex() + 1 : 0);
    for (long n = LandingMessages() - landingsBefore; n > 0; --n)
      gData.Cons->MessageBold("Player %s: landed (message %d)", name, kLandingMessage);
  }
  if (currentState == tracedState_ || currentState == INIT || currentState == INVALIDSTATE) return;
  if (tracing && IsValidState(currentState)) {
    if (IsValidState(tracedState_) && tracedState_ != INIT && tracedState_ != INVALIDSTATE)
      gData.Cons->MessageBold("Player %s: %s -> %s", name, g_StateInfos[tracedState_].name,
                              g_StateInfos[currentState].name);
    else
      gData.Cons->MessageBold("Player %s: %s", name, g_StateInfos[currentState].name);
  }
  tracedState_ = currentState;
}

void PlayerMove_G::Update(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt,
                          long piece) {
  FriendsMove_G::Update(zone, pos, newPos, aim, dt, piece);
  UpdateVolume(zone, false);
}

long PlayerMove_G::LandingMessages() const {
  long n = 0;
  for (const ABC_Message* m = agentPtr ? agentPtr->GetIncomingMessages() : nullptr; m; m = m->next)
    n += m->id == kLandingMessage;
  return n;
}

void PlayerMove_G::GetCurrentCommand(float dt, PCommand_K& command) {
  if (GetMachineCommand(dt, command) == 0) {
    GetPadCommand(command);
    return;
  }
  // The lock counts frames, whoever steers the player.
  if (Player_G* player = PlayerAgent(); player && player->InputLockFrames > 0) --player->InputLockFrames;
}

void PlayerMove_G::OnGroundInWait() {
  fallVolume = 0;
  released = 0;
}

void PlayerMove_G::GetPadCommand(PCommand_K& command) {
  command = PCommand_K();
  UpdateFastPtrs();
  Player_G* player = PlayerAgent();
  if (!player) return;
  bool locked = false;
  if (player->InputLockFrames > 0) {
    --player->InputLockFrames;
    locked = true;
  }
  for (PCommand_K::Button& b : command.buttons) b.locked = locked ? 1 : 0;
  if ((GetStateFlags(currentState) & STATEFLAG_NOINPUT) || InteractionsFrozen()) return;

  InputPlatForm_K* input = gData.InputMgr;
  ScriptManager_G* sm = Sm();
  const long context = player->ActionContext;
  if (!input || !sm || context < 0 || !input->GetContext(context)) return;
  const CInputDef_G& def = sm->GetCTFGameMgr().GetInputDef();
  for (int slot = 0; slot < PCommand_K::SLOT_COUNT; ++slot)
    command.buttons[slot].held = input->GetInputAction(context, def.GetAction(kSlotRows[slot])).pressed ? 1 : 0;
  command.stick = ReadStick(*input, context, def, kStickRows);
  command.cameraStick = ReadStick(*input, context, def, kCameraRows);
  command.moveDir = StickToWorld(command.stick);
}

Vec3f PlayerMove_G::StickToWorld(const Vec3f& stick) const {
  const Game_K* game = agentPtr ? agentPtr->GetGame().GetPtr() : nullptr;
  const long slot = game ? game->GetPlayerId(Agent_KHdl(agentPtr->GetHandle())) : -1;
  const Node_K* camera = slot >= 0 ? game->GetCameraNode(slot).GetPtr() : nullptr;
  return camera ? TurnToHeading(stick, camera->GetRotInWorld()) : stick;
}

Vec3f PlayerMove_G::TurnToHeading(const Vec3f& stick, const Quat& rot) {
  // A camera looking straight down heads where its top points.
  Vec3f front = rot * VEC3F_FRONT;
  front.y = 0.0f;
  if (front.GetNorm2() <= 0.000001f) {
    front = rot * VEC3F_UP;
    front.y = 0.0f;
    if (front.GetNorm2() <= 0.000001f) return stick;
  }
  front = front * (1.0f / front.GetNorm());
  const Vec3f right(front.z, 0.0f, -front.x);
  return right * stick.x + front * stick.z;
}
