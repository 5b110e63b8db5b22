/*
 * Hosts the whole program inside a fuzzing process: it is started once, then reused for every
 * input. The first StartProgram call builds a temporary disc folder and brings the program up
 * headless on it; later calls return at once. A target then writes its input to that disc or hands
 * it to the console, runs main-loop frames until its work is done or a bound is reached, and calls
 * Reset. Since globals survive from one input to the next, Reset must undo what an input left.
 */
#include "fuzz/FuzzProgram.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/HandleStream_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Timer_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/StreamFile_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/GCConsole_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/menus/GameLayer_G.h"
#include "host/disc/Disc.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

namespace fuzz {
namespace {

std::string gRoot;
bool gStarted = false;

// The demo disc named by KALVU_FUZZ_DISC is copied in, so that inputs may
// name its files.
void MakeDisc() {
  namespace fs = std::filesystem;
  // In memory when the host has it: every input is written to the disc.
  char shm[] = "/dev/shm/kalvu-fuzz-XXXXXX";
  char tmp[] = "/tmp/kalvu-fuzz-XXXXXX";
  // mkdtemp fills in the X's in place, so both templates are writable local arrays; gRoot takes
  // its own copy before they go out of scope.
  const char* dir = mkdtemp(shm);
  if (!dir) dir = mkdtemp(tmp);
  if (!dir) std::abort();
  gRoot = dir;
  // With an error code these calls report failure without throwing, so a failed copy still leaves
  // a disc to run on.
  std::error_code ec;
  if (const char* demo = std::getenv("KALVU_FUZZ_DISC"))
    fs::copy(demo, gRoot, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  fs::create_directories(fs::path(gRoot) / "WORLD", ec);
  fs::create_directories(fs::path(gRoot) / "FLASH", ec);
  // gRoot was constructed before this registration, so it is still alive when the handler runs at
  // normal exit.
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(gRoot, ignored);
  });
}

}  // namespace

void StartProgram() {
  if (gStarted) return;
  gStarted = true;
  MakeDisc();
  host::Options options;
  options.headless = true;
  options.fixedFrame = true;
  options.disc = gRoot;
  options.flash = gRoot + "/FLASH";
  options.shots = gRoot;  // screen shots of the inputs go with the disc
  host::SetOptions(options);
  SetGameLayer(GameLayer_G());
  host::os::Init();
  ExceptionLog_K::SetEcho(false);
  MemManager.Init();
  gData.PlatformFlags = 0;
  if (GetGameLayer().GetFlagsFromGame) GetGameLayer().GetFlagsFromGame();
  gData.FixedFrames = 1.0f;
  auto* console = K_NEW("GCConsole_K") GCConsole_K();
  gData.Cons = console;
  if (!console->InitConsole()) std::abort();
  gData.Cons->Init();
  gData.Cons->SetVar("_REVO");
  gData.Cons->SetVar("_FORCEBFREAD");
  MathInitTables();
  gData.BFRootPath.StrCpy(".\\");
  host::disc::Init(gRoot.c_str());
  ProgramInit();
  gData.LastTime = GetAbsoluteTime();
}

const std::string& DiscRoot() { return gRoot; }

// Truncation keeps the tail of a longer earlier input out of a shorter one. The stream closes on
// return, so the bytes are written out before the caller opens the file.
void WriteDiscFile(const std::string& name, const uint8_t* data, std::size_t size) {
  std::ofstream out(gRoot + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void RunFrames(int max, const std::function<bool()>& done) {
  // The test comes before each frame: if done already holds, no frame runs. Without a predicate
  // all max frames run, so RunFrames(3) runs three.
  for (int f = 0; f < max && !(done && done()); ++f) _CoreMainLoop();
}

void Reset() {
  ResetPressed = WiiShutDownPressed = WiiReturnMenuPressed = false;
  host::os::ClearHandOver();
  // Games go from the last index down; a refused removal ends the loop, which would otherwise
  // never finish.
  if (GameManager_K* games = gData.GameMgr)
    while (games->GetGameCount() > 0)
      if (!games->RemoveGame(games->GetGameCount() - 1, true)) break;
  if (WorldManager_K* worlds = gData.WorldMgr)
    for (long id = 0; id < worlds->GetMark(); ++id)
      if (worlds->IsIdUsed(id)) worlds->RemoveWorld(worlds->GetWorldHdl(id), true);
  if (Console_K* cons = gData.Cons) {
    // Queued commands are popped and dropped unexecuted, so none runs during the next input.
    char line[CommandQueue_K::kLineSize];
    while (cons->PopCommand(line)) {
    }
    if (ConsoleInterp_K* interp = cons->GetInterp()) gData.ClassMgr->DeleteHandle(interp->GetHandle());
    cons->CloseBlocks(0, "fuzz input");
    cons->Flag &= CONSOLE_PLATFORM;
  }
  if (ClassManager_K* cm = gData.ClassMgr) {
    // A reader that did not end within the frames given stops where it is.
    if (auto* reader = dynamic_cast<StreamFile_K*>(cm->GetPtr(cm->GetBigFileReader())))
      if (reader->IsActive()) reader->Abort();
    cm->bigFileReading = false;
    HandleManager_K::HandleStream.Reset();
    cm->CheckHandles();
  }
  gData.BlockFrame = false;
  gData.TimeFactor = 1.0f;
  gData.FixedFrames = 1.0f;
}

}  // namespace fuzz
