/*
 * Passes the overlay's requests to the game manager, the console and the program's flags and time,
 * testing both pointers on each call so that a request made before they exist draws nothing.
 */
#include "engine/program/ProgramRendererServices_K.h"

#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"

void ProgramRendererServices_K::DebugDisplay(Viewport_K* viewport) const {
  if (gData.GameMgr) gData.GameMgr->DebugDisplay(viewport);
}

void ProgramRendererServices_K::DrawConsole(DrawInfo_K& info) const {
  if (gData.Cons) gData.Cons->Draw(&info);
}

const char* ProgramRendererServices_K::GetConsoleMessages() const {
  return gData.Cons ? gData.Cons->GetMessageBuffer() : nullptr;
}

// Sets FlagLevel to 15 but only adds bits to ProgramFlags, so flags already on stay on.
void ProgramRendererServices_K::SetDefaultFlags() const { ProgramDefaultFlag(); }

float ProgramRendererServices_K::GetTotalTime() const { return gData.TotalTime; }

void ProgramRendererServices_K::Install() {
  static const ProgramRendererServices_K services;
  RendererServices_K::Install(&services);
}
