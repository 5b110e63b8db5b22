// The player's movement extras (speed-up, blinking, footprints, dialogue).
// Until they are built a frame adds nothing and the effects only end.
#include "game/creatures/CreaturesMove_G.h"

void CreaturesMove_G::Update_Rat(float, PCommand_K&) {}

void CreaturesMove_G::StopSpeeded() {
  isSpeeded = 0;
  speededTime = -1.0f;
}

void CreaturesMove_G::StopFlashing() {
  isFlashing = 0;
  flashTimeLeft = -1.0f;
}

void CreaturesMove_G::PlayDialog() {}
