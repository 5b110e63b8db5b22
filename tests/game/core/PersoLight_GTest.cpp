// The character lights: the pair of omnis each slot makes, where a character's
// pair is placed as seen from the camera (also from straight above), the slot
// bits its object takes, and a second activation replacing the lights.
#include "game/core/PersoLight_G.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Omni_K.h"
#include "tests/support/PoolGameFixture.h"

namespace persolight_gtest {

namespace {

class PersoLight_GTest : public PoolGameFixture {
 protected:
  void SetUp() override {
    PoolGameFixture::SetUp();
    lights = dynamic_cast<PersoLight_G*>(cm().GetPtr(cm().NewObject(Name_K("PersoLight_G"))));
    ASSERT_NE(lights, nullptr);
    root = game->GetWorldPtr()->GetRoot().GetPtr();
  }
  void TearDown() override {
    if (lights) lights->GameRemoved();
    PoolGameFixture::TearDown();
  }
  // The omnis hung under the world's root.
  long OmnisInWorld() const {
    long n = 0;
    for (Node_K* s = root->GetHeadSon(); s; s = s->GetNext()) n += dynamic_cast<Omni_K*>(s->GetObject()) != nullptr;
    return n;
  }
  static Vec3f At(const PersoOmni& o) { return o.node.GetPtr()->GetWorldTranslation(); }

  PersoLight_G* lights = nullptr;
  Node_K* root = nullptr;
};

void ExpectNear(const Vec3f& a, const Vec3f& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(PersoLight_GTest, EachSlotGetsAnOffBackLightAndABlackTopLightCarryingTheSlotBit) {
  EXPECT_EQ(lights->GetGroup(), ag_last_group);
  lights->GameActivated(Game_KHdl(game->GetHandle()));
  EXPECT_TRUE(lights->IsActive());
  for (long k = 0; k < PersoLight_G::kNbSlots; ++k) {
    Omni_K* back = lights->GetOmniPtr(k, OMNI_BACK);
    Omni_K* top = lights->GetOmniPtr(k, OMNI_TOP);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(back->effective, Vec3f(0.5f, 0.5f, 0.25f));
    EXPECT_EQ(top->effective, Vec3f(0, 0, 0));
    for (Omni_K* o : {back, top}) {
      EXPECT_EQ(o->end, 7.0f);
      EXPECT_EQ(o->intensity, 1.0f);
      EXPECT_EQ(o->GetFlags() & PersoLight_G::kLit, 0u) << "off until a character takes it";
      EXPECT_EQ(o->GetFlags() & PersoLight_G::kAllSlots, PersoLight_G::kSlotBit << k);
      EXPECT_NE(o->GetFlags() & Omni_K::OMNI_FIRST, 0u);
      EXPECT_EQ(o->GetFlags() & 0x3800000u, 0u);
    }
    EXPECT_EQ(back->GetFlags() & PersoLight_G::kTopLight, 0u);
    EXPECT_NE(top->GetFlags() & PersoLight_G::kTopLight, 0u);
    EXPECT_EQ(lights->GetOmni(k, OMNI_BACK).node.GetPtr()->GetParent(), root);
  }
}

TEST_F(PersoLight_GTest, TheBackLightStandsBehindAboveAndBesideTheCharacterAndTheTopLightAbove) {
  lights->GameActivated(Game_KHdl(game->GetHandle()));
  Node_K* hero = AddSystemObject("HERO");
  ASSERT_NE(hero->GetObject(), nullptr);
  struct Case {
    const char* view;
    Vec3f from, position, back;
  };
  // dir the unit view direction; a = dir x up, b = a x dir (or, looking
  // almost straight down or up, b = right x dir, a = dir x b); back light at
  // position + 3b + 1.8a + 1.5 dir.
  const Case cases[] = {
      {"level, looking along +z", {0, 0, 0}, {0, 0, 10}, {-1.8f, 3.0f, 11.5f}},
      {"level, looking along +x", {0, 1, 0}, {10, 1, 0}, {11.5f, 4.0f, 1.8f}},
      {"straight down", {2, 10, 3}, {2, 0, 3}, {3.8f, -1.5f, 0.0f}},
      {"coincident points", {4, 0, 4}, {4, 0, 4}, {4.0f, 0.0f, 4.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    lights->UseOmni(c.from, c.position, hero->GetNodeHdl(), 3);
    const Vec3f back = At(lights->GetOmni(3, OMNI_BACK));
    EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z));
    ExpectNear(back, c.back);
    ExpectNear(At(lights->GetOmni(3, OMNI_TOP)), c.position + Vec3f(0, 6, 0));
    EXPECT_NE(lights->GetOmniPtr(3, OMNI_BACK)->GetFlags() & PersoLight_G::kLit, 0u);
    EXPECT_NE(lights->GetOmniPtr(3, OMNI_TOP)->GetFlags() & PersoLight_G::kLit, 0u);
  }
  // The character is lit by its own slot's pair only: it carries every other
  // slot's bit, and not the bit that the lights of characters clear.
  const uint32_t flags = hero->GetObject()->GetFlags();
  EXPECT_EQ(flags & PersoLight_G::kAllSlots, PersoLight_G::kAllSlots & ~(PersoLight_G::kSlotBit << 3));
  EXPECT_EQ(flags & PersoLight_G::kCharacterBit, 0u);
  EXPECT_EQ(lights->GetOmniPtr(0, OMNI_BACK)->GetFlags() & PersoLight_G::kLit, 0u) << "other slots stay off";
}

TEST_F(PersoLight_GTest, ASecondActivationReplacesTheLightsAndTheTaggedObjects) {
  Node_K* lamp = NewNode("LAMP_POST", root, Vec3f(3, 0, 3));
  lamp->SetObject(dynamic_cast<Object_K*>(cm().GetPtr(cm().NewObject(Name_K("Lod_K"), Name_K("LAMP_POST_LOD")))));
  auto* text = dynamic_cast<UserDefine_K*>(cm().GetPtr(cm().NewObject(Name_K("UserDefine_K"))));
  ASSERT_NE(text, nullptr);
  const char line[] = "VOLUMELIGHT 1";
  ASSERT_TRUE(text->GetCmd().SetText(line, sizeof line - 1));
  lamp->SetUserDefine(text);
  lamp->Changed();
  lamp->Update();

  const Game_KHdl self(game->GetHandle());
  // The game's own lights (its effect light) stay where they are.
  const int before = OmnisInWorld();
  lights->GameActivated(self);
  EXPECT_EQ(OmnisInWorld(), before + 20);
  ASSERT_EQ(lights->GetNbVolumeLit(), 1);
  EXPECT_EQ(lights->GetVolumeLit(0).node, lamp);
  EXPECT_EQ(lights->GetVolumeLit(0).position, Vec3f(3, 0, 3));
  // "Load" activates the game again.
  lights->GameActivated(self);
  EXPECT_EQ(OmnisInWorld(), before + 20) << "the first set left the world";
  EXPECT_EQ(lights->GetNbVolumeLit(), 1);
  lights->GameRemoved();
  EXPECT_EQ(OmnisInWorld(), before);
  EXPECT_EQ(lights->GetNbVolumeLit(), 0);
  EXPECT_FALSE(lights->IsActive());
}

// A game may go, its world with it, without telling the lights: the nodes
// they hung under its root are then dropped without reaching into the freed
// tree (the next activation starts with that).
TEST_F(PersoLight_GTest, LightsWhoseWorldRootWentAreDroppedWithoutReachingIntoIt) {
  const Game_KHdl self(game->GetHandle());
  lights->GameActivated(self);
  ASSERT_NE(lights->GetOmni(0, OMNI_BACK).node.GetPtr(), nullptr);
  cm().DeleteHandle(game->GetWorldPtr()->GetRoot());
  root = nullptr;
  lights->GameRemoved();
  EXPECT_EQ(lights->GetOmni(0, OMNI_BACK).node.GetPtr(), nullptr);
  EXPECT_FALSE(lights->IsActive());
}

}  // namespace

}  // namespace persolight_gtest
