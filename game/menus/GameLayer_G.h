#pragma once
// The game layer as the program entry takes it. This folder is the top of
// the game's folders, so it is the one that gathers them: each gives the
// core what the core's registries and script manager ask of it.
#include "engine/program/GameLayer_K.h"

// Every folder gives the core its classes and hooks; running it again gives
// the same.
void ProvideGameClasses_G();

GameLayer_K GameLayer_G();
