/*
 * Checks, byte by byte, the display lists that a warp builds for its six faces.
 */
#include "engine/render/gc/WarpGC_K.h"

#include <gtest/gtest.h>

#include "tests/support/GfxTestUtil.h"
#include "tests/support/ProgramFixture.h"

namespace warpgc_ktest {

namespace {

using WarpGC_KTest = HostFixture;

TEST_F(WarpGC_KTest, EachFaceListHoldsOneFourVertexStripInFormat4) {
  auto device = gfxtest::OpenDevice(host::gfx::Kind::Recording);
  ASSERT_NE(device, nullptr);
  WarpGC_K warp;
  warp.BuildDisplayList();
  // Four vertices of three bytes each; the middle byte is the face's own number.
  const uint8_t expect[6][12] = {
      {3, 0, 1, 0, 0, 0, 2, 0, 3, 1, 0, 2}, {6, 1, 3, 5, 1, 1, 7, 1, 2, 4, 1, 0},
      {5, 2, 3, 6, 2, 1, 1, 2, 2, 2, 2, 0}, {4, 3, 3, 5, 3, 1, 0, 3, 2, 1, 3, 0},
      {6, 4, 2, 7, 4, 3, 2, 4, 0, 3, 4, 1}, {7, 5, 3, 4, 5, 1, 3, 5, 2, 0, 5, 0},
  };
  for (int f = 0; f < 6; ++f) {
    const DisplayList_K& l = warp.GetFaceList(f);
    EXPECT_EQ(l.GetSize(), 64) << f;
    // Three header bytes and 4 * 3 vertex bytes make 15, padded with zeros to 32. The loops below
    // read that far, hence the assertion.
    ASSERT_EQ(l.GetCurSize(), 32) << f;
    const uint8_t* b = l.GetData();
    EXPECT_EQ(b[0], 0x98 | 4) << "a strip in format 4";
    EXPECT_EQ((b[1] << 8) | b[2], 4);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b[3 + i], expect[f][i]) << "face " << f << " byte " << i;
    for (int i = 15; i < 32; ++i) EXPECT_EQ(b[i], 0) << "padding";
  }
}

}  // namespace

}  // namespace warpgc_ktest
