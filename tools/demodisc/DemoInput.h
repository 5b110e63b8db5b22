#pragma once
// The demo disc's scripted input, DEMO.INP (the line format of --input),
// counted in the program's frames (50 a second on the demo's console):
// Remote 0 holds A for 30 frames in every 60 of the first 300 (the first
// press skips the caution video once it may be skipped, at 1.5 s; the
// others come while the level loads and fades in, which holds the player),
// moves the pointer across the screen from left to right, and once INTRO is
// over walks the player: the stick goes forward from rest to full over a
// second, is held a second, then let go, so the player walks, runs, comes to
// the run's end and waits. Then A is pressed twice: the player jumps and,
// on its way down, jumps again, and lands in the wait.
#include <cstdint>
#include <string>

#include "tools/demodisc/DemoTextFile.h"

namespace DemoInput {

constexpr const char* kFile = "DEMO.INP";
// The frame of a fixed-frame run by which the start-up has played (the
// caution video, the strap, the front end, the level and its cut-scene
// INTRO) and the `--exec` lines start to run: the feature runs' scripted
// inputs are laid out from it, so a change of the start-up's length moves
// this one figure.
constexpr long kPlayStart = 634;
constexpr long kFrames = 960;
// The presses of A of the first seconds end here.
constexpr long kPressesEnd = 300;
// The stick's ramp starts, reaches full and is let go at these frames: the
// cut-scene, after the caution video and the strap, ends near frame 610.
constexpr long kRampStart = 620;
constexpr long kRampFull = 680;
constexpr long kRelease = 740;
// The jump's press and the double jump's, each held this many frames: the
// second comes on the way down (the jump peaks 0.25 s after its start and
// is more than 0.45 above the ground until 0.44 s).
constexpr long kJump = 820;
constexpr long kDoubleJump = 836;
constexpr long kJumpPressFrames = 4;

using Frame = DemoTextFile::Pad;

// Channel 0's state in a frame of the script (the last one after its end),
// the pointer always on the screen.
Frame At(long frame);
std::string Text();
// Writes DEMO.INP and the input bindings (DemoBindings) under the disc root.
bool WriteFile(const std::string& root, std::string& error);

}  // namespace DemoInput
