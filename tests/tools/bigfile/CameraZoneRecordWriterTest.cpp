/*
 * Fills a camera zone record with one zone, one rail and one trigger and checks the bytes the
 * writer makes of it. The zone map comes first, byte for byte as SplineZoneRecordWriter writes it
 * alone, so the later offsets are counted from its end. After it come the triggers, a range for
 * each zone and the list of trigger indices those ranges point into.
 */
#include "tools/bigfile/CameraZoneRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace camerazonerecordwritertest {

namespace {

uint32_t U32At(const std::vector<uint8_t>& b, std::size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
uint16_t U16At(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
float F32At(const std::vector<uint8_t>& b, std::size_t at) {
  const uint32_t u = U32At(b, at);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

TEST(CameraZoneRecordWriterTest, TriggersListsAndNumbersFollowTheMapAtTheirOffsets) {
  CameraZoneRecord r;
  r.map.AddZone({{0, 0}, {10, 0}, {10, 10}}, 0);
  // The corners differ by 3 in x and 4 in z, so the rail is 5 long and its direction is (0.6, 0,
  // 0.8).
  const uint16_t rail = r.AddRail(r.AddPoint(0, 0, 0), r.AddPoint(3, 0, 4));
  CameraTriggerRecord t;
  t.angle = 0.25f;
  t.fov = 0.5f;
  t.height = 2.0f;
  t.distance = 7.0f;
  t.spare = -1.0f;
  t.farClip = 80.0f;
  for (int i = 0; i < 5; ++i) t.extra[i] = 10.0f + i;
  t.flags = 0x4006;
  t.rail = rail;
  t.target = 2;
  t.third = 1;
  r.AddTrigger(t);
  r.SetZoneTriggers({{0}});
  const std::vector<uint8_t> map = SplineZoneRecordWriter::Write(r.map);
  const std::vector<uint8_t> b = CameraZoneRecordWriter::Write(r);
  // After the map: trigger count 4, one trigger 68, range count 4, one range 4, index count 4, one
  // index 2.
  ASSERT_EQ(b.size(), map.size() + 4 + 68 + 4 + 4 + 4 + 2);
  EXPECT_TRUE(std::equal(map.begin(), map.end(), b.begin()));
  std::size_t at = map.size();
  EXPECT_EQ(U32At(b, at), 1u);
  at += 4;
  const float floats[] = {0.25f, 0.5f, 2.0f, 7.0f, -1.0f, 80.0f, 10, 11, 12, 13, 14};
  // Eleven floats take bytes 0 to 43 of the trigger; four 16-bit fields follow, and the rail's
  // measurements start at 52.
  for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(F32At(b, at + 4 * i), floats[i]) << i;
  EXPECT_EQ(U16At(b, at + 44), 0x4006);
  EXPECT_EQ(U16At(b, at + 46), rail);
  EXPECT_EQ(U16At(b, at + 48), 2);
  EXPECT_EQ(U16At(b, at + 50), 1);
  // The rail's ground length and direction come from its corners.
  EXPECT_FLOAT_EQ(F32At(b, at + 52), 5.0f);
  EXPECT_FLOAT_EQ(F32At(b, at + 56), 0.6f);
  EXPECT_FLOAT_EQ(F32At(b, at + 60), 0.0f);
  EXPECT_FLOAT_EQ(F32At(b, at + 64), 0.8f);
  at += 68;
  EXPECT_EQ(U32At(b, at), 1u);
  EXPECT_EQ(U16At(b, at + 4), 1);  // count
  EXPECT_EQ(U16At(b, at + 6), 0);  // first
  EXPECT_EQ(U32At(b, at + 8), 1u);
  // The zone's range says one entry from position 0, and that entry names trigger 0.
  EXPECT_EQ(U16At(b, at + 12), 0);
}

}  // namespace

}  // namespace camerazonerecordwritertest
