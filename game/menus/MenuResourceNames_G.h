#pragma once
// The fixed ids of the menus' dialogs, frames and buttons. The dialog code
// names its buttons by these ids and the menu script names them by words:
// an id is the index of its name in its table, so the tables are never
// sorted or thinned. A frame or button name counts only together with the
// dialog it belongs to ("VALIDOK" is a different button in each dialog).
// The ids are constants of the program; the texts stay beside them so that
// console lines can name what they speak of.
#include <array>

#include "engine/core/Name_K.h"

inline constexpr long kNbMenuDialogs = 72;
inline constexpr long kNbMenuFrames = 24;
inline constexpr long kNbMenuButtons = 780;

// Name of dialog id i.
extern const std::array<Name_K, kNbMenuDialogs> DialogNames;
// Name of frame id i, and the name of the dialog it belongs to.
extern const std::array<Name_K, kNbMenuFrames> FrameNames;
extern const std::array<Name_K, kNbMenuFrames> DialogFrameNames;
// Name of button id i, and the name of the dialog it belongs to.
extern const std::array<Name_K, kNbMenuButtons> ButtonNames;
extern const std::array<Name_K, kNbMenuButtons> DialogButtonNames;

// The texts of the ids, null outside the tables.
const char* DialogNameText(long dialog);
const char* FrameNameText(long frame);
const char* ButtonNameText(long button);
// The dialog id a frame or a button belongs to, -1 outside the tables.
long DialogOfFrame(long frame);
long DialogOfButton(long button);

// The first id, in index order, whose name is `name` (and whose dialog is
// `dialog`, the name of the dialog being built); -1 when none.
long FindDialogId(const Name_K& name);
long FindFrameId(const Name_K& name, const Name_K& dialog);
long FindButtonId(const Name_K& name, const Name_K& dialog);
