/*
 * Feeds a hand-written indexed display list to a recording graphics device, after pointing the
 * position stream at a three-row array, and reads the recorded draw back to see which row each
 * vertex fetched.
 */
#include "engine/render/StreamList_K.h"

#include <gtest/gtest.h>

#include <string>

#include "host/gfx/RecordingBackend.h"

namespace streamlist_ktest {

namespace {

TEST(StreamList_KTest, AnIndexedListDrawsThePositionsOfItsArray) {
  std::string error;
  host::gfx::OpenParams p;
  p.kind = host::gfx::Kind::Recording;
  auto d = host::gfx::Open(p, &error);
  ASSERT_NE(d, nullptr) << error;
  const float positions[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  StencilStreamList_K s;
  s.positions.Set(positions, sizeof positions);
  s.SetVtxDesc();
  s.SetStream();
  // Indices 2, 0, 1, then 3, past the array: the rest of the list is dropped.
  const uint8_t list[32] = {0x9F, 0, 3, 0, 2, 0, 0, 0, 1, 0x9F, 0, 1, 0, 3};
  d->CallDisplayList(list, sizeof list);
  const auto& draws = d->Recording()->draws;
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 3u);
  // Index 2 leads the list, so vertex 0 is the row {7, 8, 9}; rows 0 and 1 follow.
  EXPECT_EQ(draws[0].vertices[0].pos[0], 7);
  EXPECT_EQ(draws[0].vertices[1].pos[1], 2);
  EXPECT_EQ(draws[0].vertices[2].pos[2], 6);
}

}  // namespace

}  // namespace streamlist_ktest
