/*
 * Fills a DisplayList_K in two ways and checks what the list holds afterwards. One test parses a
 * serialized record through a moving cursor. The other records device draws between Begin and End,
 * then replays them with Call and counts the draws that reach the recording backend. The slack
 * test covers the buffer alone, showing when Realloc keeps the old allocation and when it replaces
 * it. In both the load and the overflow case, a failure shows up as a current size of zero.
 */
#include "engine/render/DisplayList_K.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Exception_K.h"
#include "host/gfx/RecordingBackend.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"

namespace displaylist_ktest {

namespace {

using host::gfx::Kind;

// Lays out size and used as big-endian 32-bit words, so 64 becomes 00 00 00 40, followed by a
// counting payload. The payload length is a separate argument so that a header can disagree with
// the bytes behind it.
std::vector<uint8_t> Record(uint32_t size, uint32_t used, std::size_t bytes) {
  std::vector<uint8_t> r;
  for (uint32_t v : {size, used})
    for (int s = 24; s >= 0; s -= 8) r.push_back(static_cast<uint8_t>(v >> s));
  for (std::size_t i = 0; i < bytes; ++i) r.push_back(static_cast<uint8_t>(i + 1));
  return r;
}

class DisplayList_KTest : public HostFixture {};

TEST_F(DisplayList_KTest, LoadTakesUsedWithinSizeWithinTheRecord) {
  ObjectSystemScope objects;  // its class manager knows where the record ends
  struct Case {
    uint32_t size, used;
    std::size_t bytes;
    bool ok;
  } cases[] = {
      {64, 35, 64, true},    // a whole record
      {64, 64, 64, true},    // every byte used
      {32, 40, 32, false},   // more used than held
      {96, 32, 64, false},   // the record is shorter than its size
      {0, 0, 0, true},       // an empty list
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rec = Record(c.size, c.used, c.bytes);
    void* cursor = rec.data();
    DisplayList_K list;
    objects.cm().SetLoadLimit(rec.data() + rec.size());
    EXPECT_EQ(list.Load(&cursor, "TEST_MESH"), c.ok) << c.size << " " << c.used;
    // The limit points into rec, which dies at the end of this iteration, so it is cleared before
    // the next one.
    objects.cm().SetLoadLimit(nullptr);
    if (!c.ok) {
      EXPECT_EQ(list.GetCurSize(), 0);
      continue;
    }
    EXPECT_EQ(list.GetSize(), static_cast<long>(c.size));
    EXPECT_EQ(list.GetCurSize(), static_cast<long>(c.used));
    // The cursor must end just past header and payload: 8 + 64 = 72 bytes for the first case, 8
    // for the empty list.
    EXPECT_EQ(cursor, rec.data() + rec.size());
    if (c.size) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(list.GetData()) % 32, 0u);
      EXPECT_EQ(0, std::memcmp(list.GetData(), rec.data() + 8, c.size));
    }
  }
}

TEST_F(DisplayList_KTest, ReallocKeepsTheBufferWithinTheSlack) {
  DisplayList_K list;
  ASSERT_TRUE(list.Realloc(1000, DisplayList_K::kFrameSlack));
  const uint8_t* first = list.GetData();
  ASSERT_TRUE(list.Realloc(600, DisplayList_K::kFrameSlack));  // smaller, within the slack
  EXPECT_EQ(list.GetData(), first);
  EXPECT_EQ(list.GetSize(), 1000);
  ASSERT_TRUE(list.Realloc(1200, DisplayList_K::kFrameSlack));  // larger: exactly the new size
  EXPECT_EQ(list.GetSize(), 1200);
  // The drop from 1200 to 64 is 1136, past the slack of 1000, so the size follows the request; the
  // earlier drop of 400 did not.
  ASSERT_TRUE(list.Realloc(64, 1000));  // smaller by the slack or more
  EXPECT_EQ(list.GetSize(), 64);
}

TEST_F(DisplayList_KTest, RecordedListsReplayAndAnOverflowIsReportedAndNotCalled) {
  auto device = gfxtest::OpenDevice(Kind::Recording);
  ASSERT_NE(device, nullptr);
  gfxtest::DirectFormat(*device, false, false);
  DisplayList_K list;
  ASSERT_TRUE(list.Alloc(64));
  list.Begin();
  device->Begin(host::gfx::kTriangleStrip, 7, 4);
  for (int i = 0; i < 4; ++i) device->Position3f(static_cast<float>(i & 1), static_cast<float>(i >> 1), -0.5f);
  device->End();
  list.End();
  EXPECT_EQ(list.GetCurSize(), 64);  // 3 + 48 bytes padded to 32
  EXPECT_EQ(list.GetData()[0], 0x9F);
  list.Call();
  ASSERT_EQ(device->Recording()->draws.size(), 1u);

  ExceptionLog_K::Clear();
  list.Begin();
  // Eight vertices need 3 + 96 = 99 bytes, more than the 64 allocated above.
  device->Begin(host::gfx::kTriangleStrip, 7, 8);
  for (int i = 0; i < 8; ++i) device->Position3f(0, 0, 0);
  device->End();
  list.End();
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Display List Overflow.");
  EXPECT_EQ(list.GetCurSize(), 0);
  // With the size at zero the call must replay nothing, so the draw count stays at the one from
  // the first recording.
  list.Call();
  EXPECT_EQ(device->Recording()->draws.size(), 1u);
}

}  // namespace

}  // namespace displaylist_ktest
