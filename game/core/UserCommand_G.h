#pragma once
// The game's console commands: one table of the 167 names in registration
// order. The declaration commands of the data scripts are handled here; the
// handlers of the other commands are given by the code that owns them (the
// layers above hand theirs in before registration), and a command whose
// handler has not been given refuses its line.
#include "engine/core/ConsoleSink_K.h"

struct GameCommand_G {
  const char* name;
  ConsoleHandler_K handler;
};

constexpr long kNbGameCommands = 167;
// The table, in registration order.
const GameCommand_G* GetGameCommands_G();
// Gives the handler of a command of the table (by name, ignoring case);
// false for a name the table does not hold. Takes effect at registration.
bool ProvideGameCommand_G(const char* name, ConsoleHandler_K handler);
// The same for a handler built in its own file of this folder: it stands for
// the row's own, and a handler given with ProvideGameCommand_G still wins.
bool SetGameCommandHandler_G(const char* name, ConsoleHandler_K handler);
// The handler registration will use for a row.
ConsoleHandler_K GetGameCommandHandler_G(long row);
// Registers the 167 commands with the console, in order.
void RegisterUserCommand();
