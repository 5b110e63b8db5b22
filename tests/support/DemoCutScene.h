#pragma once
// The demo's cut-scene INTRO, played by the game's cut-scene agent, holds the
// console's lines and the players while it plays: tests that push lines or
// move the player right after the start-up end it as soon as it starts.
#include "engine/agents/RtcAgent_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"

inline void EndDemoCutScene() {
  Game_K* g = gData.GameMgr && gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr;
  if (!g) return;
  for (int f = 0; f < 30 && !g->IsRtcActive(0); ++f) _CoreMainLoop();
  if (RtcAgent_K* a = RtcAgent_KHdl(g->GetRtcAgent(0)).GetPtr(); a && a->IsPlaying()) a->End();
}
