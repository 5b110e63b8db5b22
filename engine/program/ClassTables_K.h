#pragma once
// The registry of every class the program creates by name: the engine's
// classes, the platform's bindings of its subclasses to engine names and, last,
// the game layer's classes.
#include "engine/core/ClassManager_K.h"

struct ClassRow_K {
  const char* name;
  const char* parent;
  ClassFactory_K factory;  // null: an abstract name, or a class not built yet
};

// A row of the engine's agent classes, which the script manager registers
// when it starts: its class's declaration of behaviours runs first.
class ABC_CategoryList;
struct AgentClassRow_K {
  const char* name;
  const char* parent;
  ClassFactory_K factory;     // null: a class not built yet
  void (*initClass)();        // null with it
  ABC_CategoryList* categories;
};

void RegisterClasses();
void RegisterLowLevelClasses();

// The rows, in registration order, for inspection.
const ClassRow_K* GetEngineClassRows(long& count);
const ClassRow_K* GetLowLevelClassRows(long& count);
const AgentClassRow_K* GetEngineAgentClassRows(long& count);
