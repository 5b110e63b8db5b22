/*
 * Writes collision volume records with known values and reads them back at their big-endian
 * offsets. The boxes come first and vary in number, so the fields behind them are addressed from
 * the end of the boxes. The other tests cover the bounding sphere taken from the box corners, the
 * resource that wraps the written bytes, and the small emitter record.
 */
#include "tools/bigfile/CollisionVolRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace collisionvolrecordwritertest {

namespace {

uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
float F(const std::vector<uint8_t>& b, size_t at) {
  const uint32_t u = BE32(b, at);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

TEST(CollisionVolRecordWriterTest, EveryFieldSitsAfterTheBoxesInItsOrder) {
  CollisionVolRecord r;
  // Aligned takes the centre and then the full widths: the first box shows width 4 in its first
  // row and centre y 2 in its translation.
  r.boxes = {CollisionVolBoxRecord::Aligned(1, 2, 3, 4, 5, 6), CollisionVolBoxRecord::Aligned(0, 0, 0, 1, 1, 1)};
  // The first and last of the 64 carried bytes are marked, to show that the whole run is written
  // unchanged.
  r.boxes[0].carried[0] = 0xAB;
  r.boxes[0].carried[63] = 0xCD;
  r.inMessage = 11;
  r.outMessage = 12;
  r.nodeParams[0] = 0x1000;
  r.nodeParams[11] = 0x2000;
  r.floatParams[11] = 2.5f;
  r.nodeAnims = {0x31, 0x32};
  r.matAnims = {0x41};
  r.agentClass = 0x51;
  r.startTime = 3.5f;
  const std::vector<uint8_t> b = CollisionVolRecordWriter::Write(r);
  // A 4-byte count, then 128 bytes a box: 64 of placement and 64 carried.
  const size_t tail = 4 + 2 * 128;
  // In order: two messages, twelve node words, twelve floats, a count with two node animations, a
  // count with one material animation, the agent class and the start time.
  ASSERT_EQ(b.size(), tail + 8 + 48 + 48 + 4 + 8 + 4 + 4 + 4 + 4);
  EXPECT_EQ(BE32(b, 0), 2u);
  EXPECT_FLOAT_EQ(F(b, 4), 4.0f);        // placement row 0
  EXPECT_FLOAT_EQ(F(b, 4 + 52), 2.0f);   // the translation's y
  EXPECT_EQ(b[4 + 64], 0xAB);
  EXPECT_EQ(b[4 + 127], 0xCD);
  EXPECT_EQ(BE32(b, tail), 11u);
  EXPECT_EQ(BE32(b, tail + 4), 12u);
  EXPECT_EQ(BE32(b, tail + 8), 0x1000u);
  EXPECT_EQ(BE32(b, tail + 8 + 44), 0x2000u);
  EXPECT_FLOAT_EQ(F(b, tail + 56 + 44), 2.5f);
  EXPECT_EQ(BE32(b, tail + 104), 2u);
  EXPECT_EQ(BE32(b, tail + 108), 0x31u);
  EXPECT_EQ(BE32(b, tail + 116), 1u);
  EXPECT_EQ(BE32(b, tail + 120), 0x41u);
  EXPECT_EQ(BE32(b, tail + 124), 0x51u);
  EXPECT_FLOAT_EQ(F(b, tail + 128), 3.5f);
}

TEST(CollisionVolRecordWriterTest, TheBoundingSphereHoldsEveryCornerOfEveryBox) {
  CollisionVolRecord r;
  r.boxes = {CollisionVolBoxRecord::Aligned(-4, 0, 0, 2, 2, 2), CollisionVolBoxRecord::Aligned(4, 0, 0, 2, 2, 2)};
  float s[4];
  CollisionVolRecordWriter::BoundingSphere(r, s);
  EXPECT_FLOAT_EQ(s[0], 0.0f);
  EXPECT_FLOAT_EQ(s[1], 0.0f);
  // Boxes of width 2 reach 1 from their centres, so the farthest corner is (5, 1, 1) from the
  // middle and the radius is the root of 27.
  EXPECT_NEAR(s[3], std::sqrt(25.0f + 1 + 1), 1e-5f);
  const VolumeResource res = CollisionVolRecordWriter::Resource(7, r);
  EXPECT_EQ(res.data, CollisionVolRecordWriter::Write(r));
}

TEST(CollisionVolRecordWriterTest, EmitterRecordsAreTheFourParametersOrCutShort) {
  EXPECT_EQ(CollisionVolRecordWriter::Emiter(EmiterRecord{}).size(), 16u);
  EXPECT_FLOAT_EQ(F(CollisionVolRecordWriter::Emiter(EmiterRecord{}), 12), 40.0f);
  // A size of 6 ends the record inside its second float, so the length follows the size field and
  // not whole parameters.
  EXPECT_EQ(CollisionVolRecordWriter::Emiter(EmiterRecord{{0, 1, 1, 40}, 6}).size(), 6u);
}

}  // namespace

}  // namespace collisionvolrecordwritertest
