// The console level of detail: the chosen level draws with its own data and
// the lent flag 0x100, a faded object draws nothing, and the data draws the
// shadow object's caster unless told not to.
#include "engine/render/gc/LodGC_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/LodGCData_K.h"
#include "tests/support/LodScope.h"
#include "tests/support/ObjectSystemScope.h"

namespace lodgc_ktest {

namespace {

// An object that notes each draw: its data and whether it carried 0x100.
class SpyObject : public Object_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<SpyObject>(); }
  // Reads the flag while the draw is running, because the level loses it once the draw is over and
  // a later check would find it clear. Nothing is rendered.
  void Draw(DrawInfo_K&, ObjectDatas_K* datas) override {
    draws.push_back({datas, (GetFlags() & OF_LOD_DRAWING) != 0});
  }
  void DrawCastingShadow(DrawInfo_K&, ObjectDatas_K* datas) override { shadows.push_back(datas); }
  struct Drawn {
    ObjectDatas_K* datas;
    bool lent;
  };
  std::vector<Drawn> draws;
  std::vector<ObjectDatas_K*> shadows;
};

class LodGC_KTest : public ::testing::Test {
 protected:
  // Builds a lod with one level and puts that level's datas at the same index 0 of the node data,
  // so object and datas form a pair. The node has both its object and its datas before Changed and
  // Update run on it.
  void SetUp() override {
    scope.cm().RegisterClass("LodGC_K", "Object_K", LodGC_K::NewObject);
    scope.cm().RegisterClass("LodGCData_K", "ObjectData_K", LodGCData_K::NewObject);
    scope.cm().RegisterClass("SpyObject", "Object_K", SpyObject::NewObject);
    lod = New<LodGC_K>("LodGC_K", "LOD");
    data = New<LodGCData_K>("LodGCData_K", "LOD_DATA");
    level = New<SpyObject>("SpyObject", "LEVEL");
    levelData = New<ObjectDatas_K>("LodData_K", "LEVEL_DATA");
    shadow = New<SpyObject>("SpyObject", "SHADOW");
    shadowData = New<ObjectDatas_K>("LodData_K", "SHADOW_DATA");
    lod->GetLevels().SetSize(1);
    lod->GetLevels()[0] = level->GetHandle();
    data->GetLevels().SetSize(1);
    data->GetLevels()[0] = levelData->GetHandle();
    node = scope.NewNode("LOD_NODE");
    node->SetObject(lod);
    node->SetObjectDatas(data->GetHandle());
    node->Changed();
    node->Update(nullptr, nullptr);
    info.node = node;
  }
  // The root list is reached statically and outlives a test, so it is emptied here, before the
  // fixture's scope member is destroyed.
  void TearDown() override { ObjectSystemScope::Roots().clear(); }
  // Creates an object, keeps its handle among the roots until TearDown and returns it as a T. The
  // result is null when the object made is not a T.
  template <class T>
  T* New(const char* cls, const char* name) {
    const BaseObject_KHdl h = scope.cm().NewObject(Name_K(cls), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<T*>(scope.cm().GetPtr(h));
  }

  LodScope scope;
  LodGC_K* lod = nullptr;
  LodGCData_K* data = nullptr;
  SpyObject* level = nullptr;
  ObjectDatas_K* levelData = nullptr;
  SpyObject* shadow = nullptr;
  ObjectDatas_K* shadowData = nullptr;
  Node_K* node = nullptr;
  DrawInfo_K info;
};

TEST_F(LodGC_KTest, TheLevelDrawsWithItsDataAndTheLentFlagOnlyForThatDraw) {
  ASSERT_NE(lod, nullptr);
  ASSERT_NE(level, nullptr);
  // With neither flag the level draws unlent; the flag on the lod alone, or on the level alone, is
  // enough for the level to see it.
  struct Case {
    bool lodFlag, levelFlag, lent;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lodFlag << c.levelFlag);
    // One level object serves the three cases, so its old draws go first and the count of 1
    // belongs to this case.
    level->draws.clear();
    c.lodFlag ? lod->EnableFlags(Object_K::OF_LOD_DRAWING) : lod->DisableFlags(Object_K::OF_LOD_DRAWING);
    c.levelFlag ? level->EnableFlags(Object_K::OF_LOD_DRAWING) : level->DisableFlags(Object_K::OF_LOD_DRAWING);
    info.factor = 1.0f;
    lod->Draw(info, data);
    ASSERT_EQ(level->draws.size(), 1u);
    EXPECT_EQ(level->draws[0].datas, levelData);
    EXPECT_EQ(level->draws[0].lent, c.lent);
    // The level object loses the flag after the draw, whoever set it.
    EXPECT_FALSE(level->GetFlags() & Object_K::OF_LOD_DRAWING);
  }
}

TEST_F(LodGC_KTest, AFadedOutObjectDrawsNoLevel) {
  ASSERT_NE(lod, nullptr);
  // Beyond its far cut the object fades out entirely.
  lod->SetDistances(0.0f, 10.0f, 1.0f);
  // A z of 50 is well past the far distance of 10; the z of 5 used further down is inside it.
  info.cameraPos = Vec4f(0, 0, 50, 1);
  info.factor = 1.0f;
  lod->Draw(info, data);
  EXPECT_TRUE(level->draws.empty());
  EXPECT_LT(info.factor, 0.01f);
  // Within it, it draws.
  info.cameraPos = Vec4f(0, 0, 5, 1);
  // The draw above left the factor under 0.01. Without this reset the second draw would start out
  // already faded.
  info.factor = 1.0f;
  lod->Draw(info, data);
  EXPECT_EQ(level->draws.size(), 1u);
}

TEST_F(LodGC_KTest, TheDataDrawsTheShadowCasterUnlessItsFlagSaysNo) {
  ASSERT_NE(lod, nullptr);
  // The caster hangs on the lod and its datas on the node data, so both halves are set before the
  // data's draw brings them together.
  lod->SetFurther(shadow->GetHandle());
  data->GetFurther() = shadowData->GetHandle();
  data->Draw(info);
  ASSERT_EQ(shadow->shadows.size(), 1u);
  EXPECT_EQ(shadow->shadows[0], shadowData);
  // The bit is added to the flags already set. The spy's list is not cleared, so a size still at 1
  // means the second draw added no shadow.
  data->SetFlags(data->GetFlags() | LodGCData_K::LDF_NO_SHADOW_CASTER);
  data->Draw(info);
  EXPECT_EQ(shadow->shadows.size(), 1u);
}

}  // namespace

}  // namespace lodgc_ktest
