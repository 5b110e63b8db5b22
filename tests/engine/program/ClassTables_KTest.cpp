#include <gtest/gtest.h>

#include <string>

#include "engine/core/Txt_K.h"
#include "engine/program/ClassTables_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"

namespace {

long gClassesAtGameHook = -1;

class ClassTables_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetGameLayer();
    GameLayer_K layer = saved_;
    layer.RegisterGameClasses = [] { gClassesAtGameHook = gData.ClassMgr->GetClassCount(); };
    SetGameLayer(layer);
    gClassesAtGameHook = -1;
    RegisterClasses();
  }
  void TearDown() override { SetGameLayer(saved_); }
  ClassManager_K& cm() { return s.cm(); }
  Name_K NameAt(long i) { return cm().GetClassDesc(i).name; }

  ObjectSystemScope s;
  GameLayer_K saved_;
};

TEST_F(ClassTables_KTest, RowsAreRegisteredInOrderWithThePlatformRowsAfterAnimation) {
  long engine = 0, platform = 0;
  const ClassRow_K* rows = GetEngineClassRows(engine);
  const ClassRow_K* low = GetLowLevelClassRows(platform);
  EXPECT_EQ(engine, 67);
  EXPECT_EQ(platform, 19);
  ASSERT_EQ(cm().GetClassCount(), engine + platform);
  EXPECT_EQ(gClassesAtGameHook, engine + platform);
  for (long i = 0; i < 34; ++i) EXPECT_EQ(NameAt(i), Name_K(rows[i].name)) << i;
  for (long i = 0; i < platform; ++i) EXPECT_EQ(NameAt(34 + i), Name_K(low[i].name)) << i;
  for (long i = 34; i < engine; ++i) EXPECT_EQ(NameAt(platform + i), Name_K(rows[i].name)) << i;
  EXPECT_EQ(NameAt(0), Name_K("ResourceObject_K"));
  EXPECT_EQ(NameAt(34), Name_K("Material_K"));
  EXPECT_EQ(NameAt(platform + 34), Name_K("Manipulator_K"));
  EXPECT_EQ(NameAt(engine + platform - 1), Name_K("ObjectsBreak_K"));
  EXPECT_EQ(cm().GetClassDesc(cm().GetClassIndex(Name_K("Animation_K"))).typeFlags, 1);
  EXPECT_EQ(cm().GetClassDesc(cm().GetClassIndex(Name_K("Mesh_K"))).parent, Name_K("Points_K"));
}

TEST_F(ClassTables_KTest, InheritanceFollowsTheRegistryParents) {
  const struct {
    const char *cls, *ancestor;
    bool inherits;
  } cases[] = {
      {"World_K", "BaseObject_K", true},
      {"World_K", "ResourceObject_K", true},
      {"Warp_K", "BaseObject_K", true},
      {"Warp_K", "Object_K", false},
      {"Skel_K", "ObjectData_K", true},
      {"Mesh_K", "Object_K", true},
      {"MaterialAnim_K", "BaseObject_K", true},  // through the platform's "Material_K"
      {"Menu2D_K", "Manipulator_K", true},
      {"ObjectsBreak_K", "ObjectMove_K", true},
      {"ObjectsGame_K", "ObjectGame_K", true},
      {"ObjectsGame_K", "Manipulator_K", false},  // "ObjectGame_K" is never registered
      {"World_K", "World_K", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cm().IsObjectInherit(Name_K(c.cls), Name_K(c.ancestor)), c.inherits) << c.cls << " " << c.ancestor;
}

TEST_F(ClassTables_KTest, OnlyClassesWithAFactoryAreCreated) {
  const char* none[] = {"Object_K", "Manipulator_K", "PlayParticles_K", "ResourceObject_K", "Mesh_K", "GenWorld_K"};
  for (const char* name : none) EXPECT_TRUE(cm().NewObject(name).IsNull()) << name;
  EXPECT_TRUE(s.ConsoleSaid("cannot be created"));

  const BaseObject_KHdl txt = cm().NewResource(Name_K("Txt_K"), Name_K("DB:>TEXT"));
  EXPECT_NE(dynamic_cast<Txt_K*>(cm().GetPtr(txt)), nullptr);
  EXPECT_EQ(cm().GetClassName(txt), Name_K("Txt_K"));
  EXPECT_EQ(cm().IsResourceRef(Name_K("DB:>TEXT")), static_cast<long>(txt.ID()));
}

}  // namespace
