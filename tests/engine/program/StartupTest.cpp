/*
 * Checks which managers the start-up puts into gData, how a failed initialisation ends the
 * process, and that the close empties the slots again. Most tests set gData or a failure name
 * first, call Start, and then compare the exact class found in a slot. Slots are filled by the
 * platform layer first and by the generic classes after it, and a slot already taken is left
 * alone, so the order decides which class wins. Further tests cover the language mapping, the
 * memory report and the command line of KalvuMain.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/platform/AramManager_K.h"
#include "engine/platform/GCSoundManager_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/RVInput_K.h"
#include "engine/program/GCConsole_K.h"
#include "engine/program/Globals.h"
#include "engine/program/NetManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/platform/SaveGame_K.h"
#include "engine/core/XRamManager_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "tests/support/ProgramFixture.h"

namespace startuptest {

namespace {

// A renderer that counts its initialisations.
class CountingRenderer : public Renderer_K {
 public:
  // Counts the call and still does the real work, so a start-up that did call it would go on
  // normally and fail only on the count.
  bool Init(long w, long h) override {
    ++inits;
    return Renderer_K::Init(w, h);
  }
  int inits = 0;
};

using StartupTest = ProgramFixture;

TEST_F(StartupTest, FillsEverySlotTheFrameLoopUses) {
  Start();
  EXPECT_NE(gData.ClassMgr, nullptr);
  EXPECT_NE(gData.StreamMgr, nullptr);
  EXPECT_NE(gData.VolatileMgr, nullptr);
  EXPECT_NE(gData.ScriptMgr, nullptr);
  EXPECT_NE(gData.ManipulatorMgr, nullptr);
  EXPECT_NE(gData.GameMgr, nullptr);
  EXPECT_NE(gData.EffectMgr, nullptr);
  EXPECT_NE(gData.ParticlesMgr, nullptr);
  EXPECT_NE(gData.NetMgr, nullptr);
  EXPECT_EQ(gData.FlagLevel, 15u);
  // The mask lets other bits be set as well, but bits 12, 14 and 18 must all be present.
  EXPECT_EQ(gData.ProgramFlags & 0x45000u, 0x45000u);
  // The platform layer ran first, so its classes hold the shared slots.
  EXPECT_EQ(typeid(*gData.MainRdr), typeid(GCRenderer_K));
  // typeid on the object gives its dynamic type and must match exactly; a class derived from the
  // expected one would fail too.
  EXPECT_EQ(typeid(*gData.InputMgr), typeid(RVInput_K));
  EXPECT_EQ(typeid(*gData.SoundMgr), typeid(GCSoundManager_K));
  EXPECT_EQ(typeid(*gData.XRamMgr), typeid(AramManager_K));
  EXPECT_NE(gData.TextureMgr, nullptr);
  EXPECT_NE(gData.GCParticlesMgr, nullptr);
}

TEST_F(StartupTest, ManagerPlacedBeforeStartUpIsNeitherReplacedNorInitialisedAgain) {
  auto* mine = K_NEW("test") CountingRenderer();
  gData.MainRdr = mine;
  Start();
  EXPECT_EQ(gData.MainRdr, mine);
  // Zero calls: a filled slot alone makes the start-up skip Init, so whoever places a manager
  // early has to initialise it.
  EXPECT_EQ(mine->inits, 0);
}

TEST_F(StartupTest, WithoutLowLevelInitTheGenericClassesFillTheSlots) {
  gData.NoLowLevelInit = true;
  Start();
  EXPECT_EQ(typeid(*gData.MainRdr), typeid(Renderer_K));
  EXPECT_EQ(typeid(*gData.InputMgr), typeid(InputPlatForm_K));
  EXPECT_EQ(typeid(*gData.SavingMgr), typeid(SaveGame_K));
  EXPECT_EQ(typeid(*gData.XRamMgr), typeid(XRamManager_K));
  // No generic class takes this slot, so it stays null without the platform layer.
  EXPECT_EQ(gData.TextureMgr, nullptr);
}

TEST_F(StartupTest, CloseEmptiesEverySlot) {
  Start();
  CloseProgram();
  // Keeps the fixture from treating the program as still running after the close above.
  started = false;
  EXPECT_EQ(gData.MainRdr, nullptr);
  EXPECT_EQ(gData.ClassMgr, nullptr);
  EXPECT_EQ(gData.StreamMgr, nullptr);
  EXPECT_EQ(gData.NetMgr, nullptr);
  EXPECT_EQ(gData.Cons, nullptr);
  // A static member outlives its manager, so it is checked apart from the slot.
  EXPECT_EQ(NetManager_K::Descriptors, nullptr);
}

using StartupDeathTest = ProgramFixture;

TEST_F(StartupDeathTest, FailedInitShowsTheBoxNamingTheClassAndExitsNonZero) {
  // In this style the child process runs the test binary anew up to the statement, instead of
  // forking a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The flag picks the start-up path on which the named class is created: the platform layer's
  // classes need it false, the generic SoundManager_K and XRamManager_K need it true.
  struct Case {
    const char* name;
    bool noLowLevelInit;
  } cases[] = {{"StreamManager_K", false}, {"GCSoundManager_K", false}, {"GCRenderer_K", false},
               {"RVMcManager_K", false}, {"SoundManager_K", true}, {"XRamManager_K", true}};
  for (const Case& c : cases) {
    gData.NoLowLevelInit = c.noLowLevelInit;
    SetInitFailureForTests(c.name);
    // Start runs and exits in the child process, so the parent stays unstarted and the next case
    // begins from the same state. The class name is looked for in the child's error output.
    EXPECT_EXIT(Start(), ::testing::ExitedWithCode(kExitInitFailure), c.name) << c.name;
  }
}

// Languages 2, 3 and 4 change places (to 4, 2 and 3), while 7 and 9, which have no number of their
// own, fall back to 1.
TEST(ConsoleConfiguration, MapsTheSystemLanguageToTheGamesNumbers) {
  struct Case {
    int system, game;
  } cases[] = {{0, 0}, {1, 1}, {2, 4}, {3, 2}, {4, 3}, {5, 5}, {6, 6}, {7, 1}, {9, 1}};
  for (const Case& c : cases) {
    host::Options o;
    o.language = c.system;
    host::SetOptions(o);
    EXPECT_EQ(ConsoleConfiguration::GetLanguage(), c.game) << c.system;
  }
  // The options are global, so the defaults are put back for the tests that follow.
  host::SetOptions(host::Options{});
}

TEST_F(HostFixture, PrintMemoryStatusWithoutTitleSaysMemoryStatus) {
  testing::internal::CaptureStdout();
  PrintMemoryStatus(nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("> Memory Status :\n"), std::string::npos);
  EXPECT_NE(out.find(">              start       end         size         usage\n"), std::string::npos);
  // Only the start of the line is compared, since the addresses differ from run to run.
  EXPECT_NE(out.find(">     HEAP     0x"), std::string::npos);
}

TEST(KalvuMain, HeadlessRunStopsAfterTheGivenFramesWithShutdownCode) {
  TempFlash flash;
  const char* argv[] = {"kalvu",        "--headless",   "--fixed-frame", "--frames", "5", "--disc", KALVU_TEST_DATA,
                        "--flash", flash.Root().c_str()};
  testing::internal::CaptureStdout();
  int code = KalvuMain(9, argv, GameLayer_K{});
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(gData.Cons, nullptr);
  // FrameCount can still be read after the close and must have reached the five frames asked for.
  EXPECT_GE(gData.FrameCount, 5u);
}

// "--frames" comes without its value, so the run is refused with a non-zero code and the usage
// text on the error output.
TEST(KalvuMain, BadOptionsAreRefused) {
  const char* argv[] = {"kalvu", "--frames"};
  testing::internal::CaptureStderr();
  EXPECT_NE(KalvuMain(2, argv, GameLayer_K{}), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("usage"), std::string::npos);
}

}  // namespace

}  // namespace startuptest
