/*
 * Holds the table that ties actions to controls, and declares the function that prints it as a
 * script. The table is the single source of the script: a row changed here changes the line that
 * Text() writes, with no other code to keep in step.
 */
#pragma once
// The demo disc's input bindings, input/input.REV: one "InputDefAdd" line
// for each of the game's 49 named actions, binding it to one or two of the
// Remote's and Nunchuk's controls.
#include <string>

namespace DemoBindings {

inline constexpr const char* kFile = "input/input.REV";

// One row of the table. The strings are printed as they stand with single spaces between them, so
// a name with a space in it would read as two words. The action and the first control are printed
// without a null test and must be set.
struct Binding {
  const char* action;
  const char* first;
  const char* second;  // null: one control only
};

// A control may serve several actions: A is JUMP, CONTEXT_USE, MINIGAME_0 and MENU_VALID. The row
// for SEARCH has two controls and becomes "InputDefAdd SEARCH C Z".
inline constexpr Binding kBindings[] = {
    {"LEFT_ACTION", "ANALOG_LEFT", nullptr},   {"RIGHT_ACTION", "ANALOG_RIGHT", nullptr},
    {"UP_ACTION", "ANALOG_UP", nullptr},       {"DOWN_ACTION", "ANALOG_DOWN", nullptr},
    {"CAMERA_LEFT_ACTION", "LEFT", nullptr},   {"CAMERA_RIGHT_ACTION", "RIGHT", nullptr},
    {"CAMERA_UP_ACTION", "UP", nullptr},       {"CAMERA_DOWN_ACTION", "DOWN", nullptr},
    {"CAMERA_RESET", "C", nullptr},            {"PAUSE_MODE", "PLUS", nullptr},
    {"INFOS", "MINUS", nullptr},               {"CONTEXT", "B", nullptr},
    {"JUMP", "A", nullptr},                    {"FIGHT", "B", nullptr},
    {"DASH", "Z", nullptr},                    {"SEARCH", "C", "Z"},
    {"HUD", "1", nullptr},                     {"CONTEXT_AGRIP", "Z", nullptr},
    {"CONTEXT_USE", "A", nullptr},             {"CONTEXT_UNUSE", "B", nullptr},
    {"MINIGAME_0", "A", nullptr},              {"MINIGAME_1", "B", nullptr},
    {"MINIGAME_2", "1", nullptr},              {"MINIGAME_3", "2", nullptr},
    {"MINIGAME_4", "UP", nullptr},             {"MINIGAME_5", "DOWN", nullptr},
    {"MINIGAME_6", "LEFT", nullptr},           {"MINIGAME_7", "RIGHT", nullptr},
    {"WII_RACC_X", "ANALOG_RACC_X", nullptr},  {"WII_RACC_Y", "ANALOG_RACC_Y", nullptr},
    {"WII_RACC_Z", "ANALOG_RACC_Z", nullptr},  {"WII_RPOINT_X", "ANALOG_RPOINT_X", nullptr},
    {"WII_RPOINT_Y", "ANALOG_RPOINT_Y", nullptr}, {"WII_RDIST", "ANALOG_RDIST", nullptr},
    {"WII_LACC_X", "ANALOG_LACC_X", nullptr},  {"WII_LACC_Y", "ANALOG_LACC_Y", nullptr},
    {"WII_LACC_Z", "ANALOG_LACC_Z", nullptr},  {"MENU_UP", "UP", "ANALOG_UP"},
    {"MENU_DOWN", "DOWN", "ANALOG_DOWN"},      {"MENU_RIGHT", "RIGHT", "ANALOG_RIGHT"},
    {"MENU_LEFT", "LEFT", "ANALOG_LEFT"},      {"MENU_VALID", "A", nullptr},
    {"MENU_CANCEL", "B", nullptr},             {"MENU_BACK", "B", nullptr},
    {"MENU_VALI2", "2", nullptr},              {"MENU_L1", "MINUS", nullptr},
    {"MENU_R1", "PLUS", nullptr},              {"MENU_START", "PLUS", nullptr},
    {"MENU_SELECT", "MINUS", nullptr},
};
// Stops the build when a row is added or lost. It counts rows and does not notice a misspelt or
// repeated action.
static_assert(sizeof kBindings / sizeof kBindings[0] == 49, "one line for each named action");

// The script; DemoInput writes it beside the scripted input.
std::string Text();

}  // namespace DemoBindings
