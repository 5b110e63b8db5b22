// The demo disc played in-process with its scripted input, DEMO.INP, as
// scripts/run passes it: Remote 0's records follow the script frame by
// frame, and the input actions read them one frame later.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/platform/RVInput_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/os/Options.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoLevel.h"

namespace demoinputtest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoInputTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    host::Options o = host::GetOptions();
    o.input = disc.Root() + "/" + DemoInput::kFile;
    host::SetOptions(o);
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  }
  void TearDown() override {
    testing::internal::GetCapturedStdout();
    ProgramFixture::TearDown();
  }
  TempDisc disc;
};

TEST_F(DemoInputTest, TheActionsOfDeviceZeroLagTheScriptByOneFrame) {
  auto* input = dynamic_cast<RVInput_K*>(gData.InputMgr);
  ASSERT_NE(input, nullptr);
  input->SetControl(0, Name_K("A"), Name_K());
  input->SetControl(1, Name_K("ANALOG_UP"), Name_K());
  input->SetControl(2, Name_K("ANALOG_RPOINT_X"), Name_K());
  const long t = input->AddContextTemplate();
  InputActionContext_K* tpl = input->GetContextTemplate(t);
  const long a = tpl->AddAction(0), forward = tpl->AddAction(1), pointer = tpl->AddAction(2);
  tpl->GetAction(pointer)->rescale = 0;
  tpl->GetAction(forward)->rescale = 0;
  const long c = input->UseActionContext(input->SetActionContext(t, 0), -1, 0);
  ASSERT_GE(c, 0);

  int presses = 0;
  for (long frame = 0; frame < DemoInput::kFrames + 10; ++frame) {
    input->SetEcoMode(0, false);  // as a screen that shows the pointer
    _CoreMainLoop();
    const DemoInput::Frame now = DemoInput::At(frame);
    const InputDevice_K& d = *input->GetDevice(0);
    ASSERT_EQ(d.status, 0) << frame;
    EXPECT_FLOAT_EQ(d.controls[0].value, now.held ? 1.0f : 0.0f) << frame;
    EXPECT_FLOAT_EQ(d.controls[2].value, (1.0f + now.pointerX) * 0.5f) << frame;
    if (frame == 0) continue;
    const DemoInput::Frame before = DemoInput::At(frame - 1);
    const InputAction_K& press = input->GetInputAction(c, a);
    EXPECT_EQ(press.pressed != 0, before.held != 0) << frame;
    presses += press.justPressed;
    EXPECT_FLOAT_EQ(input->GetInputAction(c, forward).value, before.stickY) << frame;
    EXPECT_FLOAT_EQ(input->GetInputAction(c, pointer).value, (1.0f + before.pointerX) * 0.5f) << frame;
  }
  // A goes down five times in the first 300 frames, then for the jump and
  // the double jump.
  EXPECT_EQ(presses, 7);
}

}  // namespace

}  // namespace demoinputtest
