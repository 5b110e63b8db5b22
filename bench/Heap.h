#pragma once
// Lays the engine's heap out anew, for benchmarks that run the program or
// whose data outgrow the console-sized arena. Whatever earlier benchmarks of
// the process left in the old heap is forgotten with the global record that
// pointed into it.
#include <cstddef>
#include <new>

#include "engine/core/Memory_K.h"
#include "engine/program/Globals.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

inline void FreshGlobals() {
  gData.~GCGlobals();
  new (&gData) GCGlobals();
}

// A main arena of at least bytes; a larger one already in place is kept.
inline void UseHeapOfAtLeast(std::size_t bytes) {
  host::Options o = host::GetOptions();
  if (o.mainArenaBytes >= bytes && host::os::GetArenaLo()) return;
  o.mainArenaBytes = bytes;
  host::SetOptions(o);
  host::os::Shut();
  host::os::Init();
  MemManager.Init();
  FreshGlobals();
}
