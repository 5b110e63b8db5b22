#pragma once
// Absolute time in seconds from the console's 32-bit tick counter. The counter
// wraps, so a difference taken across the wrap is negative (the frame-time
// clamp absorbs it).
float GetAbsoluteTime();
void CalibrateTimer();
