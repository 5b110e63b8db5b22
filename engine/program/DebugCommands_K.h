#pragma once
// The development commands: switches over the program flag word (the bits
// the renderer, the sound and movie players, the input and the console test),
// screen shots, display settings and memory reports.
#include <cstdint>

// Registers the commands with the console; run by the global registration.
void RegisterDebugCommand();

extern uint8_t FLAG_BoxPatchClip;
extern float PreviousTime;
// The number of the next screen shot taken without a name.
extern int32_t ScreenShotCounter;
