// The game's class registry: every row registered in order under its parent
// and built by its factory, with the rows whose name and class differ.
#include "game/core/GameClasses_G.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClassManager_K.h"
#include "game/hud/BaseInGameDatas_G.h"
#include "tests/support/GameLayerFixture.h"

namespace gameclasses_gtest {

namespace {

class GameClasses_GTest : public StartedGameLayerFixture {
 protected:
  static ClassManager_K& cm() { return *gData.ClassMgr; }
};

TEST_F(GameClasses_GTest, EveryRowIsRegisteredInOrderUnderItsParentAndBuildsItsClass) {
  long count = 0;
  const GameClassRow_G* rows = GetGameClassRows(count);
  ASSERT_EQ(count, 62);
  long last = -1;
  for (long i = 0; i < count; ++i) {
    const GameClassRow_G& row = rows[i];
    const long index = cm().GetClassIndex(Name_K(row.name));
    ASSERT_GE(index, 0) << row.name;
    EXPECT_GT(index, last) << row.name;
    last = index;
    EXPECT_EQ(cm().GetClassDesc(index).parent, Name_K(row.parent)) << row.name;
    const BaseObject_KHdl h = cm().NewObject(Name_K(row.name));
    const BaseObject_K* obj = cm().GetPtr(h);
    ASSERT_NE(obj, nullptr) << row.name;
    EXPECT_EQ(TypeName(*obj), row.builds) << row.name;
  }
  // The rows whose name and class differ.
  EXPECT_STREQ(rows[0].builds, "CameraUser_C");
  EXPECT_STREQ(rows[4].builds, "FriendsMove_G");
  EXPECT_STREQ(rows[16].builds, "InGameDatas_K");
}

TEST_F(GameClasses_GTest, InheritanceFollowsTheRegisteredNamesAndStopsAtAnUnregisteredOne) {
  const struct {
    const char *cls, *ancestor;
    bool inherits;
  } cases[] = {
      {"PaddleChecker_G", "Manipulator", true},
      {"PaddleChecker_G", "Manipulator_K", false},  // "Manipulator" is no registered class
      {"PlayerMove_G", "LodMove_K", true},
      {"PlayerMove_G", "Manipulator_K", true},      // through the engine's movers
      {"IT_FishMove_G", "PhysicObj_G", true},       // its registered parent, not its base
      {"GlobalInGameDatas_G", "InGameDatas", true},
      {"LevelData_G", "BaseObject_K", true},
      {"PhysicWorld_G", "Manipulator_K", false},    // "ObjectGame_K" is no registered class
  };
  for (const auto& c : cases)
    EXPECT_EQ(cm().IsObjectInherit(Name_K(c.cls), Name_K(c.ancestor)), c.inherits) << c.cls << " " << c.ancestor;
}

TEST_F(GameClasses_GTest, ANameInAnotherCaseMakesTheSameClass) {
  const BaseObject_K* obj = cm().GetPtr(cm().NewObject("enemiesmove_g"));
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(TypeName(*obj), "FriendsMove_G");
}

TEST_F(GameClasses_GTest, EveryHeadUpDisplayObjectMadeLooksItsFontsUpAgain) {
  BaseInGameDatas_G::BigFontID = 3;
  BaseInGameDatas_G::SmallFontID = 4;
  ASSERT_NE(cm().GetPtr(cm().NewObject("InGamePlayer_G")), nullptr);
  EXPECT_EQ(BaseInGameDatas_G::BigFontID, 0xFF);
  EXPECT_EQ(BaseInGameDatas_G::SmallFontID, 0xFF);
}

}  // namespace

}  // namespace gameclasses_gtest
