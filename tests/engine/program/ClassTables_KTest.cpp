/*
 * Checks how two row tables, one for the engine and one for the platform, end up in the class
 * registry: order, parents, type flags and which names can be created. The fixture replaces one
 * hook of the game layer with a probe and then registers the classes, so a test body starts with a
 * filled registry. The tests read it back through cm(), either by position or by looking a name up
 * first. The hook has to be installed before RegisterClasses runs, and the old layer is put back
 * after each test because it is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Txt_K.h"
#include "engine/platform/InGameDatas_K.h"
#include "engine/platform/InGameObjects_K.h"
#include "engine/platform/Menu3D_K.h"
#include "engine/program/ClassTables_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"

namespace classtables_ktest {

namespace {

// Class count at the moment the game hook ran. The value -1 means the hook was not called, since a
// count cannot be negative.
long gClassesAtGameHook = -1;

// The scope object s is a member, so it exists before SetUp registers anything and is destroyed
// only after TearDown has put the game layer back.
class ClassTables_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetGameLayer();
    // Working on a copy keeps the other hooks of the layer as they were; just the class hook is
    // replaced.
    GameLayer_K layer = saved_;
    layer.RegisterGameClasses = [] { gClassesAtGameHook = gData.ClassMgr->GetClassCount(); };
    SetGameLayer(layer);
    // The variable outlives a single test, so without this reset a count left by an earlier test
    // could pass for a fresh one.
    gClassesAtGameHook = -1;
    RegisterClasses();
  }
  void TearDown() override { SetGameLayer(saved_); }
  ClassManager_K& cm() { return s.cm(); }
  // The index is the position in registration order, which the order test depends on.
  Name_K NameAt(long i) { return cm().GetClassDesc(i).name; }

  ObjectSystemScope s;
  GameLayer_K saved_;
};

// The tables hold 67 and 19 rows, 86 in all. The hook sees 85 of them, because the user camera is
// registered after the game has had its turn.
TEST_F(ClassTables_KTest, RowsAreRegisteredInOrderWithThePlatformRowsAfterAnimation) {
  long engine = 0, platform = 0;
  const ClassRow_K* rows = GetEngineClassRows(engine);
  const ClassRow_K* low = GetLowLevelClassRows(platform);
  EXPECT_EQ(engine, 67);
  EXPECT_EQ(platform, 19);
  // The loops below read descriptors by position up to this total, so a wrong count has to stop
  // the test here.
  ASSERT_EQ(cm().GetClassCount(), engine + platform);
  // The free camera's name waits for the game, which registers none here:
  // the engine's camera comes after the game's rows.
  EXPECT_EQ(gClassesAtGameHook, engine + platform - 1);
  const Name_K userCamera("CameraUser_K");
  // This position runs on through the three loops: 0 to 33 for the first engine rows, 34 to 52 for
  // the platform rows, 53 to 84 for the remaining engine rows. It ends at 85, where the camera is
  // expected.
  long at = 0;
  for (long i = 0; i < 34; ++i) EXPECT_EQ(NameAt(at++), Name_K(rows[i].name)) << i;
  for (long i = 0; i < platform; ++i) EXPECT_EQ(NameAt(at++), Name_K(low[i].name)) << i;
  for (long i = 34; i < engine; ++i) {
    // The skipped row must not advance the position, or each later comparison would be off by one.
    if (Name_K(rows[i].name) == userCamera) continue;
    EXPECT_EQ(NameAt(at++), Name_K(rows[i].name)) << i;
  }
  EXPECT_EQ(NameAt(at), userCamera);
  // Spot checks with fixed names catch a reordered table, which the loops above would miss because
  // they compare the registry with the table itself.
  EXPECT_EQ(NameAt(0), Name_K("ResourceObject_K"));
  EXPECT_EQ(NameAt(34), Name_K("Material_K"));
  EXPECT_EQ(NameAt(platform + 34), Name_K("Manipulator_K"));
  EXPECT_EQ(NameAt(engine + platform - 2), Name_K("ObjectsBreak_K"));
  EXPECT_EQ(cm().GetClassDesc(cm().GetClassIndex(Name_K("Animation_K"))).typeFlags, 1);
  EXPECT_EQ(cm().GetClassDesc(cm().GetClassIndex(Name_K("Mesh_K"))).parent, Name_K("Points_K"));
  EXPECT_EQ(cm().GetClassDesc(cm().GetClassIndex(Name_K("Mesh_K"))).typeFlags, 1);
}

// The test walks parent names upwards, for example Menu2D_K to Menu_K to ManipulatorDraw_K to
// Manipulator_K. A class does not count as its own ancestor. A parent name that was never
// registered still matches by name, but the walk cannot go past it, hence the two different
// answers for ObjectsGame_K.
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

// A registered class without a factory yields a null handle and a console message. With a factory,
// the resource gets the asked class and its name leads back to the same handle ID.
TEST_F(ClassTables_KTest, OnlyClassesWithAFactoryAreCreated) {
  const char* none[] = {"Object_K", "Manipulator_K", "ResourceObject_K", "GenWorld_K"};
  for (const char* name : none) EXPECT_TRUE(cm().NewObject(name).IsNull()) << name;
  EXPECT_TRUE(s.ConsoleSaid("cannot be created"));

  const BaseObject_KHdl txt = cm().NewResource(Name_K("Txt_K"), Name_K("DB:>TEXT"));
  EXPECT_NE(dynamic_cast<Txt_K*>(cm().GetPtr(txt)), nullptr);
  EXPECT_EQ(cm().GetClassName(txt), Name_K("Txt_K"));
  EXPECT_EQ(cm().IsResourceRef(Name_K("DB:>TEXT")), static_cast<long>(txt.ID()));
}

TEST_F(ClassTables_KTest, TheInterfaceClassesAreCreatedByNameAndMenuKMakesTheThreeDimensionalKind) {
  EXPECT_NE(dynamic_cast<InGameDatas_K*>(cm().GetPtr(cm().NewObject("InGameDatas_K"))), nullptr);
  EXPECT_NE(dynamic_cast<InGameObjectsManipulator_K*>(cm().GetPtr(cm().NewObject("InGameObjectsManipulator_K"))),
            nullptr);
  for (const char* name : {"Menu_K", "Menu3D_K"})
    EXPECT_NE(dynamic_cast<Menu3D_K*>(cm().GetPtr(cm().NewObject(name))), nullptr) << name;
  // A failed creation would also give a null pointer here, so the next line is needed to show that
  // a Menu2D_K object really was made.
  EXPECT_EQ(dynamic_cast<Menu3D_K*>(cm().GetPtr(cm().NewObject("Menu2D_K"))), nullptr);
  EXPECT_NE(dynamic_cast<Menu2D_K*>(cm().GetPtr(cm().NewObject("Menu2D_K"))), nullptr);
}

TEST_F(ClassTables_KTest, FragmentsAndTheSelfRunningManipulatorAreCreatedByName) {
  for (const char* name : {"AnimFrame_K", "SelfRunning_K"}) {
    const BaseObject_KHdl h = cm().NewObject(name);
    EXPECT_FALSE(h.IsNull()) << name;
    // The object must report the class name it was asked for, which also tells the two names apart
    // if they shared a factory.
    EXPECT_EQ(cm().GetClassName(h), Name_K(name));
  }
}

// Every row's registry parent, engine rows then platform rows, as the tables
// give them.
TEST_F(ClassTables_KTest, EveryRowIsRegisteredUnderItsParent) {
  const struct {
    const char *cls, *parent;
  } rows[] = {
      {"ResourceObject_K", "BaseObject_K"}, {"World_K", "ResourceObject_K"}, {"GenWorld_K", "Object_K"},
      {"SubWorld_K", "ResourceObject_K"}, {"Object_K", "ResourceObject_K"}, {"ObjectData_K", "ResourceObject_K"},
      {"Points_K", "Object_K"}, {"Node_K", "Object_K"}, {"Bitmap_K", "Object_K"}, {"Spline_K", "Object_K"},
      {"SplineZone_K", "Object_K"}, {"Occluder_K", "SplineZone_K"}, {"CameraZone_K", "SplineZone_K"},
      {"Light_K", "Object_K"}, {"LightData_K", "ObjectData_K"}, {"HFog_K", "Object_K"},
      {"HFogData_K", "ObjectData_K"}, {"Omni_K", "Object_K"}, {"Emiter_K", "Object_K"}, {"Tree_K", "Object_K"},
      {"CollisionVol_K", "Object_K"}, {"Camera_K", "Object_K"}, {"Game_K", "Object_K"}, {"GameObj_K", "Object_K"},
      {"MaterialAnim_K", "Material_K"}, {"MaterialObj_K", "ResourceObject_K"}, {"Fonts_K", "ResourceObject_K"},
      {"AnimFrame_K", "ResourceObject_K"}, {"Rtc_K", "ResourceObject_K"}, {"Graph_K", "ResourceObject_K"},
      {"UserDefine_K", "ResourceObject_K"}, {"PointsData_K", "ObjectData_K"}, {"Txt_K", "ResourceObject_K"},
      {"Animation_K", "ResourceObject_K"}, {"Manipulator_K", "BaseObject_K"}, {"ManipulatorDraw_K", "Manipulator_K"},
      {"PlayAnim_K", "Manipulator_K"}, {"DynamicAnim_K", "Manipulator_K"}, {"DynamicAnim2_K", "DynamicAnim_K"},
      {"SequenceAnim_K", "BaseObject_K"}, {"SequenceMixAnim_K", "SequenceAnim_K"},
      {"CameraOccluder_K", "Manipulator_K"}, {"CameraStream_K", "Manipulator_K"},
      {"CameraEngine_K", "Manipulator_K"}, {"CameraEngineZone_K", "CameraEngine_K"},
      {"ObjectMove_K", "Manipulator_K"}, {"ObjectThrow_K", "ObjectMove_K"}, {"LodMove_K", "ObjectThrow_K"},
      {"VehiculeMove_K", "LodMove_K"}, {"ObjectsGame_K", "ObjectGame_K"}, {"ObjectsGameClip_K", "ObjectGame_K"},
      {"Menu_K", "ManipulatorDraw_K"}, {"Menu3D_K", "Menu_K"}, {"Menu2D_K", "Menu_K"},
      {"RtcPlayer_K", "Manipulator_K"}, {"Ghost_K", "Manipulator_K"}, {"SelfRunning_K", "Manipulator_K"},
      {"InGameDatas_K", "ManipulatorDraw_K"}, {"PlayParticles_K", "Manipulator_K"},
      {"SuperSpray_K", "PlayParticles_K"}, {"InGameObjectsManipulator_K", "Manipulator_K"},
      {"StreamFile_K", "Manipulator_K"}, {"ConsoleInterp_K", "Manipulator_K"}, {"ObjectsMove_K", "ObjectMove_K"},
      {"ObjectsBounce_K", "ObjectsMove_K"}, {"ObjectsBreak_K", "ObjectsBounce_K"},
      {"Material_K", "BaseObject_K"}, {"Skin_K", "Object_K"}, {"Skel_K", "PointsData_K"}, {"Lod_K", "Object_K"},
      {"LodData_K", "ObjectData_K"}, {"Mesh_K", "Points_K"}, {"MeshData_K", "ObjectData_K"},
      {"RotShape_K", "Points_K"}, {"RotShapeData_K", "ObjectData_K"}, {"Surface_K", "Points_K"},
      {"SurfaceDatas_K", "PointsData_K"}, {"Particles_K", "Object_K"}, {"ParticlesData_K", "ObjectData_K"},
      {"Warp_K", "BaseObject_K"}, {"InGameObjects_K", "Manipulator_K"}, {"Sound_K", "ResourceObject_K"},
      {"Flare_K", "Object_K"}, {"FlareData_K", "ObjectData_K"}, {"MovieManipulator_K", "ManipulatorDraw_K"},
  };
  for (const auto& r : rows) {
    const long i = cm().GetClassIndex(Name_K(r.cls));
    // A negative index means the name is not registered; stopping here avoids reading a descriptor
    // with it.
    ASSERT_GE(i, 0) << r.cls;
    EXPECT_EQ(cm().GetClassDesc(i).parent, Name_K(r.parent)) << r.cls;
  }
  EXPECT_TRUE(cm().IsObjectInherit(Name_K("GameObj_K"), Name_K("Object_K")));
}

}  // namespace

}  // namespace classtables_ktest
