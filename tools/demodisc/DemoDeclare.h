#pragma once
// The demo disc's declaration script, DECLARE.TSC, run by USER.TSC before the
// level opens when the game layer is in place: the menu level MENU02, the
// level DEMO with its cut-scene INTRO, music and ten missions of several
// kinds (all of them playable on this console but the dream, declared for
// other consoles), the character PLAYER01, two story steps with their
// missions, four unlock rules (the level itself is always open: the
// play-through tester plays only missions of open levels), two languages,
// one dialogue group and one level-menu entry.
#include <string>

namespace DemoDeclare {

constexpr const char* kFile = "DECLARE.TSC";
// The console variable the game's commands set; USER.TSC runs the script
// only under it, so that the engine alone reads the same disc.
constexpr const char* kGameVar = "GAMELAYER";

std::string Text();
bool WriteFile(const std::string& root, std::string& error);

}  // namespace DemoDeclare
