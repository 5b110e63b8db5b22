// The ground decoration's own arithmetic and its copies: the grid cells
// (negative coordinates alike), the jitter word, the fade, and the copies a
// game gets from its decoration objects.
#include "game/core/ProGroundMgr_G.h"

#include <gtest/gtest.h>

#include "tests/support/PoolGameFixture.h"

namespace progroundmgr_gtest {

namespace {

TEST(ProGroundMgr_G, TheGridCellRoundsTwoThirdsOfACoordinateHalfAwayFromZeroModuloEight) {
  const struct {
    float v;
    long cell;
  } cases[] = {
      {0.0f, 0},  {0.74f, 0},  {0.76f, 1},  {1.5f, 1},   {3.0f, 2},   {10.5f, 7},  {12.0f, 0},
      {-0.74f, 0}, {-0.76f, 7}, {-1.5f, 7}, {-3.0f, 6}, {-10.5f, 1}, {-12.0f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ProGroundMgr_G::CellIndex(c.v), c.cell) << c.v;
}

TEST(ProGroundMgr_G, TheJitterWordDependsOnlyOnTheGridPointAndWrapsUnsigned) {
  // T(1.5 * 137) = 205, T(-3 * 151) = -453.
  EXPECT_EQ(ProGroundMgr_G::GridHash(1.5f, -3.0f), 205u * 77999u + static_cast<uint32_t>(-453) * 78007u);
  EXPECT_EQ(ProGroundMgr_G::GridHash(1.5f, -3.0f), ProGroundMgr_G::GridHash(1.5f, -3.0f));
  EXPECT_NE(ProGroundMgr_G::GridHash(1.5f, -3.0f), ProGroundMgr_G::GridHash(-3.0f, 1.5f));
  // Far points wrap without overflowing a signed product.
  EXPECT_EQ(ProGroundMgr_G::GridHash(30000.0f, 30000.0f), 4110000u * 77999u + 4530000u * 78007u);
  (void)ProGroundMgr_G::GridHash(1e30f, -1e30f);
}

TEST(ProGroundMgr_G, ACopyIsOpaqueUpTo3Point375AndClearAt4Point5) {
  EXPECT_EQ(ProGroundMgr_G::FadeAlpha(1.0f), 1.0f);
  EXPECT_EQ(ProGroundMgr_G::FadeAlpha(3.375f), 1.0f);
  EXPECT_NEAR(ProGroundMgr_G::FadeAlpha(4.0f), 0.4444f, 1e-4f);
  EXPECT_NEAR(ProGroundMgr_G::FadeAlpha(4.5f), 0.0f, 1e-6f);
}

class ProGroundMgr_GTest : public PoolGameFixture {};

TEST_F(ProGroundMgr_GTest, AGameGets128HiddenHeldCopiesOfEachDecorationObjectItHas) {
  auto* bare = NewManager<ProGroundMgr_G>("ProGroundMgr_G");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetNbCopies(), 0) << "no decoration object, no copy";
  bare->Update(1.0f / 60);

  AddSystemObject("PROCEDURAL_1");
  AddSystemObject("PROCEDURAL_3");
  auto* ground = NewManager<ProGroundMgr_G>("ProGroundMgr_G");
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->GetNbCopies(), 256);
  for (long i = 0; i < ground->GetNbCopies(); ++i) {
    const ProGroundCopy_G& c = ground->GetCopy(i);
    EXPECT_EQ(c.groundType, i < 128 ? 0x4000000u : 0xC000000u);
    EXPECT_EQ(c.placed, 0);
    Node_K* node = c.node.GetPtr();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->GetFlag() & Node_K::NF_HIDDEN, 0u);
    Agent_K* agent = c.agent.GetPtr();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->classFlags & 0x60000u, 0x40000u);
  }
  ground->SetGame(Game_KHdl(game->GetHandle()));
  EXPECT_EQ(ground->GetNbCopies(), 256) << "the copies are made once";
}

}  // namespace

}  // namespace progroundmgr_gtest
