#include "game/core/RtcScriptServices_G.h"

#include "engine/core/CoreGlobals_K.h"
#include "engine/agents/ABC_ScriptManager.h"

namespace {
const RtcScriptServices_G gDefault;
const RtcScriptServices_G* gInstalled = nullptr;

// Without a HUD a fade has nothing to show: its end comes on the next pass.
void EndAtOnce(ABC_AgentHdl agent, int msg, unsigned long param) {
  ABC_Agent* a = agent.GetPtr();
  if (!a || msg == 0 || !gCore->ScriptMgr) return;
  gCore->ScriptMgr->SendTimed(msg, a, 0.0f, static_cast<float>(param));
}
}  // namespace

void RtcScriptServices_G::StartFadeToBlack(float, ABC_AgentHdl agent, int msg, unsigned long param, bool, bool,
                                           bool) const {
  EndAtOnce(agent, msg, param);
}

void RtcScriptServices_G::StartFadeFromBlack(float, ABC_AgentHdl agent, int msg, unsigned long param, bool, bool,
                                             bool) const {
  EndAtOnce(agent, msg, param);
}

const RtcScriptServices_G& RtcScriptServices_G::Get() { return gInstalled ? *gInstalled : gDefault; }
void RtcScriptServices_G::Install(const RtcScriptServices_G* services) { gInstalled = services; }
