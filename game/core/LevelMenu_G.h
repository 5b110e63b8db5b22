#pragma once
// One entry of the level-selection menus: the button's text, the level, up to
// four character classes and the mission to open before playing; GetCommand
// builds the line its button pushes.
#include "engine/core/DynArray_K.h"

class MissionDef_G;

class LevelMenu_G {
 public:
  static constexpr long kTextMax = 31;
  static constexpr long kLevelMax = 35;
  static constexpr long kCharMax = 8;
  static constexpr long kNbChars = 4;

  // "PlayLevelMulti <level> <names...>" with two names or more, else
  // "PlayLevel <level> <name>".
  void GetCommand(char* out, unsigned long size) const;

  char text[kTextMax + 1] = {};
  char level[kLevelMax + 1] = {};
  char chars[kNbChars][kCharMax + 1] = {};
  MissionDef_G* mission = nullptr;
};

// The demo's level-selection entries have the same form.
using LevelDemoMenu_G = LevelMenu_G;

// A movie the movie-choice menu offers.
struct MenuMpegText {
  static constexpr long kNameMax = 15;
  char name[kNameMax + 1] = {};
};
