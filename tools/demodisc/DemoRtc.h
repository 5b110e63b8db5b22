#pragma once
// The demo disc's cut-scene "INTRO", in a packed file of its own
// (RTC/INTRO.DRV): 6 s; a created camera whose field of view and roll move,
// the level's "Start_Base", a created character wearing the player's skin
// and playing "PLAYER_WAVE", and a created empty node the script's walk goes
// to; its global track cuts to the camera, opens and
// closes the bars, loops 1.0 to 2.0 twice and switches occlusion off and
// on again. For the game's cut-scene agent it holds a script: a fade from
// black, the strips, a walk of the creature, a dialogue line, the wait for
// the walk, the strips' removal (the level holds the player while they
// show), a skip marker and the script's end.
#include <cstdint>
#include <string>

class BigFileWriter;

namespace DemoRtc {

inline constexpr const char* kBigFile = "RTC/INTRO.DRV";
inline constexpr const char* kName = "INTRO";
inline constexpr float kDuration = 6.0f;
inline constexpr const char* kCamera = "INTRO_CAM";
inline constexpr const char* kCameraNode = "INTRO_CAM_NODE";
inline constexpr const char* kActorNode = "INTRO_ACTOR";
// Where the camera stands (a son of the level's root) and the character
// (a son of "Start_Base").
inline constexpr float kCameraAt[3] = {0, 3, -30};
inline constexpr float kActorAt[3] = {2, 0, 0};
// The camera's field of view from the first key to the last (radians).
inline constexpr float kFovFrom = 0.9f, kFovTo = 0.6f;
// Times of the global track.
inline constexpr float kOcclusionOff = 0.1f, kBarsOpen = 0.2f, kCut = 0.3f;
inline constexpr float kLoopStart = 1.0f, kLoopEnd = 2.0f;
inline constexpr float kBarsClose = 5.0f, kOcclusionOn = 5.5f;
// Script: a skip marker (skipping is allowed until then) and the script's end.
inline constexpr float kSkipFrom = 4.0f, kScriptEnd = 5.9f;
// The script's walker ("CREATURE01", slot 1) walks to the cut-scene's node
// "INTRO_GOAL" (slot 2), a son of the level's root 3 m from where it stands,
// at 1.5 (speed times 100 in the message), and arrives before the timeline's
// end; the character says line 1 (its jaw follows the line's voice).
inline constexpr const char* kWalker = "CREATURE01";
inline constexpr uint32_t kWalkerSlot = 1, kTargetSlot = 2;
inline constexpr const char* kWalkTarget = "INTRO_GOAL";
inline constexpr float kWalkTargetAt[3] = {-26.0f, 0.0f, 23.0f};
inline constexpr uint32_t kWalkSpeed = 150;
inline constexpr uint32_t kDialogueLine = 1;
// Bars: 12 % top and bottom, opened over 10 frames and closed over 10.
inline constexpr uint32_t kBarsPercent = 12;
inline constexpr uint32_t kBarsFrames = 10;

void AddRtc(BigFileWriter& writer);
// Writes RTC/INTRO.DRV under root; false, with a message, on failure.
bool WriteFile(const std::string& root, std::string& error);

}  // namespace DemoRtc
