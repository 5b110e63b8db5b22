/*
 * Restarts the host layer with a new arena size, then initialises the memory manager again.
 */
#include "tests/support/HeapProbe.h"

#include "engine/core/Memory_K.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

void UseHeapOf(std::size_t bytes) {
  host::Options o = host::GetOptions();
  o.mainArenaBytes = bytes;
  host::SetOptions(o);
  host::os::Shut();
  host::os::Init();
  MemManager.Init();
}
