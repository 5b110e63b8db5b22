/*
 * Exercises the manager's table of material animations: adding, lookup by name and by material,
 * advancing by a time step, the limit on its size, and the dropping of entries at a handle
 * collection. The fixture puts its own manager in gData.MaterialMgr and makes its animations as
 * resources of the scope's class manager, so a collection started with CheckHandles touches the
 * same objects as the table. GetNbAnims counts the whole table, GetNbUpdated the part that Update
 * and Reset work on.
 */
#include "engine/render/MaterialManager_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"

namespace materialmanager_ktest {

namespace {

class MaterialManager_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = std::make_unique<ObjectSystemScope>();
    cm().RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
    cm().RegisterClass("MaterialAnim_K", "Material_K", MaterialAnim_K::NewObject);
    old = gData.MaterialMgr;
    // The tests register user kinds of their own.
    manager.RemoveUserKinds();
    gData.MaterialMgr = &manager;
  }
  void TearDown() override {
    // The roots are static, so the handles a test left there are dropped before the class manager
    // they belong to goes away.
    ObjectSystemScope::Roots().clear();
    scope.reset();
    // Put back after the scope is gone: while its objects are destroyed the global still points at
    // a live manager, the fixture's own.
    gData.MaterialMgr = old;
    HostFixture::TearDown();
  }
  ClassManager_K& cm() { return scope->cm(); }
  // A looping animation of one second on a material of its own.
  MaterialAnim_KHdl NewAnim(const std::string& name, uint8_t flags = MaterialAnim_K::MA_PLAYING) {
    const MaterialAnim_KHdl h = cm().NewResource(Name_K("MaterialAnim_K"), Name_K(name.c_str()));
    MaterialAnim_K* a = h.GetPtr();
    a->SetFlags(flags);
    // One second is longer than the steps the tests take in a row, so the expected times involve
    // no wrap.
    a->SetDuration(1);
    a->SetMaterial(cm().NewResource(Name_K("Material_K"), Name_K((name + "_MAT").c_str())));
    return h;
  }

  std::unique_ptr<ObjectSystemScope> scope;
  MaterialManager_K manager;
  MaterialManager_K* old = nullptr;
};

}  // namespace

TEST_F(MaterialManager_KTest, AnOwnerDrivenAnimationIsFoundByNameButNotAdvancedAndAHandleIsAddedOnce) {
  const MaterialAnim_KHdl menu = NewAnim("MENU", MaterialAnim_K::MA_PLAYING | MaterialAnim_K::MA_OWNER_DRIVEN);
  const MaterialAnim_KHdl sea = NewAnim("SEA");
  manager.AddMaterialAnim(menu);
  manager.AddMaterialAnim(sea);
  manager.AddMaterialAnim(sea);
  manager.AddMaterialAnim(MaterialAnim_KHdl());
  // Four adds give two entries: the second SEA and the null handle change nothing. MENU is
  // owner-driven, so the updated count is one less.
  EXPECT_EQ(manager.GetNbAnims(), 2);
  EXPECT_EQ(manager.GetNbUpdated(), 1);
  EXPECT_EQ(manager.GetMaterialByName(Name_K("MENU")), menu);
  EXPECT_TRUE(manager.GetMaterialByName(Name_K("NONE")).IsNull());
  EXPECT_EQ(manager.GetMaterialAnimFromMaterial(sea.GetPtr()->GetMaterial()), sea);

  manager.Update(0.25f);
  EXPECT_FLOAT_EQ(menu.GetPtr()->GetTime(), 0.0f);
  EXPECT_FLOAT_EQ(sea.GetPtr()->GetTime(), 0.25f);
  manager.paused = true;
  manager.Update(0.25f);
  EXPECT_FLOAT_EQ(sea.GetPtr()->GetTime(), 0.25f);

  // Reset rewinds only what the manager advances.
  menu.GetPtr()->SetTime(0.5f);
  manager.Reset();
  EXPECT_FLOAT_EQ(sea.GetPtr()->GetTime(), 0.0f);
  EXPECT_FLOAT_EQ(menu.GetPtr()->GetTime(), 0.5f);
}

TEST_F(MaterialManager_KTest, AFullTableHasItsLastEntryReplaced) {
  // Adds A0 to A1025. The table holds 1024, so A1023 fills the last slot, A1024 replaces it and
  // A1025 replaces that one; A1022 is the last entry left untouched.
  for (long i = 0; i < MaterialManager_K::kMaxAnims + 2; ++i) manager.AddMaterialAnim(NewAnim("A" + std::to_string(i)));
  EXPECT_EQ(manager.GetNbAnims(), MaterialManager_K::kMaxAnims);
  EXPECT_EQ(manager.GetNbUpdated(), MaterialManager_K::kMaxAnims);
  EXPECT_FALSE(manager.GetMaterialByName(Name_K("A1022")).IsNull());
  EXPECT_TRUE(manager.GetMaterialByName(Name_K("A1023")).IsNull());
  EXPECT_FALSE(manager.GetMaterialByName(Name_K("A1025")).IsNull());
}

TEST_F(MaterialManager_KTest, CollectionDropsDeadAndUnmarkedEntriesInOrderAndKeepsNoAnimationAlive) {
  const MaterialAnim_KHdl kept1 = NewAnim("KEPT1");
  const MaterialAnim_KHdl lost = NewAnim("LOST");
  const MaterialAnim_KHdl kept2 = NewAnim("KEPT2");
  // LOST goes in between the two others, so its removal also shows that the survivors close up
  // without changing places.
  for (const MaterialAnim_KHdl& h : {kept1, lost, kept2}) manager.AddMaterialAnim(h);
  ObjectSystemScope::Roots() = {kept1, kept2};
  cm().CheckHandles();
  // Held by the manager alone, it was collected.
  EXPECT_EQ(lost.GetPtr(), nullptr);
  ASSERT_EQ(manager.GetNbAnims(), 2);
  EXPECT_EQ(manager.GetAnim(0), kept1);
  EXPECT_EQ(manager.GetAnim(1), kept2);
  ASSERT_EQ(manager.GetNbUpdated(), 2);
  EXPECT_EQ(manager.GetUpdated(1), kept2);
  // The animations kept their targets alive.
  EXPECT_NE(kept2.GetPtr()->GetMaterial().GetPtr(), nullptr);
}

TEST_F(MaterialManager_KTest, AnEntryThatDiedSinceTheLastCollectionIsPassedOver) {
  const MaterialAnim_KHdl dead = NewAnim("DEAD");
  const MaterialAnim_KHdl live = NewAnim("LIVE");
  const Material_KHdl shared = dead.GetPtr()->GetMaterial();
  // With one material for both, the search by material meets the dead entry first and has to go on
  // to the live one.
  live.GetPtr()->SetMaterial(shared);
  manager.AddMaterialAnim(dead);
  manager.AddMaterialAnim(live);
  // No CheckHandles follows, so the manager still holds the entry of the deleted animation.
  cm().DeleteHandle(dead);
  EXPECT_EQ(manager.GetMaterialAnimFromMaterial(shared), live);
  EXPECT_TRUE(manager.GetMaterialByName(Name_K("DEAD")).IsNull());
  // Neither call has a result to compare: the test is that both get past an entry whose handle no
  // longer gives a pointer.
  manager.Update(0.5f);
  manager.Reset();
}

}  // namespace materialmanager_ktest
