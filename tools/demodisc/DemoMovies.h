#pragma once
// The demo disc's videos, written with tools/movie: the caution video of each
// video standard ("VIDEOS/NTSC/Caution_US.BIK", "VIDEOS/PAL/Caution_UK.BIK",
// 2 s, a 4:3 picture with two sound tracks) and the story video "STRAP" (1 s,
// 16:9, one track), which "PlayMOVie STRAP" plays from the disc's root. The
// start-up's "ChoosePlayMovie STRAP" looks in the folder of the console's
// video standard for the strap of its language: the disc carries the same
// strap there for each of its two languages, English ("_US") and French
// ("_FR"); the chooser locks the Home Button Menu only before it looks for a
// language's strap, so none lies there under the bare name.
#include <cstdint>
#include <string>

namespace DemoMovies {

inline constexpr const char* kCautionNtsc = "VIDEOS/NTSC/Caution_US.BIK";
inline constexpr const char* kCautionPal = "VIDEOS/PAL/Caution_UK.BIK";
inline constexpr const char* kStrap = "STRAP";
inline constexpr const char* kStrapFile = "STRAP.BIK";
// The strap where the chooser finds it, by video standard and language.
inline constexpr const char* kStrapChosen[] = {"VIDEOS/NTSC/STRAP_US.BIK", "VIDEOS/NTSC/STRAP_FR.BIK",
                                               "VIDEOS/PAL/STRAP_US.BIK", "VIDEOS/PAL/STRAP_FR.BIK"};
// The caution picture: a 4:3 frame of one colour (Y, U, V), an orange.
inline constexpr uint8_t kCautionYuv[3] = {150, 60, 190};
// The story picture: 16:9, a blue.
inline constexpr uint8_t kStrapYuv[3] = {60, 200, 110};
inline constexpr int kCautionWidth = 320, kCautionHeight = 240;
inline constexpr int kStrapWidth = 320, kStrapHeight = 180;

bool WriteFiles(const std::string& root, std::string& error);

}  // namespace DemoMovies
