#pragma once
// The program's own allocations through the global operator new: the calls
// made from the program's code (engine, game, host layer and the library
// templates compiled into them), not those of the shared libraries it loads
// (the GL driver, its compiler, the system libraries).
#include "host/os/Os.h"

// False in the sanitizer builds, whose operator new stays theirs.
bool CountingNew();
host::os::OutsideMemory CountedNewFigures();
