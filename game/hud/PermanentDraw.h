#pragma once
// The overlay drawn over everything every frame: the Home Button Menu's
// unavailable icon, and while a disc error of that menu, of the movie player
// or of the stream service lasts it pauses the program, shows
// the error and asks both to retry every 0.6 s of frame time; when the error is gone the pause ends. The
// script manager makes one object of it, which hands the overlay to the
// renderer.
#include "game/hud/BaseInGameDatas_G.h"

// The error the overlay shows this frame (0: none), refreshed by its draw.
extern long PermanentDrawCurError;

class PermanentDraw : public BaseInGameDatas_G {
 public:
  static BaseObject_K* NewObject();
  PermanentDraw();

  static void Draw(float dt);
  // The Home Button Menu's disc error, else the movie player's last error,
  // else the stream service's.
  static long CurrentError();
  // The code shown for an error: codes outside 2 to 6 are shown as 4.
  static long ShownCode(long error);
  // Forgets the error shown (for a new run).
  static void ResetShown();
};
