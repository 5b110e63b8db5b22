#pragma once
// The registry of the game's agent classes. Each class first declares its
// behaviours into its class-wide category holders, then is registered with
// the class manager under its name and its parent's; every chain of parents
// ends in the engine's agent classes, so the script manager makes agents of
// all of them.

struct AgentClassRow_G {
  const char* name;
  const char* parent;
};

// The rows in registration order.
const AgentClassRow_G* GetGameAgentClassRows(long& count);

// Row by row, the class's declaration of behaviours and then its
// registration; a parent may come after its child.
void InitGameScriptClasses();
// Gives every class's category holders back to the script manager's reserve.
// Nothing is unregistered.
void ShutGameScriptClasses();
