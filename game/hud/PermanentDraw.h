#pragma once
// The overlay drawn over everything every frame: while a disc error lasts it
// pauses the program, shows the error and asks the stream service to retry
// every 0.6 s of frame time; when the error is gone the pause ends. The
// script manager makes one object of it, which hands the overlay to the
// renderer.
#include "game/hud/BaseInGameDatas_G.h"

class PermanentDraw : public BaseInGameDatas_G {
 public:
  static BaseObject_K* NewObject();
  PermanentDraw();

  static void Draw(float dt);
  // The code shown for an error: codes outside 2 to 6 are shown as 4.
  static long ShownCode(long error);
  // Forgets the error shown (for a new run).
  static void ResetShown();
};
