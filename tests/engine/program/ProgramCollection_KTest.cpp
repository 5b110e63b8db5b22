#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/platform/ScriptInputManager_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "tests/support/ProgramFixture.h"

namespace programcollection_ktest {

namespace {

// Managers of the record that count the steps of the handle check that reach them.
struct StepCounts {
  int movieMarks = 0, rendererMarks = 0, rendererShrinks = 0, rendererCleans = 0;
  int inputShrinks = 0, scriptInputShrinks = 0;
};
StepCounts counts;

class CountingMovie : public Movie_K {
 public:
  bool MarkHandles() override {
    ++counts.movieMarks;
    return true;
  }
};
class CountingRenderer : public Renderer_K {
 public:
  void MarkHandles() override { ++counts.rendererMarks; }
  long Minimize() override {
    ++counts.rendererShrinks;
    return 0;
  }
  void CleanAllDatas() override { ++counts.rendererCleans; }
};
class CountingInput : public InputPlatForm_K {
 public:
  void Minimize() override { ++counts.inputShrinks; }
};
class CountingScriptInput : public ScriptInputManager_K {
 public:
  long Minimize() override {
    ++counts.scriptInputShrinks;
    return 0;
  }
};

class ProgramCollectionTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    counts = StepCounts();
    // The game layer makes the script input manager; these tests stand in for it.
    gData.ScriptInputMgr = K_NEW("test") CountingScriptInput();
  }
  // Starts the program; what it reported on the error output.
  std::string StartReporting() {
    testing::internal::CaptureStderr();
    Start();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(ProgramCollectionTest, EveryManagerOfTheStartUpFillsItsStepsOfTheCheck) {
  const std::string errors = StartReporting();
  for (int s = 0; s < HandleManager_K::kStageCount; ++s)
    EXPECT_NE(HandleManager_K::GetStage(static_cast<HandleManager_K::Stage_K>(s)), nullptr)
        << HandleManager_K::GetStageName(static_cast<HandleManager_K::Stage_K>(s));
  EXPECT_EQ(errors.find("no manager fills"), std::string::npos) << errors;
}

TEST_F(ProgramCollectionTest, AStepNoManagerFillsIsReportedAtStartUp) {
  // Only the game layer makes a script input manager: without one its step stays empty.
  const HandleManager_K::StageCall_K kept = HandleManager_K::GetStage(HandleManager_K::kShrinkScriptInput);
  HandleManager_K::SetStage(HandleManager_K::kShrinkScriptInput, nullptr);
  delete gData.ScriptInputMgr;
  gData.ScriptInputMgr = nullptr;
  const std::string errors = StartReporting();
  HandleManager_K::SetStage(HandleManager_K::kShrinkScriptInput, kept);
  EXPECT_NE(errors.find("no manager fills the collection step \"shrink: script input manager\""), std::string::npos);
  EXPECT_EQ(errors.find("no manager fills the collection step \"mark"), std::string::npos) << errors;
}

TEST_F(ProgramCollectionTest, EachStepReachesTheManagerInItsSlot) {
  gData.MovieMgr = K_NEW("test") CountingMovie();
  gData.MainRdr = K_NEW("test") CountingRenderer();
  gData.InputMgr = K_NEW("test") CountingInput();
  Start();
  gData.ClassMgr->CheckHandles();  // what the start-up left unreferenced
  counts = StepCounts();
  ASSERT_FALSE(gData.ClassMgr->NewObject(Name_K("Txt_K"), Name_K("Garbage")).IsNull());
  gData.ClassMgr->CheckHandles();
  // Two passes: the second deletes nothing. The renderer cleans once, before the first deletion.
  EXPECT_EQ(counts.movieMarks, 2);
  EXPECT_EQ(counts.rendererMarks, 2);
  EXPECT_EQ(counts.rendererCleans, 1);
  EXPECT_EQ(counts.rendererShrinks, 1);
  EXPECT_EQ(counts.inputShrinks, 1);
  EXPECT_EQ(counts.scriptInputShrinks, 1);
}

TEST_F(ProgramCollectionTest, TheConsolesScriptInterpreterOutlivesACheck) {
  Start();
  ConsoleInterp_K* interp = GetConsoleInterp();
  ASSERT_NE(interp, nullptr);
  const BaseObject_KHdl h = interp->GetHandle();
  gData.ClassMgr->CheckHandles();
  EXPECT_EQ(gData.ClassMgr->GetPtr(h), interp);
  EXPECT_EQ(gData.Cons->GetInterp(), interp);
}

}  // namespace

}  // namespace programcollection_ktest
