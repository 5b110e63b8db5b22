#pragma once
// The console commands that play cut-scenes from scripts, keep cut-scenes
// loaded ahead for missions that chain them, make a script wait for a
// cut-scene's end, and drive the head-up display's fader and cinema strips.
#include <cstdint>

// The slot the next preloaded cut-scene takes, less one; -1 when none is
// being preloaded ("INITPreLoadingRTC", "SHUTPreLoadingRTC").
extern int8_t gPreloadRtcSlot;

// Hands the commands' handlers to the game's command table.
void ProvideRtcCommands_G();
