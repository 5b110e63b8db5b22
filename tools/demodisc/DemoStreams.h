#pragma once
// The demo disc's streamed sound: "MUSIC/DEMO.VAI", a looping chord of one
// 16 KB block a channel (0.896 s at 32 kHz), and the dialogue big file of
// language 1, "MUSIC/DIALOG/01.SGC", with the lines "TT 1" and "TT 2" (what
// "PlayDIalog 1" and "PlayDIalog 2" play).
#include <string>

namespace DemoStreams {

inline constexpr const char* kMusic = "MUSIC\\DEMO";
inline constexpr const char* kMusicFile = "MUSIC/DEMO.VAI";
inline constexpr const char* kDialogueFile = "MUSIC/DIALOG/01.SGC";
inline constexpr const char* kLine1 = "TT 1";
inline constexpr const char* kLine2 = "TT 2";
inline constexpr double kLine1Seconds = 0.6;
inline constexpr double kLine2Seconds = 1.2;

bool WriteFiles(const std::string& root, std::string& error);

}  // namespace DemoStreams
