#include "game/core/RtcScripted_G.h"

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/RtcScriptServices_G.h"

BaseObject_K* RtcScripted_G::NewObject() { return NewObjectOf<RtcScripted_G>(); }

RtcScriptAgent_G* RtcScripted_G::GetScriptAgent() const {
  return dynamic_cast<RtcScriptAgent_G*>(ResolveHandle_K(agent_));
}

void RtcScripted_G::Init() {
  RtcPlayer_K::Init();
  walkers_.Empty();
}

void RtcScripted_G::Reset() {
  RtcPlayer_K::Reset();
  walkers_.Empty();
}

void RtcScripted_G::Start(const Game_KHdl& game) {
  RtcPlayer_K::Start(game);
  played_ = 0.0f;
}

void RtcScripted_G::RemoveGotoPlayer(const BaseObject_KHdl& mover) {
  for (long i = 0; i < walkers_.GetSize(); ++i)
    if (walkers_[i] == mover) {
      walkers_.Remove(i);
      return;
    }
}

void RtcScripted_G::Update(float dt) {
  RtcPlayer_K::Update(dt);
  RtcScriptAgent_G* agent = GetScriptAgent();
  if (!agent || !IsActive()) return;
  const RtcScriptServices_G& s = RtcScriptServices_G::Get();
  // Repeated every frame until the agent takes the walker off the list.
  for (long i = 0; i < walkers_.GetSize(); ++i)
    if (s.IsWalkerWaiting(walkers_[i]) && gCore->ScriptMgr)
      gCore->ScriptMgr->Send(RtcScriptAgent_G::MSG_GOTO_ARRIVED, agent, static_cast<float>(i));
  // A timeline held still (or a script that never ends) would keep the
  // console and the players held for good.
  played_ += dt;
  if (played_ > GetDuration() + RtcScriptAgent_G::kStallMargin) agent->CheckStall();
}
