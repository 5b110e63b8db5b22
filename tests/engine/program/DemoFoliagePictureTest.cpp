// The demo's foliage cards on the GL device: a card seen face on covers its
// whole rectangle, each of its quarters and the middle of each side.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/geometry/RotShapeData_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoMeshes.h"

namespace demofoliagepicturetest {

namespace {

class DemoFoliagePictureTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("foliage", false);
    if (!HasFatalFailure()) RunUntilShown();
  }
};

}  // namespace

TEST_F(DemoFoliagePictureTest, ACardSeenFaceOnCoversItsWholeRectangle) {
  Node_K* node = NodeOf(DemoMeshes::kFoliageNode);
  ASSERT_NE(node, nullptr);
  auto* data = dynamic_cast<RotShapeData_K*>(node->GetObjectDatas());
  ASSERT_NE(data, nullptr);
  auto& flags = data->GetElementFlags();
  ASSERT_EQ(flags.GetSize(), DemoMeshes::kFoliageCards);
  // The first card alone, 1.5 wide and 2 high, five before the eye: upright
  // cards turn to face it.
  const Vec3f card(DemoMeshes::kFoliageAt[0] - 1.5f, DemoMeshes::kFoliageAt[1], DemoMeshes::kFoliageAt[2] - 1);
  const Vec3f eye = card - Vec3f(0, 0, 5);
  for (long p = 1; p < flags.GetSize(); ++p) flags[p] |= RotShapeData_K::EF_HIDDEN;
  const std::vector<uint8_t> with = DrawFrom(eye, card);
  flags[0] |= RotShapeData_K::EF_HIDDEN;
  const std::vector<uint8_t> without = DrawFrom(eye, card);
  ASSERT_FALSE(with.empty());
  ASSERT_EQ(with.size(), without.size());
  // The card spans about a fifth of the view's width either side of the
  // centre; 40 pixels out in each direction (and diagonally) lies on it.
  const long cx = vw / 2, cy = vh / 2;
  for (const long dx : {-40L, 0L, 40L})
    for (const long dy : {-40L, 0L, 40L}) {
      const long i = (cy + dy) * vw + (cx + dx);
      EXPECT_NE(std::memcmp(&with[4 * i], &without[4 * i], 3), 0) << "the card covers " << dx << ", " << dy;
    }
}

}  // namespace demofoliagepicturetest
