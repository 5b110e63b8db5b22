#pragma once
// The game layer's entry points into the program's start-up and close.
#include <cstdint>

#include "game/core/GameClasses_G.h"

void GetFlagsFromGame();
void GameProgramInit();
void RegisterGameCommands();
void GameProgramClose();

// The program flag word that a flag text gives: the base bits, one set per
// letter found in its place, then the two always on.
uint32_t FlagsFromText(const char* text);

// The game's console commands; the menu system gives its own at start-up.
void RegisterUserCommand();
void ProvideMenuCommands_G(void (*registerMenuCommand)());
