#include "engine/program/Program_K.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/scene/ObjectBankManager_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/core/Timer_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/VolatileMgr_K.h"
#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/geometry/CollisionFastTriangle_K.h"
#include "engine/platform/AramManager_K.h"
#include "engine/platform/ErrorTable_K.h"
#include "engine/platform/GCMovie_K.h"
#include "engine/platform/GCSoundManager_K.h"
#include "engine/platform/RVInput_K.h"
#include "engine/platform/RVMcManager_K.h"
#include "engine/program/ClassTables_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/EffectManager_K.h"
#include "engine/program/GCConsole_K.h"
#include "engine/program/GlobalCommands_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/NetManager_K.h"
#include "engine/render/GCParticlesManager_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/SurfaceCache_K.h"
#include "engine/render/TextureManager_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/WorldManager_K.h"
#include "host/disc/Disc.h"
#include "host/input/Input.h"
#include "host/input/Script.h"
#include "host/os/Options.h"
#include "host/os/Os.h"
#include "host/syscfg/SysCfg.h"

// Bounds of the executable image, set by the linker.
extern "C" char __executable_start;
extern "C" char end;

namespace {

constexpr unsigned long kMainStack = 307200;
constexpr unsigned long kDebugStack = 65536;
const char* gFailInit = nullptr;

// A manager whose Init failed ends the program with the boxed start-up error.
[[noreturn]] void InitFailed(const char* className) {
  const char* format =
      GetStringTabError(static_cast<LanguageEnum_K>(ConsoleConfiguration::GetLanguage()), SYSERR_STARTUP);
  if (gData.Cons)
    gData.Cons->PrintBoxString(gData.BoxTitle, format, className);
  else
    std::fprintf(stderr, "%s\n", className);
  std::fflush(nullptr);
  std::_Exit(kExitInitFailure);
}

bool ForcedFailure(const char* className) { return gFailInit && !std::strcmp(gFailInit, className); }

// How many of the --exec lines have been pushed.
std::size_t gExecPushed = 0;
// The --exec line pushed last, until its result is known, and the serial of
// the console's queued-line record when it was pushed.
std::string gExecAwaited;
unsigned long gExecSerial = 0;
bool gExecFailed = false;

// The awaited --exec line's result, once the queue has run it: a failure is
// remembered for the exit code, and named (an unknown command is named by
// the console already).
void CheckExecLine() {
  const Console_K* cons = gData.Cons;
  if (gExecAwaited.empty() || !cons) return;
  const Console_K::QueuedResult& last = cons->LastQueuedLine();
  if (last.serial == gExecSerial || gExecAwaited != last.text) return;
  if (!last.ok) {
    gExecFailed = true;
    if (!last.unknown)
      Console_K::PrintErrorString(0, "kalvu: the --exec line '%s' failed (its command gave false)", last.text);
  }
  gExecAwaited.clear();
}

// Creates T into an empty slot; a slot already filled is left alone, its
// initialisation included. With a class name, Init must succeed.
template <class T, class Slot, class InitFn>
void CreateInto(Slot*& slot, const char* className, InitFn init) {
  if (slot) return;
  T* m = K_NEW(className ? className : "Manager") T();
  slot = m;
  if (className && (!init(*m) || ForcedFailure(className))) InitFailed(className);
}

template <class T, class Slot>
void CreateInto(Slot*& slot) {
  CreateInto<T>(slot, nullptr, [](T&) { return true; });
}

template <class T, class Slot>
void CreateAndInit(Slot*& slot, const char* className) {
  CreateInto<T>(slot, className, [](T& m) { return m.Init(); });
}


}  // namespace

void SetInitFailureForTests(const char* className) { gFailInit = className; }

int ConsoleConfiguration::GetLanguage() {
  switch (host::syscfg::GetLanguage()) {
    case host::syscfg::kJapanese: return 0;
    case host::syscfg::kGerman: return 4;
    case host::syscfg::kFrench: return 2;
    case host::syscfg::kSpanish: return 3;
    case host::syscfg::kItalian: return 5;
    case host::syscfg::kDutch: return 6;
    default: return 1;
  }
}

bool ConsoleConfiguration::GetAspectRatio() { return host::syscfg::GetAspectRatio() == host::syscfg::kAspect16x9; }

void ProgramDefaultFlag() {
  gData.FlagLevel = 15;
  gData.ProgramFlags |= 0x40000 | 0x4000 | 0x1000;
}

void PrintMemoryStatus(const char* title) {
  // The program image spans the linker's bounds of the executable; the two
  // stacks are those the console reserves, placed below the heap.
  auto elfLo = reinterpret_cast<unsigned long>(&__executable_start);
  auto elfHi = reinterpret_cast<unsigned long>(&end);
  auto lo = reinterpret_cast<unsigned long>(host::os::GetArenaLo());
  auto hi = reinterpret_cast<unsigned long>(host::os::GetArenaHi());
  const unsigned long stackTop = lo;
  const unsigned long stackLo = stackTop - kMainStack;
  const unsigned long dbLo = stackLo - kDebugStack;
  const double usedMo =
      static_cast<double>(MemManager.GetHeapSize() - MemManager.GetFreeMem()) / 1048576.0;
  std::printf("\n\n");
  std::printf("> %s :\n", title ? title : "Memory Status");
  std::printf(">              start       end         size         usage\n");
  std::printf(">     ELF      0x%08lx  0x%08lx  %08lu ko\n", elfLo, elfHi, (elfHi - elfLo) >> 10);
  std::printf(">     STACK    0x%08lx  0x%08lx  %08lu ko\n", stackLo, stackTop, kMainStack >> 10);
  std::printf(">     DBSTACK  0x%08lx  0x%08lx  %08lu ko\n", dbLo, stackLo, kDebugStack >> 10);
  std::printf(">     HEAP     0x%08lx  0x%08lx  %08lu ko  %.2f mo\n", lo, hi, (hi - lo) >> 10, usedMo);
  std::printf("\n\n");
  std::fflush(stdout);
}

// The start-up's tables are a trace (--trace-memory): a plain run's output
// starts with what the disc loads. The console command always prints them.
static void TraceMemoryStatus(const char* title) {
  if (host::GetOptions().traceMemory) PrintMemoryStatus(title);
}

bool PrintMemStatus() {
  PrintMemoryStatus("PrintMemStatus Command");
  return true;
}

void LowLevelInitProgram() {
  CreateAndInit<AramManager_K>(gData.XRamMgr, "AramManager_K");
  CreateInto<GCRenderer_K>(gData.MainRdr, "GCRenderer_K", [](GCRenderer_K& r) { return r.Init(640, 480); });
  CreateAndInit<TextureManager_K>(gData.TextureMgr, "TextureManager_K");
  RVInput_K::SetLineRunner([](const char* line) { return gData.Cons && gData.Cons->InterpCommand(line); });
  CreateAndInit<RVInput_K>(gData.InputMgr, "RVInput_K");
  CreateAndInit<GCSoundManager_K>(gData.SoundMgr, "GCSoundManager_K");
  CreateAndInit<GCMovie_K>(gData.MovieMgr, "GCMovie_K");
  CreateAndInit<RVMcManager_K>(gData.SavingMgr, "RVMcManager_K");
  if (!gData.SurfaceCache) {
    CreateInto<SurfaceCache_K>(gData.SurfaceCache);
    gData.SurfaceCache->Reset();
  }
  CreateInto<GCParticlesManager_K>(gData.GCParticlesMgr);
}

void ProgramInit() {
  TraceMemoryStatus("Target Init");
  ComputeMathPrecision();
  ProgramDefaultFlag();
  gData.ScriptMgr = nullptr;
  gData.NetMgr = nullptr;
  gData.reservedBeforeNet = nullptr;

  CreateInto<ClassManager_K>(gData.ClassMgr);
  RegisterClasses();
  InitTabError();
  Language_K::SetSystemLanguage(ConsoleConfiguration::GetLanguage);
  CreateAndInit<StreamManager_K>(gData.StreamMgr, "StreamManager_K");
  gData.StreamMgr->SetSynchronous(host::GetOptions().fixedFrame);
  SetProgramHomeButtonHooks();
  if (!gData.NoLowLevelInit) LowLevelInitProgram();
  CreateInto<Renderer_K>(gData.MainRdr, nullptr, [](Renderer_K&) { return true; });
  if (!gData.NetMgr) {
    CreateInto<NetManager_K>(gData.NetMgr);
    gData.NetMgr->SetInterface(K_NEW("NetManager_Virtual_K") NetManager_Virtual_K());
    gData.NetMgr->Interface()->FixNetTime();
  }
  CreateAndInit<SoundManager_K>(gData.SoundMgr, "SoundManager_K");
  CreateAndInit<InputPlatForm_K>(gData.InputMgr, "InputPlatForm_K");
  CreateAndInit<SaveGame_K>(gData.SavingMgr, "SaveGame_K");
  CreateAndInit<Movie_K>(gData.MovieMgr, "Movie_K");
  CreateInto<VolatileMgr_K>(gData.VolatileMgr);
  CreateInto<MaterialManager_K>(gData.MaterialMgr);
  CreateInto<WorldManager_K>(gData.WorldMgr);
  CreateInto<ColSurfaceCache_K>(gData.ColSurfaceCache);
  if (!gData.ColTriangleCache) {
    CreateInto<ColTriangleCache_K>(gData.ColTriangleCache);
    gData.ColTriangleCache->Flush();
  }
  // The sphere-triangle tests read the collision mode word from here on.
  SetTriangleContactModeWord(&gData.ColMode);
  CreateInto<Mat4x4Buffer_K>(gData.MatrixBuffer);
  CreateInto<ManipulatorManager_K>(gData.ManipulatorMgr);
  CreateInto<GameManager_K>(gData.GameMgr);
  CreateInto<AnimationManager_K>(gData.AnimationMgr);
  CreateInto<EffectManager_K>(gData.EffectMgr);
  CreateAndInit<XRamManager_K>(gData.XRamMgr, "XRamManager_K");
  TraceMemoryStatus("Kalvu Init");
  if (GetGameLayer().GameProgramInit) GetGameLayer().GameProgramInit();
  TraceMemoryStatus("Game Init");
  CreateInto<SystemDatas_K>(gData.SystemDatas);
  CreateInto<ObjectBankManager_K>(gData.ObjectBankMgr);
  CreateInto<ParticlesManager_K>(gData.ParticlesMgr);
  // The engine's own script manager stands in when the game layer put none.
  CreateInto<ABC_ScriptManager>(gData.ScriptMgr);
  gData.ScriptMgr->Init();
  gData.MainRdr->InitViewport(1);
  RegisterGlobalCommands();
  // Every manager is made: a step of the handle check that none filled would
  // otherwise be passed over without a word.
  HandleManager_K::ReportEmptyStages();
}

void ProgramStart() {
  ProgramInit();
  if (gData.CalibrateAtStart) CalibrateTimer();
  gData.LastTime = GetAbsoluteTime();
  gData.CalibrateAtStart = false;
  gData.Cons->InterpCommand("BSource User.tsc", 0);
  gExecPushed = 0;
  gExecAwaited.clear();
  gExecFailed = false;
  gData.FrameCount += 1;
}

void PushExecLine() {
  const std::vector<std::string>& lines = host::GetOptions().exec;
  Console_K* cons = gData.Cons;
  // A shot at a given frame is taken as that frame starts, whatever the
  // console is doing: it is the moment that matters, not the order.
  if (cons)
    for (long at : host::GetOptions().shotAt)
      if (at == host::os::FramesShown()) cons->InterpCommand("ScreenShot", 0);
  if (gExecPushed >= lines.size() || !cons) return;
  // The start-up script, or a script a line started, is still being read, or
  // lines wait in the queue, or a load holds the console.
  const ConsoleInterp_K* interp = cons->GetInterp();
  if ((interp && interp->NbFiles() > 0) || cons->NbPushedCommand() > 0) return;
  if (cons->Flag & (CONSOLE_WAIT | CONSOLE_PAUSED)) return;
  CheckExecLine();
  gExecAwaited = lines[gExecPushed];
  gExecSerial = cons->LastQueuedLine().serial;
  if (!cons->PushCommand(lines[gExecPushed++].c_str(), false)) {
    gExecFailed = true;
    gExecAwaited.clear();
  }
}

int ProgramMain() {
  ProgramStart();
  do {
    _CoreMainLoop();
  } while (EndFrame() == 0);
  CloseProgram();
  return 1;
}

namespace {

// The demo disc: beside an installed program (under the prefix it was
// installed to, wherever that is now), else the one built with the project.
std::string DefaultDisc() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path installed = exe.parent_path() / KALVU_INSTALLED_DISC;
    if (std::filesystem::is_directory(installed, error)) return installed.lexically_normal().string();
  }
  return KALVU_DEMO_DISC;
}

// Whether folder can be a disc: a readable folder holding the start-up
// script (in any case, as the disc's lookups are). why says what is wrong.
bool IsDiscFolder(const std::string& folder, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (!fs::exists(status)) {
    why = "it does not exist (expected a folder holding USER.TSC)";
    return false;
  }
  if (!fs::is_directory(status)) {
    why = "it is not a folder (expected a folder holding USER.TSC)";
    return false;
  }
  fs::directory_iterator entries(folder, error);
  if (error) {
    why = "it cannot be read (" + error.message() + ")";
    return false;
  }
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) break;
    if (!strcasecmp(entries->path().filename().c_str(), "USER.TSC")) return true;
  }
  why = error ? "it cannot be read (" + error.message() + ")" : "it holds no USER.TSC (the start-up script)";
  return false;
}

}  // namespace

int KalvuMain(int argc, const char* const* argv, const GameLayer_K& game) {
  host::os::HoldButtonSignals();
  host::Options options;
  std::string message;
  switch (host::ParseOptions(argc, argv, options, message)) {
    case host::ParseResult::Help:
      std::fputs(message.c_str(), stdout);
      return 0;
    case host::ParseResult::Error:
      std::fputs(message.c_str(), stderr);
      return 2;
    case host::ParseResult::Run:
      break;
  }
  if (options.disc.empty()) options.disc = DefaultDisc();
  // What the run cannot do without ends it at once, in one line: a start-up
  // script that never comes would otherwise leave the program running on
  // nothing, with no end.
  std::string why;
  if (!IsDiscFolder(options.disc, why)) {
    std::fprintf(stderr, "kalvu: '%s' is not a disc folder: %s\n", options.disc.c_str(), why.c_str());
    return kExitNotADisc;
  }
  std::string text;
  if (!options.input.empty() && !host::input::ScriptedInput::ReadText(options.input, text, why)) {
    std::fprintf(stderr, "kalvu: %s\n", why.c_str());
    return kExitBadInput;
  }
  KalvuStartUp(options, game);
  ProgramMain();
  CheckExecLine();
  const int code = KalvuShutDown();
  if (code != 0) return code;
  // The run went on past what it was told that it could not do; its end says so.
  if (host::input::ScriptBadLines() > 0) return kExitBadInput;
  return gExecFailed ? kExitExecFailed : 0;
}

void KalvuStartUp(const host::Options& options, const GameLayer_K& game) {
  host::SetOptions(options);
  SetGameLayer(game);
  host::os::ClearHandOver();

  host::os::SetResetCallback(CallBack_ResetPressed);
  host::os::SetPowerCallback(CallBack_WiiShutDownPressed);
  host::os::Init();
  ExceptionHandler();
  MemManager.Init();
  gData.PlatformFlags = 0;
  if (game.GetFlagsFromGame) game.GetFlagsFromGame();
  if (options.fixedFrame) gData.FixedFrames = 1.0f;

  auto* console = K_NEW("GCConsole_K") GCConsole_K();
  gData.Cons = console;
  if (!console->InitConsole()) {
    std::fprintf(stderr, "kalvu: the console could not be created\n");
    std::_Exit(kExitNoConsole);
  }
  gData.Cons->Init();
  gData.Cons->SetVar("_REVO");
  gData.Cons->SetVar("_FORCEBFREAD");
  MathInitTables();
  gData.BFRootPath.StrCpy(".\\");
  if (!host::disc::Init(options.disc.c_str()))
    std::fprintf(stderr, "kalvu: the disc folder '%s' cannot be read\n", options.disc.c_str());
  gData.Cons->AddCommand("PrintMemStatus", PrintMemStatus, "No Comment");
}

int KalvuShutDown() {
  if (gData.Cons) {
    delete gData.Cons;
    gData.Cons = nullptr;
  }
  host::disc::Shut();
  host::os::Shut();
  host::os::HandOver code = host::os::GetHandOver();
  return code == host::os::HandOver::None ? 0 : static_cast<int>(code);
}
