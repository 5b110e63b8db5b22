#pragma once
// The development switches and cheats of the console: global debug flags the
// other subsystems read, the player's teleport to a dummy, unlocking and
// buying everything, building the packed files, and a character's tunables.
// What they call in classes above this folder, or not built yet, goes
// through the hooks below, filled in at start-up by the code that owns it; a
// command whose hook is empty says so and refuses its line.
#include <cstdint>

extern uint8_t CAM_Debug_Fl;
extern uint8_t ActiveTeleport_Flag;
extern int32_t DummyToGo;
extern char DummyToGoName[16];
extern uint8_t FLAG_PauseDynamics;
extern uint8_t GBL_CheatNoRtc;
extern uint8_t GLB_DebugWhiteFade;
extern uint8_t b_NoFadeAndStrip;
extern uint8_t GBL_PersoSpeed;
extern uint8_t gNoInterface;
extern float BorderMargin;

struct DevCommandHooks_G {
  // The script manager's unlock of every level and ability.
  void (*unlockAll)() = nullptr;
  // Every mission volume checks whether its mission starts by itself.
  void (*checkAutostartMissions)() = nullptr;
  // Builds the packed files of the levels from the given one; the flags
  // choose the characters' files only, or none of them.
  bool (*makeAllLevelsBF)(bool onlyCharacters, bool noCharacters, long level) = nullptr;
  void (*makeRTCBF)(const char* name) = nullptr;
  void (*getMemoryStats)() = nullptr;
  // The player record loses that much life.
  void (*decreaseLife)(long amount) = nullptr;
  // The shop: every purchase owned; the money set (and its flag byte).
  void (*buyAll)() = nullptr;
  void (*setMoney)(long money, uint8_t flag) = nullptr;
  // Inverts the enemy generator's switch.
  void (*switchEnemies)() = nullptr;
  // The main player's parameter base, or -1 without a main player.
  long (*mainPlayerParameterBase)() = nullptr;
};
DevCommandHooks_G& GetDevCommandHooks_G();

// Gives the table the handlers of these commands.
void ProvideDevCommands_G();
