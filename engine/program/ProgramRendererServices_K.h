#pragma once
// The program's answers to what the renderer's overlay asks: the game
// manager, the console and the program's flags and time of the global record.
#include "engine/render/RendererServices_K.h"

class ProgramRendererServices_K : public RendererServices_K {
 public:
  void DebugDisplay(Viewport_K* viewport) const override;
  void DrawConsole(DrawInfo_K& info) const override;
  const char* GetConsoleMessages() const override;
  void SetDefaultFlags() const override;
  float GetTotalTime() const override;

  // Hands the renderer the program's answers; the global record does it when built.
  static void Install();
};
