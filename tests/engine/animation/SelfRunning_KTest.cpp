/*
 * Drives a SelfRunning_K through its idle, recording and playing modes by calling Heartbeat with
 * fixed time steps. It checks the keys, the clock and the play index that those modes share. The
 * object comes from the class manager, so its classes must be registered first.
 */
#include "engine/animation/SelfRunning_K.h"

#include <gtest/gtest.h>

#include "tests/support/ObjectSystemScope.h"

namespace selfrunning_ktest {

namespace {

class SelfRunningTest : public ::testing::Test {
 protected:
  SelfRunningTest() {
    // The parent class is registered before the class that names it, and with no factory, since
    // only SelfRunning_K is created here.
    s.cm().RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    s.cm().RegisterClass("SelfRunning_K", "Manipulator_K", SelfRunning_K::NewObject);
    const BaseObject_KHdl h = s.cm().NewObject(Name_K("SelfRunning_K"));
    ObjectSystemScope::Roots().push_back(h);
    // The cast gives null if creation failed. A constructor cannot use fatal assertions, so each
    // test checks m before using it.
    m = dynamic_cast<SelfRunning_K*>(s.cm().GetPtr(h));
  }
  ObjectSystemScope s;
  SelfRunning_K* m = nullptr;
};

TEST_F(SelfRunningTest, IdleDoesNothingAndResetGoesBackToIdle) {
  ASSERT_NE(m, nullptr);
  m->Heartbeat(0.5f);
  EXPECT_EQ(m->GetKeys().GetSize(), 0);
  EXPECT_EQ(m->GetPlayIndex(), 0);
  m->SetMode(SelfRunning_K::MODE_RECORDING);
  m->Reset();
  EXPECT_EQ(m->GetMode(), SelfRunning_K::MODE_IDLE);
  EXPECT_EQ(m->GetMarker(), -1);
}

TEST_F(SelfRunningTest, RecordingAppendsTheClockAndPlayingWrapsIndexAndClock) {
  ASSERT_NE(m, nullptr);
  m->SetMode(SelfRunning_K::MODE_RECORDING);
  for (int i = 0; i < 3; ++i) m->Heartbeat(0.25f);
  ASSERT_EQ(m->GetKeys().GetSize(), 3);
  // The clock moves before the key is stored: the first key holds 0.25, not 0. Quarter steps are
  // exact in binary floating point.
  EXPECT_FLOAT_EQ(m->GetKeys()[0].time, 0.25f);
  EXPECT_FLOAT_EQ(m->GetKeys()[2].time, 0.75f);

  m->SetMode(SelfRunning_K::MODE_PLAYING);
  m->Heartbeat(0.25f);
  m->Heartbeat(0.25f);
  // Switching to playing keeps the recorded clock, so two more steps take it from 0.75 to 1.25.
  EXPECT_EQ(m->GetPlayIndex(), 2);
  EXPECT_FLOAT_EQ(m->GetTime(), 1.25f);
  // The index would reach 3, the number of keys, so it returns to 0 and takes the clock back to 0
  // with it.
  m->Heartbeat(0.25f);
  EXPECT_EQ(m->GetPlayIndex(), 0);
  EXPECT_FLOAT_EQ(m->GetTime(), 0.0f);
  EXPECT_EQ(m->GetKeys().GetSize(), 3) << "playing records nothing";
}

}  // namespace

}  // namespace selfrunning_ktest
