#pragma once
// The platform console: where console output goes on this machine.
#include "engine/program/Console_K.h"

class GCConsole_K : public Console_K {
 public:
  // False when the console cannot be set up; the program then ends.
  virtual bool InitConsole() { return true; }
};
