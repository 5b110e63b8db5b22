#pragma once
// The registry of the game's creatable classes that are not agents: the
// movers, the per-game managers, the head-up display and menu objects, the
// records that the boot scripts fill and a few services. A row's registered
// parent serves only inheritance queries by name; it need not be registered
// nor be the built class's own base.

struct GameClassRow_G {
  const char* name;
  const char* parent;
  // The class whose object the factory builds; it differs from the name in
  // three rows.
  const char* builds;
};

// The rows in registration order.
const GameClassRow_G* GetGameClassRows(long& count);

// Registers every row with the class manager, in order: the engine's class
// registration runs this last.
void RegisterGameClasses();
