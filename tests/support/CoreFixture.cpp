#include "tests/support/CoreFixture.h"

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "host/os/Os.h"

uint32_t FakeClock::ticks = 0;

void FakeClock::Install(uint32_t start) {
  ticks = start;
  host::os::SetTickSource([] { return ticks; });
}
void FakeClock::Uninstall() { host::os::SetTickSource(nullptr); }
void FakeClock::AdvanceSeconds(double s) { ticks += static_cast<uint32_t>(s * host::os::kTickRate + 0.5); }
void FakeClock::Set(uint32_t t) { ticks = t; }

void CoreFixture::ResetRecord() { gCore->ResetCore(); }

void CoreFixture::SetUp() {
  options.headless = true;
  options.fixedFrame = true;
  options.disc = KALVU_TEST_DATA;
  host::SetOptions(options);
  // A new arena (an earlier test ran the whole program, whose shut-down gave
  // its arena back) may be given the old one's address.
  const bool newArena = !host::os::GetArenaLo();
  host::os::Init();
  // Objects of the test may already live in the heap (fixture members): the
  // heap is set up once and kept, unless its arena is new.
  if (newArena || !MemManager.GetHeapBase() || MemManager.GetHeapBase() != host::os::GetArenaLo()) MemManager.Init();
  ResetRecord();
  ExceptionLog_K::Clear();
}

void CoreFixture::TearDown() {
  FakeClock::Uninstall();
  ResetRecord();
}
