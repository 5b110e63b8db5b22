// The generic input manager: actions derived from a device's logical
// controls, the remap table's sums, and the context slots players take from
// the game's templates.
#include "engine/platform/InputPlatForm_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/CoreFixture.h"

namespace inputplatform_ktest {

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A manager with one device whose logical control 0 a test sets.
class InputTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    input = new InputPlatForm_K();
    input->Init();
    input->AddDevice();
  }
  void TearDown() override {
    delete input;
    CoreFixture::TearDown();
  }
  void Raw(float v) { input->GetDevice(0)->controls[0].value = v; }
  // An action on control 0 of device 0, reset.
  InputAction_K Action() {
    InputAction_K a;
    a.device = 0;
    a.control = 0;
    return a;
  }
  InputPlatForm_K* input = nullptr;
};

TEST_F(InputTest, RescaledValueAndPressedStateFollowTheRawValue) {
  struct Case {
    float raw;
    int response;
    float value;
    bool pressed;
  };
  const Case cases[] = {
      {0.1f, -1, 0.0f, false}, {0.2f, -1, 0.0f, false}, {0.55f, -1, 0.5f, true}, {0.5f, -1, 0.3f / 0.7f, false},
      {0.9f, -1, 1.0f, true},  {1.7f, -1, 1.0f, true},  {0.55f, 0, 0.25f, true}, {0.9f, 0, 1.0f, true},
  };
  for (const Case& c : cases) {
    InputAction_K a = Action();
    a.response = c.response;
    Raw(c.raw);
    a.Update(kDt, *input);
    EXPECT_NEAR(a.value, c.value, 1e-6f) << c.raw << " response " << c.response;
    EXPECT_EQ(a.pressed != 0, c.pressed) << c.raw;
  }
  // Without rescaling the raw value stands; two bound buttons give 2.0.
  InputAction_K a = Action();
  a.rescale = 0;
  Raw(2.0f);
  a.Update(kDt, *input);
  EXPECT_FLOAT_EQ(a.value, 2.0f);
}

TEST_F(InputTest, EdgesAndTimersFollowPressAndRelease) {
  InputAction_K a = Action();
  const float raws[] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
  const int justPressed[] = {0, 1, 0, 0, 0, 0};
  const int justReleased[] = {0, 0, 0, 0, 1, 0};
  const float hold[] = {0.0f, kDt, 2 * kDt, 3 * kDt, 0.0f, 0.0f};
  const float sincePress[] = {kDt, 0.0f, kDt, 2 * kDt, 3 * kDt, 4 * kDt};
  for (int f = 0; f < 6; ++f) {
    Raw(raws[f]);
    a.Update(kDt, *input);
    EXPECT_EQ(a.justPressed, justPressed[f]) << f;
    EXPECT_EQ(a.justReleased, justReleased[f]) << f;
    EXPECT_NEAR(a.holdTime, hold[f], 1e-6f) << f;
    EXPECT_NEAR(a.timeSincePress, sincePress[f], 1e-6f) << f;
  }
  EXPECT_NEAR(a.timeSinceRelease, kDt, 1e-6f);
}

TEST_F(InputTest, ForcedOnceStandsInForOneUpdateThenTheDeviceIsReadAgain) {
  InputAction_K a = Action();
  a.rescale = 0;
  Raw(0.0f);
  a.forcedOnce = 1;
  a.forcedValue = 1.0f;
  a.Update(0.033f, *input);
  EXPECT_TRUE(a.pressed);
  EXPECT_EQ(a.forcedOnce, 0);
  // The forced value is approached like a smoothed one: 1 - 1/1.1 per 0.033 s.
  EXPECT_NEAR(a.value, 1.0f - 1.0f / 1.1f, 1e-5f);
  a.Update(0.033f, *input);
  EXPECT_FALSE(a.pressed);
  EXPECT_FLOAT_EQ(a.value, 0.0f);
  EXPECT_EQ(a.justReleased, 1);

  // Forced for good, it needs no device.
  InputAction_K f;
  f.forced = 1;
  f.forcedValue = 0.8f;
  f.value = 0.8f;
  f.Update(kDt, *input);
  EXPECT_TRUE(f.pressed);
  EXPECT_FLOAT_EQ(f.value, 0.8f);
}

TEST_F(InputTest, AnActionWithoutDeviceKeepsValueAndStateAndClearsItsEdges) {
  InputAction_K a;
  a.value = 0.7f;
  a.pressed = 1;
  a.wasPressed = 1;
  a.justPressed = 1;
  a.holdTime = 0.5f;
  a.forcedOnce = 1;  // waits for a device, or for forced
  a.Update(kDt, *input);
  EXPECT_FLOAT_EQ(a.value, 0.7f);
  EXPECT_EQ(a.pressed, 1);
  EXPECT_EQ(a.justPressed, 0);
  EXPECT_FLOAT_EQ(a.holdTime, 0.5f);
  EXPECT_EQ(a.forcedOnce, 1);
}

TEST_F(InputTest, AutoRepeatPulsesOnTheFirstFrameAndAgainAfterTheFirstDelay) {
  InputAction_K a = Action();
  a.autoRepeat = 1;
  Raw(1.0f);
  std::vector<int> pulses;
  for (int frame = 1; frame <= 36; ++frame) {  // 0.6 s at 60 Hz
    a.Update(kDt, *input);
    if (a.pressed) pulses.push_back(frame);
    EXPECT_EQ(a.justPressed, 0) << frame;
  }
  // The second pulse comes on the frame 0.4 s after the first (in single
  // precision 0.4 less 24 sixtieths is a hair below zero), the later ones
  // every 0.08 s (five frames), and nothing in between.
  EXPECT_EQ(pulses, (std::vector<int>{1, 25, 30, 35}));
  Raw(0.0f);
  a.Update(kDt, *input);
  EXPECT_EQ(a.pressed, 0);
  EXPECT_EQ(a.justReleased, 0);
  EXPECT_FLOAT_EQ(a.repeatCountdown, 0.0f);
}

TEST_F(InputTest, ASmoothedControlIsApproachedAtTheFrameRateIndependentRate) {
  InputAction_K a = Action();
  input->GetDevice(0)->controls[0].smoothed = 1;
  Raw(1.0f);
  a.Update(0.033f, *input);
  EXPECT_NEAR(a.value, 1.0f - 1.0f / 1.1f, 1e-5f);  // about 9.1 %
  a.Update(0.066f, *input);
  EXPECT_NEAR(a.value, 1.0f - 1.0f / (1.1f * 1.1f * 1.1f), 1e-5f);
  EXPECT_TRUE(a.pressed);  // the press test reads the raw value
}

// Every control reads as 1.0 when its index is in held.
class HeldInput : public InputPlatForm_K {
 public:
  float GetControl(InputDevice_K*, long control, void*, bool) override {
    for (long h : held)
      if (h == control) return 1.0f;
    return 0.0f;
  }
  std::vector<long> held;
};

TEST_F(InputTest, RemapsAddTheirTwoControlsRawOrClamped) {
  HeldInput in;
  in.Init();
  in.AddDevice();
  in.SetControl(0, Name_K("A"), Name_K("B"));
  in.SetControl(1, Name_K("ANALOG_LACC_Z"), Name_K("NO_SUCH_CONTROL"));
  in.SetControl(2, Name_K(), Name_K());
  EXPECT_EQ(in.GetRemap(0)->first, 0);
  EXPECT_EQ(in.GetRemap(0)->second, 1);
  EXPECT_EQ(in.GetRemap(1)->first, 25);
  EXPECT_EQ(in.GetRemap(1)->second, -1);
  EXPECT_EQ(in.GetRemap(2)->first, -1);
  in.held = {0, 1, 25};
  InputDevice_K* d = in.GetDevice(0);
  in.GetControls(d, nullptr, true);
  EXPECT_FLOAT_EQ(d->controls[0].value, 2.0f);
  EXPECT_FLOAT_EQ(d->controls[1].value, 1.0f);
  EXPECT_FLOAT_EQ(d->controls[2].value, 0.0f);
  in.GetControls(d, nullptr, false);
  EXPECT_FLOAT_EQ(d->controls[0].value, 1.0f);

  // Names and indices: the pairs in order, the first of a pair before the second.
  const char* names[kInputNbNames] = {
      "A",         "B",          "C",          "Z",          "1",           "2",
      "PLUS",      "HOME",       "MINUS",      "LEFT",       "RIGHT",       "UP",
      "DOWN",      "ANALOG_LEFT", "ANALOG_RIGHT", "ANALOG_UP", "ANALOG_DOWN", "ANALOG_RACC_X",
      "ANALOG_RACC_Y", "ANALOG_RACC_Z", "ANALOG_RPOINT_X", "ANALOG_RPOINT_Y", "ANALOG_RDIST",
      "ANALOG_LACC_X", "ANALOG_LACC_Y", "ANALOG_LACC_Z"};
  for (long i = 0; i < kInputNbNames; ++i) EXPECT_EQ(InputControlIndex(Name_K(names[i])), i) << names[i];
  EXPECT_EQ(InputControlIndex(Name_K("analog_up")), 15);  // names ignore case
}

TEST_F(InputTest, ContextSlotsAreTakenLowestFirstAndKeepTheTemplatesActions) {
  const long t0 = input->AddContextTemplate();
  const long t1 = input->AddContextTemplate();
  InputActionContext_K* tpl = input->GetContextTemplate(t1);
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(tpl->AddAction(0), (t1 << 16) + 0);
  const long jump = tpl->AddAction(0);
  EXPECT_EQ(jump, (t1 << 16) + 1);
  tpl->actions[1].autoRepeat = 1;

  const long a = input->SetActionContext(t1, 0);
  const long b = input->SetActionContext(t1, 0);
  const long c = input->SetActionContext(t0, 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(input->GetContext(a)->active, 0);
  EXPECT_EQ(input->GetInputAction(a, jump).autoRepeat, 1);
  // The high bits of an id name its template; only the low ones index.
  EXPECT_EQ(&input->GetInputAction(a, (7 << 16) | 1), &input->GetInputAction(a, jump));

  // A slot's actions are its own: releasing it leaves the template whole.
  input->GetInputAction(b, jump).value = 0.5f;
  input->ReleaseActionContext(b);
  input->ReleaseActionContext(b);  // a free slot is ignored
  ASSERT_EQ(tpl->actions.GetSize(), 2);
  EXPECT_FLOAT_EQ(tpl->actions[1].value, 0.0f);
  EXPECT_EQ(tpl->actions[1].device, -1);
  EXPECT_EQ(input->SetActionContext(t1, 0), 1);

  // Using a context binds its actions to the device and deactivates the previous one.
  input->UseActionContext(a, -1, 0);
  EXPECT_EQ(input->UseActionContext(c, a, 0), c);
  EXPECT_EQ(input->GetContext(a)->active, 0);
  EXPECT_EQ(input->GetContext(c)->active, 1);
}

TEST_F(InputTest, OnlyActiveContextsUpdateAndAPauseFreezesThoseThatDoNotRunWhilePaused) {
  const long t = input->AddContextTemplate();
  const long id = input->GetContextTemplate(t)->AddAction(0);
  const long menu = input->SetActionContext(t, 0);
  const long play = input->SetActionContext(t, 0);
  const long idle = input->SetActionContext(t, 0);
  input->UseActionContext(menu, -1, 0);
  input->UseActionContext(play, -1, 0);
  input->GetContext(menu)->runsWhilePaused = 1;
  input->paused = true;
  Raw(1.0f);
  input->UpdateInput(kDt);
  EXPECT_EQ(input->GetInputAction(menu, id).pressed, 1);
  EXPECT_EQ(input->GetInputAction(play, id).pressed, 0);
  input->paused = false;
  input->UpdateInput(kDt);
  EXPECT_EQ(input->GetInputAction(play, id).justPressed, 1);
  EXPECT_EQ(input->GetInputAction(idle, id).pressed, 0);
}

TEST_F(InputTest, IndicesThatNameNothingGiveARestingAnswerAndAreReportedOnce) {
  const long t = input->AddContextTemplate();
  input->GetContextTemplate(t)->AddAction(0);
  const long c = input->SetActionContext(t, 0);
  testing::internal::CaptureStderr();
  for (int round = 0; round < 2; ++round) {
    InputAction_K& none = input->GetInputAction(9, 0);
    EXPECT_EQ(none.device, -1);
    EXPECT_FLOAT_EQ(none.value, 0.0f);
    none.value = 3.0f;  // gone at the next call
    EXPECT_FLOAT_EQ(input->GetInputAction(c, 5).value, 0.0f);
    EXPECT_EQ(input->SetActionContext(4, 0), -1);
    EXPECT_EQ(input->UseActionContext(-2, -1, 0), -1);
    input->SetControl(96, Name_K("A"), Name_K("B"));
    input->SetControlMode(-1, true);
    input->SetEcoMode(3, false);
    // A context bound to a device that does not exist reads a resting one.
    input->UseActionContext(c, -1, 2);
    input->GetDevice(0)->controls[0].value = 1.0f;
    input->UpdateInput(kDt);
    EXPECT_EQ(input->GetInputAction(c, 0).pressed, 0);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* op : {"GetInputAction", "SetActionContext", "SetControl", "SetEcoMode"}) {
    const size_t first = err.find(std::string(op) + ":");
    EXPECT_NE(first, std::string::npos) << op << "\n" << err;
  }
  // One report per kind of mistake, however often it is made.
  size_t lines = 0;
  for (char ch : err) lines += ch == '\n';
  EXPECT_EQ(lines, 5u) << err;
}

TEST_F(InputTest, EcoModeAndAnyButtonCoverEveryDevice) {
  input->AddDevice();
  input->SetEcoMode(1, false);
  EXPECT_EQ(input->GetDevice(0)->ecoMode, 1);
  EXPECT_EQ(input->GetDevice(1)->ecoMode, 0);
  input->SetEcoMode(-1, false);
  EXPECT_EQ(input->GetDevice(0)->ecoMode, 0);
  EXPECT_FALSE(input->IsAnyButton(0xFFFFFFFFu));
  input->GetDevice(1)->buttons = 0x40;
  EXPECT_TRUE(input->IsAnyButton(0x40));
  EXPECT_FALSE(input->IsAnyButton(0x4));
  // A reset keeps the status and the kind.
  InputDevice_K* d = input->GetDevice(1);
  d->status = 0;
  d->kind = 5;
  input->ResetPads();
  EXPECT_EQ(d->buttons, 0u);
  EXPECT_EQ(d->ecoMode, 1);
  EXPECT_EQ(d->status, 0);
  EXPECT_EQ(d->kind, 5);
}

}  // namespace

}  // namespace inputplatform_ktest
