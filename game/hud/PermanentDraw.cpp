/*
 * Checks for a disc error at each draw and keeps the program paused while one lasts. The
 * constructor hands the static Draw to the renderer, so the state lives in file-level variables
 * and not in the object. A nonzero gShown marks that Draw has taken the pause, which pairs each
 * pause with one release.
 */
#include "game/hud/PermanentDraw.h"

#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/platform/HomeButtonMgr_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Renderer_K.h"

long PermanentDrawCurError = 0;

namespace {
long gShown = 0;
float gRetryTimer = 0.0f;
}  // namespace

BaseObject_K* PermanentDraw::NewObject() { return NewObjectOf<PermanentDraw>(); }

PermanentDraw::PermanentDraw() {
  if (gData.MainRdr) gData.MainRdr->permanentDraw = PermanentDraw::Draw;
}

// Codes 2 to 6 pass unchanged, while 1, 7 or a negative one gives 4. The result is never 0, which
// leaves 0 free to mean that nothing is shown.
long PermanentDraw::ShownCode(long error) { return (error < 2 || error > 6) ? 4 : error; }

void PermanentDraw::ResetShown() {
  gShown = 0;
  PermanentDrawCurError = 0;
  gRetryTimer = 0.0f;
}

long PermanentDraw::CurrentError() {
  if (const long home = GetHomeButtonMgrDiskError()) return home;
  const long movie = gData.MovieMgr ? static_cast<long>(gData.MovieMgr->GetLastError()) : 0;
  if (movie != 0) return movie;
  return gData.StreamMgr ? gData.StreamMgr->GetError() : 0;
}

void PermanentDraw::Draw(float dt) {
  DrawBanIcon(DrawInfo_K());
  const long error = CurrentError();
  PermanentDrawCurError = error;
  if (error == 0) {
    if (gShown) {
      std::printf("Disc error cleared\n");
      ProgramUnPause();
      gShown = 0;
    }
    return;
  }
  if (!gShown) {
    ProgramPause();
    gRetryTimer = 0.0f;
  }
  // Compares shown codes, so a change from error 1 to error 9 prints nothing new: both show 4.
  if (ShownCode(error) != gShown) {
    gShown = ShownCode(error);
    std::fprintf(stderr, "Disc error %ld\n", gShown);
  }
  // The timer was zeroed with the pause, so the first retry goes out on the error's first frame.
  if (gRetryTimer <= 0.0f) {
    if (gData.StreamMgr && !gData.StreamMgr->IsRetryAcknowledged()) gData.StreamMgr->RequestRetry();
    // A video the Home Button Menu paused waits for the disc the menu checks.
    if (gData.MovieMgr && GetHomeButtonMgrState().checkingError == -1) gData.MovieMgr->Retry();
    gRetryTimer = 0.6f;
  } else {
    gRetryTimer -= dt;
  }
}
