#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"

namespace console_kstartuptest {

namespace {

bool Probe() {
  std::fprintf(stderr, "probe %s %d %d %d\n", gData.Cons->GetParamStr(1), gData.Cons->IsVar("_REVO") ? 1 : 0,
               gData.Cons->IsVar("_FORCEBFREAD") ? 1 : 0, gData.Cons->IsVar("_MASTER") ? 1 : 0);
  return true;
}

[[noreturn]] void RunProgram() {
  GameLayer_K layer;
  layer.RegisterGameCommands = [] { gData.Cons->AddCommand("Probe", Probe, "No Comment"); };
  // A folder of the build, not the user's save folder: the child cannot
  // remove a temporary one, and this run saves nothing into it.
  const std::string flash = std::string(KALVU_PROGRAM) + "-test-flash";
  const char* argv[] = {"kalvu",  "--headless", "--frames", "200", "--fixed-frame",
                        "--exec", "#IFDEF _REVO;Probe one;#ENDIF", "--exec", "NoSuchCommand x",
                        "--exec", "probe two", "--flash", flash.c_str()};
  std::exit(KalvuMain(static_cast<int>(sizeof argv / sizeof argv[0]), argv, layer));
}

// The whole program runs in a child process, so that its start-up and
// shut-down leave this one alone. The line of a command that does not exist
// is named as it runs, the others go on, and the run ends with the code of
// a failed --exec line.
TEST(Console_KStartUp, StartUpDefinesTheBuildVariablesAndRunsTheExecLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunProgram(), testing::ExitedWithCode(kExitExecFailed),
              "probe one 1 1 1\nConsole: unknown command 'NoSuchCommand' [^\n]*: NoSuchCommand x\nprobe two 1 1 1\n");
}

}  // namespace

}  // namespace console_kstartuptest
