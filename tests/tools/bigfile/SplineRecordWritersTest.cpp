/*
 * Writes a spline and a spline zone map and checks each section at its place in the bytes. A
 * spline is its points, its segments with eight measured chords each, and a tail that ends in the
 * total length. A zone map is a row of counted sections with a grid that leads from a cell to the
 * zones listed for it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/bigfile/SplineRecordWriter.h"
#include "tools/bigfile/SplineZoneRecordWriter.h"

namespace splinerecordwriterstest {

namespace {

uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
uint16_t BE16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
float F(const std::vector<uint8_t>& b, size_t at) {
  const uint32_t u = BE32(b, at);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

TEST(SplineRecordWriterTest, SegmentsSitAtTheirOffsetsWithMeasuredChords) {
  SplineRecord r;
  r.points = {{0, 0, 0}, {8, 0, 0}};
  // The two control points are appended to the points, so the record ends up with four, and the
  // segment names them as 2 and 3.
  r.AddSegment(0, 1, {0, 0, 0}, {8, 0, 0});
  r.segments[0].unused = 0xABCD1234;
  r.words[2] = 7;
  const std::vector<uint8_t> b = SplineRecordWriter::Write(r);
  // A segment is 16 bytes of indices, unused word and length plus 8 chords of 28 bytes, 240 in
  // all.
  ASSERT_EQ(b.size(), 4 + 4 * 12 + 4 + 240 + 20u);
  EXPECT_EQ(BE32(b, 0), 4u);
  const size_t s = 4 + 48;
  EXPECT_EQ(BE32(b, s), 1u);
  const size_t seg = s + 4;
  EXPECT_EQ(BE16(b, seg + 0), 0);
  EXPECT_EQ(BE16(b, seg + 2), 1);
  EXPECT_EQ(BE16(b, seg + 4), 2);
  EXPECT_EQ(BE16(b, seg + 6), 3);
  EXPECT_EQ(BE32(b, seg + 8), 0xABCD1234u);
  EXPECT_NEAR(F(b, seg + 12), 8.0f, 1e-5f);
  // Controls on the end points make the curve ease in: its first chord is
  // shorter than an eighth of the way.
  const float first = F(b, seg + 16 + 24);
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 1.0f);
  EXPECT_NEAR(F(b, seg + 16 + 7 * 28 + 12), 8.0f, 1e-5f);  // last chord's end x
  EXPECT_EQ(BE32(b, seg + 240 + 8), 7u);
  EXPECT_NEAR(F(b, seg + 240 + 16), 8.0f, 1e-5f);  // total
}

TEST(SplineZoneRecordWriterTest, SectionsFollowEachOtherWithTheirCounts) {
  SplineZoneRecord r;
  r.AddZone({{0, 0}, {4, 0}, {0, 4}}, 2.0f);
  r.links = {{1, 2, 3}};
  r.ListZones(0, 0, 4, 4, 2, 1);
  const std::vector<uint8_t> b = SplineZoneRecordWriter::Write(r);
  // Each offset is the one before plus a 4-byte count and the entries; only the grid has a fixed
  // 36 bytes. Corners start at 16, edges at 56, zones at 72.
  const size_t corners = 16, edges = corners + 4 + 3 * 12, zones = edges + 4 + 3 * 4, list = zones + 4 + 16,
               links = list + 4 + 3 * 2, grid = links + 4 + 12, cells = grid + 36, refs = cells + 2 * 4;
  ASSERT_EQ(b.size(), refs + 4 + 2 * 2u);
  EXPECT_EQ(BE32(b, corners), 3u);
  EXPECT_EQ(BE32(b, edges), 3u);
  // The walk goes from corner 1 to corner 2, but the stored edge begins with corner 2.
  EXPECT_EQ(BE16(b, edges + 4 + 4), 2);  // edge 1 stored against the walk
  EXPECT_EQ(BE32(b, zones), 1u);
  EXPECT_EQ(F(b, zones + 4), 2.0f);
  EXPECT_EQ(BE16(b, zones + 4 + 4), 3);
  // Bits 0 and 2 are set and bit 1 is clear, which sets edge 1 apart as the one stored against the
  // walk.
  EXPECT_EQ(BE16(b, zones + 4 + 10), 0x5);
  EXPECT_EQ(BE32(b, list), 3u);
  EXPECT_EQ(BE32(b, links), 1u);
  // The inverse of the 4 given to ListZones, next to its 2 by 1 cells below.
  EXPECT_EQ(F(b, grid + 16), 0.25f);
  EXPECT_EQ(BE32(b, grid + 28), 2u);
  EXPECT_EQ(BE32(b, grid + 32), 1u);
  EXPECT_EQ(BE16(b, cells), 1);
  EXPECT_EQ(BE16(b, cells + 4 + 2), 1);  // second cell starts after the first's entry
  EXPECT_EQ(BE32(b, refs), 2u);
}

}  // namespace

}  // namespace splinerecordwriterstest
