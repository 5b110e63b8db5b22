#pragma once
// The game layer's entry points into the program's start-up and close.
#include "engine/program/GameLayer_K.h"

void GetFlagsFromGame();
void RegisterGameClasses();
void GameProgramInit();
void RegisterGameCommands();
void GameProgramClose();

// The game layer as the program entry takes it.
GameLayer_K GameLayer_G();
