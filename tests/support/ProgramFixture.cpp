#include "tests/support/ProgramFixture.h"

#include <new>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "engine/program/GCConsole_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/gfx/Gfx.h"
#include "host/os/Os.h"

uint32_t FakeClock::ticks = 0;

void FakeClock::Install(uint32_t start) {
  ticks = start;
  host::os::SetTickSource([] { return ticks; });
}
void FakeClock::Uninstall() { host::os::SetTickSource(nullptr); }
void FakeClock::AdvanceSeconds(double s) { ticks += static_cast<uint32_t>(s * host::os::kTickRate + 0.5); }
void FakeClock::Set(uint32_t t) { ticks = t; }

void ResetGlobals() {
  gData.~GCGlobals();
  new (&gData) GCGlobals();
}

void HostFixture::SetUp() {
  options.headless = true;
  options.fixedFrame = true;
  options.disc = KALVU_TEST_DATA;
  host::SetOptions(options);
  // The program's renderer records what it is asked; tests that look at the
  // picture open a GL device themselves (HostFixture::UseGlDevice).
  const host::gfx::Kind recording = host::gfx::Kind::Recording;
  host::gfx::SetProgramKind(&recording);
  host::os::Init();
  // Objects of the test may already live in the heap (fixture members): the
  // heap is set up once and kept, unless an earlier test ran the whole program,
  // whose shut-down gave its arena back.
  if (!MemManager.GetHeapBase() || MemManager.GetHeapBase() != host::os::GetArenaLo()) MemManager.Init();
  ResetGlobals();
  ExceptionLog_K::Clear();
}

void HostFixture::TearDown() {
  SetPhaseObserver(nullptr);
  SetInitFailureForTests(nullptr);
  FakeClock::Uninstall();
  ResetGlobals();
  host::gfx::SetProgramKind(nullptr);
  host::gfx::SetReporter(nullptr);
}

void HostFixture::UseGlDevice() {
  const host::gfx::Kind headless = host::gfx::Kind::Headless;
  host::gfx::SetProgramKind(&headless);
}

void ProgramFixture::SetUp() { HostFixture::SetUp(); }

void ProgramFixture::Start() {
  if (!gData.Cons) gData.Cons = K_NEW("GCConsole_K") GCConsole_K();
  gData.Cons->Init();
  testing::internal::CaptureStdout();  // the memory status blocks
  ProgramInit();
  testing::internal::GetCapturedStdout();
  started = true;
}

void ProgramFixture::TearDown() {
  if (started) CloseProgram();
  delete gData.Cons;
  gData.Cons = nullptr;
  HostFixture::TearDown();
}
