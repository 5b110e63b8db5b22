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

void RegisterClasses();
void RegisterLowLevelClasses();

// The rows, in registration order, for inspection (the agent classes are the
// script manager's: GetEngineAgentClassRows).
const ClassRow_K* GetEngineClassRows(long& count);
const ClassRow_K* GetLowLevelClassRows(long& count);
