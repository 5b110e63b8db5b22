/*
 * Checks that the game's cameras can be made by class name, and how CameraMove_G sorts its
 * commands: some become the pending mode along with a copy of their record, others leave it
 * untouched.
 */
#include "game/camera/CameraMove_G.h"

#include <gtest/gtest.h>

#include "engine/core/ClassManager_K.h"
#include "game/camera/CameraUser_C.h"
#include "game/core/GameClasses_G.h"
#include "game/menus/GameLayer_G.h"
#include "tests/support/ObjectSystemScope.h"

namespace cameramove_gtest {

namespace {

TEST(CameraMove_G, TheGamesCamerasAreMadeByNameAsTheEngineCamerasKinds) {
  ObjectSystemScope s;
  s.cm().RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
  s.cm().RegisterClass("CameraEngine_K", "Manipulator_K", nullptr);
  s.cm().RegisterClass("CameraEngineZone_K", "CameraEngine_K", CameraEngineZone_K::NewObject);
  // Comes after the engine classes, each of which is registered after the parent it names.
  ProvideGameClasses_G();
  RegisterGameClasses();
  const BaseObject_KHdl move = s.cm().NewObject("CameraMove_G");
  const BaseObject_KHdl user = s.cm().NewObject("CameraUser_K");
  ObjectSystemScope::Roots().push_back(move);
  ObjectSystemScope::Roots().push_back(user);
  auto* camera = dynamic_cast<CameraMove_G*>(s.cm().GetPtr(move));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetGroup(), 12);
  EXPECT_TRUE(camera->IsFirstFrame());
  auto* free = dynamic_cast<CameraUser_C*>(s.cm().GetPtr(user));
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->GetGroup(), 12);
}

TEST(CameraMove_G, CommandsOfTheCatchEitherActAtOnceOrBecomeThePendingMode) {
  ObjectSystemScope s;
  CameraMove_G camera;
  struct Case {
    long id;
    long pending;
  } cases[] = {{6, -1}, {16, -1}, {21, 21}, {17, 21}, {22, 22}, {12, 12}};
  // One camera takes the cases in turn, so their order matters: 17 follows 21 and leaves 21
  // pending, while 22 and 12 each replace it.
  for (const Case& c : cases) {
    CAM_COMMUNICATION r;
    r.vectors[0] = Vec3f(static_cast<float>(c.id), 0, 0);
    r.secondByte = 1;
    EXPECT_EQ(camera.SendCAMCommand(c.id, &r), 1);
    EXPECT_EQ(camera.GetPendingMode(), c.pending) << c.id;
    if (c.pending == c.id) {
      EXPECT_EQ(camera.GetPendingRecord().vectors[0].x, static_cast<float>(c.id));
      EXPECT_EQ(camera.GetPendingRecord().secondByte, 1);
    }
  }
  ASSERT_EQ(camera.GetNbCommands(), 6);
  // The fourth command sent. It did not become pending, but it is listed like the others.
  EXPECT_EQ(camera.GetCommand(3), 17);
}

}  // namespace

}  // namespace cameramove_gtest
