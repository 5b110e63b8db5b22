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

}  // namespace

}  // namespace cameramove_gtest
