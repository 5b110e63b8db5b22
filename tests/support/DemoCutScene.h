#pragma once
// The demo's cut-scene INTRO, played by the game's cut-scene agent, holds the
// console's lines and the players while it plays: tests that push lines or
// move the player right after the start-up end it as soon as it starts, or
// run the start-up script without it.
#include <fstream>
#include <string>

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

// Writes the start-up script `from` to `to` without its cut-scene (from its
// big file on), ending instead with the fade in from black that INTRO gives
// the shared display, which holds the player while it is black; false when
// the script has no INTRO.
inline bool WriteStartUpWithoutCutScene(const std::string& from, const std::string& to) {
  std::ifstream in(from);
  std::ofstream out(to);
  std::string line;
  bool cut = false;
  while (!cut && std::getline(in, line)) {
    cut = line.rfind("OpenBF RTC\\INTRO", 0) == 0;
    if (!cut) out << line << "\n";
  }
  out << "StartFadeFromBlack\n";
  return cut && out.good();
}
