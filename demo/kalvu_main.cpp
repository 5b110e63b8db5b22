// kalvu: the game on the engine, with our host layer standing in for the console.
#include "engine/program/Program_K.h"
#include "game/menus/GameLayer_G.h"

int main(int argc, char** argv) { return KalvuMain(argc, argv, GameLayer_G()); }
