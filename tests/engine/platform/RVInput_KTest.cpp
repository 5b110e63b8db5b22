// The console's input manager over Remotes whose samples the test sets:
// the records it fills, the debounced loss of a Remote or its Nunchuk, HOME,
// the pointer camera, the rumble pattern.
#include "engine/platform/RVInput_K.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/platform/HomeButtonMgr_K.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/FakeInput.h"

namespace rvinput_ktest {

namespace {

namespace hi = host::input;
// At 60 frames a second the half-second limit for a lost Remote or Nunchuk is 30 frames, and the
// one-second pointer timer is 60. The frame counts in the tests below are chosen around these two
// numbers.
constexpr float kDt = 1.0f / 60.0f;

class RVInputTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    input = new RVInput_K();
    ASSERT_TRUE(input->Init());
    // Made after Init has succeeded. If Init fails the pointer is still null, and the tear-down,
    // which runs all the same, deletes a null pointer without harm.
    remotes = new FakeRemotes();
  }
  void TearDown() override {
    delete remotes;
    delete input;
    CoreFixture::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) input->UpdateInput(kDt);
  }
  InputDevice_K& Dev(int i = 0) { return *input->GetDevice(i); }
  RVInput_K* input = nullptr;
  FakeRemotes* remotes = nullptr;
};

TEST_F(RVInputTest, HeldButtonsAndTheStickFillTheRecord) {
  input->SetControl(0, Name_K("A"), Name_K("B"));
  input->SetControl(1, Name_K("ANALOG_UP"), Name_K());
  input->SetControl(2, Name_K("ANALOG_LEFT"), Name_K());
  input->SetControl(3, Name_K("ANALOG_RACC_Y"), Name_K("ANALOG_LACC_Z"));
  struct Case {
    uint32_t held;
    float sx, sy;
    int16_t stickX, stickY;
    uint32_t buttons;
    float bothAB;
  };
  // The stick is scaled by 255 and cut toward zero: 0.5 gives 127 and -0.25 gives -63. In the
  // third row the cross overrides the stick's 0.1 with full deflection, -255 and 255, while the
  // analog controls still read 0.1.
  const Case cases[] = {
      {0, 0.5f, -0.25f, 127, -63, 0, 0.0f},
      {hi::kA | hi::kB, 0.0f, 0.0f, 0, 0, 0x4 | 0x2, 2.0f},  // not clamped
      {hi::kUp | hi::kDown | hi::kLeft | hi::kRight, 0.1f, 0.1f, -255, 255, 0x40 | 0x100, 0.0f},
      {hi::kOne | hi::kTwo | hi::kMinus | hi::kPlus | hi::kC | hi::kZ | hi::kHome, 0, 0, 0, 0, 0x8 | 0x1 | 0x400 | 0x800,
       0.0f},
  };
  for (const Case& c : cases) {
    hi::Sample& s = remotes->One(0);
    s = hi::Sample();
    s.held = c.held;
    s.stick[0] = c.sx;
    s.stick[1] = c.sy;
    s.acc[1] = 0.25f;
    s.nunchukAcc[2] = 0.5f;
    Frames(1);
    EXPECT_EQ(Dev().status, 0);
    EXPECT_EQ(Dev().kind, 4);
    EXPECT_EQ(Dev().stickX, c.stickX) << c.held;
    EXPECT_EQ(Dev().stickY, c.stickY) << c.held;
    EXPECT_EQ(Dev().buttons, c.buttons) << c.held;
    // A control with two names adds up both inputs: A and B held together give 2, and below, 0.25
    // of Remote acceleration and 0.5 of Nunchuk acceleration give 0.75.
    EXPECT_FLOAT_EQ(Dev().controls[0].value, c.bothAB);
    // ANALOG_UP and ANALOG_LEFT each carry one half of an axis as a positive number; on the other
    // half they read 0. A stick at 0.5, -0.25 therefore gives 0 for both.
    EXPECT_FLOAT_EQ(Dev().controls[1].value, c.sy > 0 ? c.sy : 0.0f);
    EXPECT_FLOAT_EQ(Dev().controls[2].value, c.sx < 0 ? -c.sx : 0.0f);
    EXPECT_FLOAT_EQ(Dev().controls[3].value, 0.75f);
  }
  // Of the cross, UP and LEFT win; the logical bytes copy the raw ones in their order.
  EXPECT_EQ(Dev().rawButtons[15], 255);  // C
  // These checks see the record of the last row, where C, Z, 1, 2, MINUS, PLUS and HOME were held
  // and A, B and the cross were not.
  EXPECT_EQ(Dev().rawButtons[14], 255);  // Z
  EXPECT_EQ(Dev().logicalButtons[2], 255);  // raw 0, "2"
  EXPECT_EQ(Dev().logicalButtons[0], 0);    // raw 2, A
  EXPECT_TRUE(input->IsButtonPressed(10));  // MINUS
  EXPECT_FALSE(input->IsButtonPressed(2));
  EXPECT_FALSE(input->IsButtonPressed(200));
}

TEST_F(RVInputTest, ActionsReadThePreviousFramesRecord) {
  input->SetControl(0, Name_K("A"), Name_K());
  const long t = input->AddContextTemplate();
  const long id = input->GetContextTemplate(t)->AddAction(0);
  const long c = input->UseActionContext(input->SetActionContext(t, 0), -1, 0);
  remotes->One(0).held = hi::kA;
  Frames(1);
  EXPECT_FLOAT_EQ(Dev().controls[0].value, 1.0f);
  // After the first frame the control already reads 1 but the action does not, because actions are
  // worked out from the record before the new samples fill it. The press reaches the action one
  // frame later.
  EXPECT_EQ(input->GetInputAction(c, id).pressed, 0);
  Frames(1);
  EXPECT_EQ(input->GetInputAction(c, id).justPressed, 1);
}

TEST_F(RVInputTest, ADropoutUnderHalfASecondKeepsTheRecordALongerOneResetsIt) {
  input->SetControl(0, Name_K("A"), Name_K());
  remotes->One(0).held = hi::kA;
  Frames(1);
  remotes->count[0] = 0;
  Frames(24);  // 0.4 s
  EXPECT_EQ(input->GetDeviceStatus(0, 0), 0);
  EXPECT_FLOAT_EQ(Dev().controls[0].value, 1.0f);
  EXPECT_EQ(Dev().buttons, 0x4u);
  // A frame that reads the Remote clears the timer.
  remotes->count[0] = 1;
  // Without this one good frame the 24 lost frames before it and the 24 after it would add up to
  // 0.8 s, and the record would be reset too early.
  Frames(1);
  remotes->samples[0][0].error = hi::kErrNoController;  // answers, but with no Remote
  Frames(24);
  EXPECT_EQ(input->GetDeviceStatus(0, 0), 0);
  remotes->count[0] = 0;
  // An empty channel and a sample with the no-controller error run the same timer: 24 frames of
  // one and 12 of the other make 36, past the limit of 30.
  Frames(12);  // 0.6 s in all
  EXPECT_EQ(input->GetDeviceStatus(0, 0), 1);
  EXPECT_EQ(input->GetPaddle(0).Error, WiiPaddle_K::kNoRemote);
  EXPECT_FLOAT_EQ(Dev().controls[0].value, 0.0f);
  EXPECT_EQ(Dev().buttons, 0u);
  // Back on the first ready frame.
  remotes->One(0) = hi::Sample();
  // Loss is debounced but return is not: a single good frame brings the status back to 0 and
  // clears the error.
  Frames(1);
  EXPECT_EQ(input->GetDeviceStatus(0, 0), 0);
  EXPECT_EQ(input->GetPaddle(0).Error, WiiPaddle_K::kNoError);
  EXPECT_EQ(input->GetDeviceStatus(4, 0), 1);
  EXPECT_EQ(input->GetDeviceStatus(1, 0), 1);  // no device record
}

TEST_F(RVInputTest, ARemoteWithoutItsNunchukIsNotReadyButStillAnswersAnyButton) {
  hi::Sample& s = remotes->One(0);
  s.extension = hi::kExtNone;
  s.held = hi::kB;
  // 29 frames stay just under the half second, so the device still counts as ready; the single
  // frame further down is the thirtieth and tips it over.
  Frames(29);
  EXPECT_EQ(Dev().status, 0);
  EXPECT_TRUE(input->IsAnyButton(0xFFFFFFFFu));
  Frames(1);  // 0.5 s
  EXPECT_EQ(Dev().status, 1);
  EXPECT_EQ(Dev().kind, 5);
  EXPECT_EQ(input->GetPaddle(0).Error, WiiPaddle_K::kNoNunchuk);
  // Without its Nunchuk the device reports a held B as every button bit at once, so any mask given
  // to IsAnyButton matches. HOME, tried next, is left out of this.
  EXPECT_EQ(Dev().buttons, 0xFFFFFFFFu);
  s.held = hi::kHome;
  Frames(1);
  EXPECT_FALSE(input->IsAnyButton(0xFFFFFFFFu));
  s.held = 0;
  // Other extension kinds, these three among them, are treated like no extension at all: the
  // device is still of kind 5, a Remote without a Nunchuk.
  for (uint8_t kind : {2, 251, 255}) {
    s.extension = kind;
    Frames(1);
    EXPECT_EQ(Dev().kind, 5) << int(kind);
  }
  s.extension = hi::kExtNunchuk;
  Frames(1);
  EXPECT_EQ(Dev().status, 0);
  EXPECT_EQ(Dev().kind, 4);
}

TEST_F(RVInputTest, HomeOpensTheMenuOncePerPress) {
  hi::Sample& s = remotes->One(0);
  s.held = hi::kHome;
  Frames(5);
  EXPECT_EQ(GetHomeButtonMgrLaunches(), 1);
  s.held = 0;
  Frames(1);
  // HOME counts again after one frame without it, and another button held with it does not stop
  // it. The three frames of this second press add one launch, not three.
  s.held = hi::kHome | hi::kA;
  Frames(3);
  EXPECT_EQ(GetHomeButtonMgrLaunches(), 2);
}

TEST_F(RVInputTest, ThePointerIsSeenOnlyWhileAScreenAsksForItEveryFrame) {
  input->SetControl(0, Name_K("ANALOG_RPOINT_X"), Name_K());
  input->SetControl(1, Name_K("ANALOG_RPOINT_Y"), Name_K());
  hi::Sample& s = remotes->One(0);
  s.pointerValid = true;
  s.pointer[0] = 0.5f;
  s.pointer[1] = -0.5f;
  // In eco mode the camera is off: the pointer is far off the screen.
  Frames(1);
  // The pointer's -1 to 1 is mapped to 0 to 1 by (1 + p) / 2, so 0.5 gives 0.75 and -0.5 gives
  // 0.25. With the camera off p is -100000, which ends near -50000, far outside the screen.
  EXPECT_FLOAT_EQ(Dev().controls[0].value, (1.0f - 100000.0f) * 0.5f);
  for (int f = 0; f < 3; ++f) {
    input->SetEcoMode(0, false);
    Frames(1);
    EXPECT_TRUE(hi::IsDpdEnabled(0));
    EXPECT_FLOAT_EQ(Dev().controls[0].value, 0.75f);
    EXPECT_FLOAT_EQ(Dev().controls[1].value, 0.25f);
    EXPECT_EQ(Dev().ecoMode, 1);  // the screen must ask again
  }
  Frames(1);
  EXPECT_FALSE(hi::IsDpdEnabled(0));
  EXPECT_FLOAT_EQ(Dev().controls[0].value, (1.0f - 100000.0f) * 0.5f);
}

TEST_F(RVInputTest, EveryDeviceReturnsToEcoModeASecondAfterTheCameraWentOn) {
  input->AddDevice();
  // Once channel 1 is known to have no Remote, nothing resets its record.
  remotes->count[1] = 0;
  // 31 frames take channel 1 past the half second, so its loss is already settled. A ready Remote
  // would put the device back into eco mode each frame and hide the timer this test is about.
  Frames(31);
  ASSERT_EQ(input->GetPaddle(1).Error, WiiPaddle_K::kNoRemote);
  input->SetEcoMode(1, false);
  Frames(1);
  EXPECT_TRUE(hi::IsDpdEnabled(1));
  // The timer starts at one second when the camera goes on and has lost one frame by now. After 58
  // more, 59 in all, it has not run out; two frames later it has, and the device is back in eco
  // mode.
  EXPECT_FLOAT_EQ(input->GetPointerTimer(), 1.0f - kDt);
  Frames(58);
  EXPECT_EQ(Dev(1).ecoMode, 0);
  Frames(2);
  EXPECT_EQ(Dev(1).ecoMode, 1);
  Frames(1);
  EXPECT_FALSE(hi::IsDpdEnabled(1));
  input->ResetPads();
  EXPECT_FLOAT_EQ(input->GetPointerTimer(), -1.0f);
}

// The motor's state in each frame of a rumble level, before the frame's update.
std::vector<int> Pattern(RVInput_K& in, int frames) {
  // The state is taken before each update, so the first entry is what the Vibration call itself
  // did to the motor.
  std::vector<int> on;
  for (int f = 0; f < frames; ++f) {
    on.push_back(hi::IsMotorOn(0) ? 1 : 0);
    in.UpdateInput(kDt);
  }
  return on;
}

// Turns a row of states into the lengths of its equal stretches: 1, 1, 0 becomes 2, 1. Which state
// a stretch had is lost, so the caller has to know how the row begins.
std::vector<int> Runs(const std::vector<int>& v) {
  std::vector<int> runs;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i == 0 || v[i] != v[i - 1])
      runs.push_back(1);
    else
      ++runs.back();
  }
  return runs;
}

TEST_F(RVInputTest, RumblePulsesByLevelAndStopsAtOnce) {
  remotes->One(0);
  input->Vibration(0, 200, 0);
  input->Vibration(0, 200, 0);
  EXPECT_EQ(remotes->motorOn, 1);  // the same level again changes nothing
  EXPECT_EQ(input->GetRumbleLevel(0), 30);
  // Level 30 repeats 9 frames on and 5 off, so 42 frames hold exactly three rounds of 14. Level 60
  // further down has rounds of 19 and 10, two of them in 58 frames.
  EXPECT_EQ(Runs(Pattern(*input, 42)), (std::vector<int>{9, 5, 9, 5, 9, 5}));
  input->Vibration(0, 0, 0);
  EXPECT_FALSE(hi::IsMotorOn(0));
  EXPECT_EQ(input->GetRumbleLevel(0), 0);
  // Longer than a whole round of 14 frames, so a pattern still running underneath would have
  // switched the motor on again by now.
  Frames(20);
  EXPECT_FALSE(hi::IsMotorOn(0));

  input->Vibration(0, 0, 1);
  EXPECT_EQ(input->GetRumbleLevel(0), 60);
  EXPECT_EQ(Runs(Pattern(*input, 58)), (std::vector<int>{19, 10, 19, 10}));
  input->Vibration(0, 100, 0);  // a weak first byte alone stops it too
  EXPECT_FALSE(hi::IsMotorOn(0));
}

TEST_F(RVInputTest, DevicesStopAtFourAndTheFirstPadRecordFollowsDeviceZero) {
  EXPECT_EQ(input->GetNbDevices(), 1);
  for (int i = 0; i < 5; ++i) input->AddDevice();
  // One device exists after Init, and five more requests would make six; those beyond the fourth
  // are ignored.
  EXPECT_EQ(input->GetNbDevices(), 4);
  EXPECT_EQ(Dev(3).status, 0);

  remotes->One(0).held = hi::kUp | hi::kRight | hi::kOne;
  Frames(1);
  PadRecord_K& pad = *input->GetPad(0);
  EXPECT_EQ(pad.up, 1);
  EXPECT_EQ(pad.right, 1);
  EXPECT_EQ(pad.down, 0);
  EXPECT_EQ(pad.menu, 1);
  remotes->One(0).held = 0;
  Frames(1);
  EXPECT_EQ(pad.up, 0);
  EXPECT_EQ(pad.menu, 0);
}

// The line runner is a plain function without access to the fixture, so its count lives outside
// the class and the test sets it to zero first.
int gLines = 0;
bool CountLine(const char* line) {
  EXPECT_STREQ(line, "Source GCUser.tsc");
  ++gLines;
  return true;
}

TEST_F(RVInputTest, TheDebugChordRunsItsScriptOncePerPressOnlyWhileSwitchedOn) {
  gLines = 0;
  RVInput_K::SetLineRunner(CountLine);
  hi::Sample& s = remotes->One(0);
  s.held = hi::kC | hi::kB;
  Frames(3);
  EXPECT_EQ(gLines, 0);
  // The chord is already down when the switch goes on, and it still runs its script, once. A new
  // press needs one of the two buttons released in between, here B.
  gCore->ProgramFlags |= RVInput_K::kDebugChordFlag;
  Frames(3);
  EXPECT_EQ(gLines, 1);
  s.held = hi::kC;
  Frames(1);
  s.held = hi::kC | hi::kB;
  Frames(2);
  EXPECT_EQ(gLines, 2);
  // The runner is shared by every RVInput_K, so it is taken out again before another test can
  // reach CountLine.
  RVInput_K::SetLineRunner(nullptr);
}

TEST_F(RVInputTest, SamplesAreChosenFromTheLastBackByTheirErrorCodes) {
  input->SetControl(0, Name_K("ANALOG_RACC_X"), Name_K());
  input->SetControl(1, Name_K("ANALOG_LACC_X"), Name_K());
  input->SetControl(2, Name_K("ANALOG_RDIST"), Name_K());
  input->SetEcoMode(0, false);
  remotes->count[0] = 3;
  hi::Sample* s = remotes->samples[0];
  for (int i = 0; i < 3; ++i) s[i] = hi::Sample();
  s[0].held = hi::kA;
  s[0].acc[0] = 1.0f;
  s[0].nunchukAcc[0] = 1.0f;
  s[0].pointerValid = true;
  s[0].distance = 2.0f;
  s[0].stick[0] = 1.0f;
  s[1].error = hi::kErrCorrupted;  // held, pointer and Remote acceleration only
  s[1].held = hi::kB;
  s[1].acc[0] = 3.0f;
  s[1].nunchukAcc[0] = 9.0f;
  s[1].stick[0] = -1.0f;
  s[2].error = hi::kErrBusy;  // held only
  s[2].held = hi::kZ;
  s[2].acc[0] = 50.0f;
  s[2].extension = hi::kExtNunchuk;
  Frames(1);
  const WiiPaddle_K& p = input->GetPaddle(0);
  EXPECT_EQ(p.held, hi::kZ);
  // The mean of the clean and the corrupted sample, (1 + 3) / 2; the busy one's 50 is left out.
  // Nunchuk and stick come from the clean sample alone, and the held buttons from the last one, Z.
  EXPECT_FLOAT_EQ(p.acc[0], 2.0f);
  EXPECT_FLOAT_EQ(p.nunchukAcc[0], 1.0f);
  EXPECT_FLOAT_EQ(p.stick[0], 1.0f);
  EXPECT_FLOAT_EQ(p.distance, 2.0f);
  EXPECT_FLOAT_EQ(Dev().controls[0].value, 2.0f);
  EXPECT_FLOAT_EQ(Dev().controls[1].value, 1.0f);
  EXPECT_FLOAT_EQ(Dev().controls[2].value, 2.0f);
  // A frame without a usable held value leaves the record reset.
  for (int i = 0; i < 3; ++i) s[i].error = hi::kErrNone - 3;
  // The count is taken before the frame to show that samples with an unknown error code are
  // dropped without a report, and the controls fall back to 0.
  const long reports = ExceptionLog_K::Count();
  Frames(1);
  EXPECT_EQ(ExceptionLog_K::Count(), reports);
  EXPECT_FLOAT_EQ(Dev().controls[0].value, 0.0f);
}

}  // namespace

}  // namespace rvinput_ktest
