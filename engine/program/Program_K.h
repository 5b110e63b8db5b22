#pragma once
// The program driver: entry, the ordered creation of the managers, the frame
// loop with its fixed phases, and the shut-down.
#include "engine/program/GameLayer_K.h"
#include "host/os/Options.h"

// The program entry: parses the options, runs the program and returns the
// process's exit code (the hand-over's code, or non-zero on a bad option).
int KalvuMain(int argc, const char* const* argv, const GameLayer_K& game);
// The entry's steps around ProgramMain, apart so that a benchmark can run the
// program as the entry does: the host, the memory manager, the game layer's
// flags, the console and the disc; then, after CloseProgram, the console,
// the disc and the host go, and the hand-over's exit code comes back.
void KalvuStartUp(const host::Options& options, const GameLayer_K& game);
int KalvuShutDown();

// ProgramMain's start, up to its first frame: the managers and "User.tsc".
void ProgramStart();
// Once a frame: the next line of --exec goes to the console's queue when the
// console is idle (the start-up script read to its end, no line queued, no
// load waited for), so that the lines run one after the other on the level
// the script has shown.
void PushExecLine();
int ProgramMain();
void ProgramInit();
void ProgramDefaultFlag();
void LowLevelInitProgram();
void PrintMemoryStatus(const char* title);
bool PrintMemStatus();

// One frame; the phases in their fixed order.
void _CoreMainLoop();
void LowLevelUpdateProgram(float dt);
bool ProgramPause();
void ProgramUnPause();

int EndFrame();
// Hands the Home Button Menu manager the console's requests and EndFrame.
void SetProgramHomeButtonHooks();
void CloseProgram();
void LowLevelCloseProgram();
void CallBack_ResetPressed();
void CallBack_WiiShutDownPressed();
void CallBack_WiiReturnToMenu();

// The name of the phase being run, for error reports.
extern char WhereAmI[128];
// The time step of the frame being run, in seconds.
extern float gFrameDt;
// The system-event flags set by the button callbacks.
extern bool ResetPressed, WiiShutDownPressed, WiiReturnMenuPressed;

// Exit code of a manager whose initialisation failed at start-up.
constexpr int kExitInitFailure = 1;
// Exit code when the platform console cannot be created.
constexpr int kExitNoConsole = 20;
// Exit codes of bad input: --disc names no disc folder; the --input file is
// missing, a folder or too big (at once) or had bad lines (at the end); an
// --exec line failed (at the end, when the run would otherwise end with 0).
constexpr int kExitNotADisc = 10;
constexpr int kExitBadInput = 11;
constexpr int kExitExecFailed = 12;

class ConsoleConfiguration {
 public:
  static int GetLanguage();
  static bool GetAspectRatio();
};

// Seams for tests: watch the phases as they run, and make one manager's
// initialisation fail by its class name.
using PhaseObserver_K = void (*)(const char* phase);
void SetPhaseObserver(PhaseObserver_K observer);
void SetInitFailureForTests(const char* className);
