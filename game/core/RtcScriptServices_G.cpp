/*
 * Answers a cut-scene script's display requests from the HUD that the script manager holds, and
 * hands out the service object in use. Each display call looks the HUD up afresh, so nothing here
 * holds a pointer to it between calls. A fade asked for without a HUD still sends its end message.
 * The shut of a cut-scene goes to the level agent instead, if there is one.
 */
#include "game/core/RtcScriptServices_G.h"

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/CoreGlobals_K.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"

namespace {
const RtcScriptServices_G gDefault;
const RtcScriptServices_G* gInstalled = nullptr;

// Null when the script manager is absent or of another class, so callers must test the result.
HudLink_G* Hud() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gCore->ScriptMgr);
  return sm ? sm->GetHud() : nullptr;
}

// Without a HUD a fade has nothing to show: its end comes on the next pass.
void EndAtOnce(ABC_AgentHdl agent, int msg, unsigned long param) {
  ABC_Agent* a = agent.GetPtr();
  if (!a || msg == 0 || !gCore->ScriptMgr) return;
  // The parameter travels as a float, which is exact for whole numbers up to 16777216.
  gCore->ScriptMgr->SendTimed(msg, a, 0.0f, static_cast<float>(param));
}
}  // namespace

void RtcScriptServices_G::StartFadeToBlack(float d, ABC_AgentHdl agent, int msg, unsigned long param, bool restart,
                                           bool white, bool strips) const {
  if (HudLink_G* hud = Hud())
    hud->StartFadeToBlack(d, Agent_KHdl(agent), msg, param, restart, white, strips);
  else
    EndAtOnce(agent, msg, param);
}

void RtcScriptServices_G::StartFadeFromBlack(float d, ABC_AgentHdl agent, int msg, unsigned long param,
                                             bool restart, bool white, bool strips) const {
  if (HudLink_G* hud = Hud())
    hud->StartFadeFromBlack(d, Agent_KHdl(agent), msg, param, restart, white, strips);
  else
    EndAtOnce(agent, msg, param);
}

void RtcScriptServices_G::DisableFade(bool deliver) const {
  if (HudLink_G* hud = Hud()) hud->DisableFade(deliver);
}

void RtcScriptServices_G::SetBlockFader(bool block) const {
  if (HudLink_G* hud = Hud()) hud->SetBlockFader(block);
}

void RtcScriptServices_G::StartStripOn(float d, float h, ABC_AgentHdl agent, int msg, unsigned long param) const {
  if (HudLink_G* hud = Hud()) hud->StartStripOn(d, h, dynamic_cast<Agent_K*>(agent.GetPtr()), msg, param);
}

void RtcScriptServices_G::StartStripOff(float d, float h, ABC_AgentHdl agent, int msg, unsigned long param) const {
  if (HudLink_G* hud = Hud()) hud->StartStripOff(d, h, dynamic_cast<Agent_K*>(agent.GetPtr()), msg, param);
}

void RtcScriptServices_G::RtcShut(const Name_K& rtc) const {
  auto* sm = dynamic_cast<ScriptManager_G*>(gCore->ScriptMgr);
  if (auto* level = sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr) level->RtcShut(rtc);
}

const RtcScriptServices_G& RtcScriptServices_G::Get() { return gInstalled ? *gInstalled : gDefault; }
// Only the address is kept: the installed object must live as long as Get() can return it.
void RtcScriptServices_G::Install(const RtcScriptServices_G* services) { gInstalled = services; }
