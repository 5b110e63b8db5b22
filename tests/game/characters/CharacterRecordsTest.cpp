// The characters' lists: the registered guards and the game's footprints.
#include <gtest/gtest.h>

#include "engine/core/ClassManager_K.h"
#include "game/characters/EnemyDummyGen.h"
#include "game/characters/FootPrints_G.h"
#include "game/characters/GuardAgent_G.h"
#include "tests/support/GameLayerFixture.h"

namespace characterrecordstest {

namespace {

class CharacterRecordsTest : public StartedGameLayerFixture {};

TEST_F(CharacterRecordsTest, AGuardIsListedOnceWhileRegisteredAndLeavesTheListWhenUnregistered) {
  auto* a = dynamic_cast<GuardAgent_G*>(Sm()->NewAgent("GuardAgent_G").GetPtr());
  auto* b = dynamic_cast<GuardAgent_G*>(Sm()->NewAgent("GuardAgent_G").GetPtr());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The list belongs to the class and may already hold guards, so the sizes are compared with this
  // count.
  const long before = GuardAgent_G::instances.GetSize();
  Game_KHdl none;
  a->RegisterWithGame(none);
  // Registering the same guard again must not list it twice: three calls, two entries.
  a->RegisterWithGame(none);
  b->RegisterWithGame(none);
  ASSERT_EQ(GuardAgent_G::instances.GetSize(), before + 2);
  a->UnRegisterFromGame(none);
  ASSERT_EQ(GuardAgent_G::instances.GetSize(), before + 1);
  // b was listed second, at before + 1, and moves up once a is gone.
  EXPECT_EQ(GuardAgent_G::instances[before], b);
  b->UnRegisterFromGame(none);
  EXPECT_EQ(GuardAgent_G::instances.GetSize(), before);
  EXPECT_EQ(a->kills, 0);
}

TEST_F(CharacterRecordsTest, AFootprintIsCopiedIntoTheList) {
  FootPrints_G prints;
  FootPrintsPart part;
  part.position = {1, 2, 3};
  part.lifetime = 4.0f;
  prints.AddFootPrintsPart(part);
  // Changes the local part after it was added. The first entry must still read 4, which shows that
  // the list holds a copy and not a reference to part.
  part.lifetime = 9.0f;
  prints.AddFootPrintsPart(part);
  ASSERT_EQ(prints.parts.GetSize(), 2);
  EXPECT_FLOAT_EQ(prints.parts[0].lifetime, 4.0f);
  EXPECT_FLOAT_EQ(prints.parts[0].position.y, 2.0f);
  EXPECT_FLOAT_EQ(prints.parts[1].lifetime, 9.0f);
}

}  // namespace

}  // namespace characterrecordstest
