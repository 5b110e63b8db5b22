#include "tests/support/ProgramFixture.h"

#include <new>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/program/GCConsole_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/gfx/Gfx.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

void ResetGlobals() {
  gData.~GCGlobals();
  new (&gData) GCGlobals();
  // The language state and the tunables live outside the record.
  Language_K::Reset();
  ReadParameters(-1);
}

void HostFixture::ResetRecord() { ResetGlobals(); }

void HostFixture::SetUp() {
  // The program's renderer records what it is asked; tests that look at the
  // picture open a GL device themselves (HostFixture::UseGlDevice).
  const host::gfx::Kind recording = host::gfx::Kind::Recording;
  host::gfx::SetProgramKind(&recording);
  CoreFixture::SetUp();
}

void HostFixture::TearDown() {
  SetPhaseObserver(nullptr);
  SetInitFailureForTests(nullptr);
  CoreFixture::TearDown();
  host::gfx::SetProgramKind(nullptr);
  host::gfx::SetReporter(nullptr);
}

void HostFixture::UseGlDevice() {
  const host::gfx::Kind headless = host::gfx::Kind::Headless;
  host::gfx::SetProgramKind(&headless);
}

void ProgramFixture::SetUp() {
  HostFixture::SetUp();
  // A death test's child ends without cleaning up: it runs with no flash
  // folder rather than leave one behind. (Its test may choose the threadsafe
  // style only in its body, after this runs.)
  const bool deathChild = !GTEST_FLAG_GET(internal_run_death_test).empty() || testing::internal::InDeathTestChild();
  if (host::GetOptions().flash.empty() && !deathChild)
    flash = std::make_unique<TempFlash>();
}

namespace {
constexpr uint32_t kVideosOff = 0x200;  // the program's switch
}  // namespace

void ProgramFixture::PlayVideos(bool on) {
  if (on)
    gData.ProgramFlags &= ~kVideosOff;
  else
    gData.ProgramFlags |= kVideosOff;
}

void ProgramFixture::Start() {
  PlayVideos(playVideos);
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
  flash.reset();
  HostFixture::TearDown();
}
