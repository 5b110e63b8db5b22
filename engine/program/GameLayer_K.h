#pragma once
// The entry points of the game layer, handed to the program entry by the
// executable so that the engine never depends on the game. A missing entry
// does nothing.
struct GameLayer_K {
  void (*GetFlagsFromGame)() = nullptr;
  void (*RegisterGameClasses)() = nullptr;
  void (*GameProgramInit)() = nullptr;
  void (*RegisterGameCommands)() = nullptr;
  void (*GameProgramClose)() = nullptr;
};

void SetGameLayer(const GameLayer_K& layer);
const GameLayer_K& GetGameLayer();
