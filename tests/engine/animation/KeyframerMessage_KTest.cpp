/*
 * Checks a track of timed messages: which ones a played stretch raises into the caller's array,
 * how a full array is handled, and how a track is loaded and linked. The tests describe keys as
 * records, turn them into bytes with the track writer and load those bytes through a moving
 * cursor. Queries append to the output array and advance its count, so each test sets the count
 * before the call. Linking comes after loading and replaces resource name ids in the messages with
 * handles.
 */
#include "engine/animation/KeyframerMessage_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/MessageTrackWriter.h"

namespace keyframermessage_ktest {

namespace {

// The object system is a member, so each test starts with a fresh one, including its class
// registrations and resources.
class KeyframerMessage_KTest : public ::testing::Test {
 protected:
  // Loads a writer-made track within the load limit of its bytes.
  bool Load(KeyframerMessage_K& track, const std::vector<uint8_t>& bytes, long* consumed = nullptr,
            const char* owner = "TRACK.TANM") {
    void* cursor = const_cast<uint8_t*>(bytes.data());
    // The limit marks the end of the bytes, and Load checks the stored counts against it. It is
    // cleared right after the call so that it does not outlive the buffer it points into.
    objects.cm().SetLoadLimit(bytes.data() + bytes.size());
    const bool ok = track.Load(&cursor, owner);
    objects.cm().SetLoadLimit(nullptr);
    if (consumed) *consumed = static_cast<uint8_t*>(cursor) - bytes.data();
    return ok;
  }
  KeyframerMessage_K Track(const std::vector<MessageKeyRecord>& keys) {
    KeyframerMessage_K track;
    EXPECT_TRUE(Load(track, WriteMessageTrack(keys)));
    return track;
  }
  // "id@time" for each raised record.
  static std::string Raised(const RegMessage_K* out, long n) {
    // std::to_string prints six decimals, and three characters keep one of them, so 0.5 reads
    // "0.5". This suits times below 10.
    std::string s;
    for (long i = 0; i < n; ++i)
      s += std::to_string(out[i].message.id) + "@" + std::to_string(out[i].time).substr(0, 3) + " ";
    return s;
  }
  ObjectSystemScope objects;
};

// Keys at 0, 0.5 and 1 on a timeline of length 1; message ids tell the keys
// apart (the middle key holds two, the second with id 25).
std::vector<MessageKeyRecord> ThreeKeys() {
  return {{0.0f, {{10, 0, 0, 0, 0}}}, {0.5f, {{20, 0, 0, 0, 0}, {25, 0, 0, 0, 0}}}, {1.0f, {{30, 0, 0, 0, 0}}}};
}

TEST_F(KeyframerMessage_KTest, TheStretchPlayedRaisesItsKeys) {
  const KeyframerMessage_K track = Track(ThreeKeys());
  struct Case {
    float t0, t1;
    long filter;
    const char* raised;
  };
  // A stretch includes its start and leaves out its end, so 0 to 0.5 raises the first key alone
  // and the next stretch raises the middle one. The timeline's end is the exception and is raised
  // on arrival. When t1 lies before t0 play wraps: 0.9 to 0.1 raises the last key, then the first.
  // The negative filters here let each message through, and 25 picks that id.
  const Case cases[] = {
      {0.0f, 0.5f, -1, "10@0.0 "},
      {0.5f, 1.0f, -1, "20@0.5 25@0.5 30@1.0 "},
      {0.9f, 0.1f, -1, "30@1.0 10@0.0 "},
      {1.0f, 0.1f, -1, "10@0.0 "},  // the pass that ended at 1.0 raised its key
      {0.3f, 0.3f, -1, ""},
      {1.0f, 1.0f, -1, "30@1.0 "},
      {0.0f, 2.0f, -1, "10@0.0 20@0.5 25@0.5 30@1.0 "},
      {0.4f, 0.45f, -1, ""},
      {0.0f, 1.0f, 25, "25@0.5 "},
      {0.6f, 0.55f, 25, "25@0.5 "},
      {0.9f, 0.1f, 25, ""},
      {0.0f, 1.0f, -7, "10@0.0 20@0.5 25@0.5 30@1.0 "},
  };
  for (const Case& c : cases) {
    RegMessage_K out[8];
    long count = 0;
    track.GetValue(c.t0, c.t1, 1.0f, out, count, c.filter, 8);
    EXPECT_EQ(Raised(out, count), c.raised) << c.t0 << " to " << c.t1 << " filter " << c.filter;
  }
  // The end of the timeline raises its keys on every call, after what the
  // array already holds.
  RegMessage_K out[8];
  // Slot 0 is already taken, so both calls must append behind it and leave it as it was.
  long count = 1;
  out[0].message.id = 99;
  track.GetValue(1.0f, 1.0f, 1.0f, out, count, -1, 8);
  track.GetValue(1.0f, 1.0f, 1.0f, out, count, -1, 8);
  EXPECT_EQ(Raised(out, count), "99@0.0 30@1.0 30@1.0 ");
}

TEST_F(KeyframerMessage_KTest, KeyRangesAndTheSoughtMessage) {
  const KeyframerMessage_K track = Track(ThreeKeys());
  struct Case {
    long first, keys;
    float t0, t1;
    const char* raised;
  };
  // The range is a first key and a number of keys, cut at both ends of the track: -3 with 4 keys
  // covers -3 to 0 and leaves key 0, and 3 with 1 key lies past the end. A wrapped stretch works
  // within a range too, as 0.9 to 0.6 passes 0.5.
  const Case cases[] = {
      {1, 2, 0.0f, 1.0f, "20@0.5 25@0.5 30@1.0 "},
      {0, 1, 0.0f, 1.0f, "10@0.0 "},
      {1, 1, 0.9f, 0.6f, "20@0.5 25@0.5 "},
      {2, 5, 0.0f, 1.0f, "30@1.0 "},  // cut to the track
      {-3, 4, 0.0f, 1.0f, "10@0.0 "},
      {3, 1, 0.0f, 1.0f, ""},
  };
  for (const Case& c : cases) {
    RegMessage_K out[8];
    long count = 0;
    track.GetCctValue(c.first, c.keys, c.t0, c.t1, 1.0f, out, count, 8);
    EXPECT_EQ(Raised(out, count), c.raised) << c.first << "+" << c.keys;
  }

  // The id and param must both match, so the first message, with param 1, is passed over. The
  // differing param2 values play no part in the match and show which message was found.
  KeyframerMessage_K sought = Track({{0.2f, {{5, 1, 0, 0, 0}, {5, 2, 7, 0, 0}}}, {0.4f, {{5, 2, 8, 0, 0}}}});
  Message_K m;
  m.id = 5;
  m.param = 2;
  RegMessage_K r;
  ASSERT_TRUE(sought.Get(0.0f, 1.0f, 1.0f, m, r));
  EXPECT_EQ(r.message.param2, 7u) << "the first in key and message order";
  EXPECT_FLOAT_EQ(r.time, 0.2f);
  // Starting at 0.3 leaves the key at 0.2 behind, so the match at 0.4 is returned.
  EXPECT_TRUE(sought.Get(0.3f, 1.0f, 1.0f, m, r));
  EXPECT_EQ(r.message.param2, 8u);
  EXPECT_FALSE(sought.Get(0.9f, 0.3f, 1.0f, m, r)) << "no wrap";
  m.param = 3;
  EXPECT_FALSE(sought.Get(0.0f, 1.0f, 1.0f, m, r));
}

TEST_F(KeyframerMessage_KTest, AFullOutputDropsTheRestWithOneReportAFrame) {
  const KeyframerMessage_K track = Track(ThreeKeys());
  RegMessage_K out[3];
  long count = 1;
  gData.FrameCount = 500;
  // The array has room for 3 and one slot is taken, so two of the four messages fit and two are
  // dropped.
  track.GetValue(0.0f, 1.0f, 1.0f, out, count, -1, 3);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Raised(out + 1, 2), "10@0.0 20@0.5 ");
  EXPECT_TRUE(objects.ConsoleSaid("2 raised messages dropped"));
  // The array is now full and all four messages are dropped, but the frame number has not changed,
  // so no second report may appear.
  track.GetCctValue(0, 3, 0.0f, 1.0f, 1.0f, out, count, 3);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(objects.ConsoleSaid("4 raised messages dropped")) << "once a frame";
  gData.FrameCount = 501;
  track.GetValue(0.0f, 1.0f, 1.0f, out, count, -1, 3);
  EXPECT_TRUE(objects.ConsoleSaid("4 raised messages dropped"));
  // The frame counter is global and would otherwise carry over into later tests.
  gData.FrameCount = 0;
}

TEST_F(KeyframerMessage_KTest, LoadReadsTheStreamAndRefusesCountsBeyondTheRecord) {
  // The bytes of each field differ, so a swapped field or a wrong byte order would show. The
  // second key has no messages, which is valid.
  const std::vector<MessageKeyRecord> keys = {{0.25f, {{33, 0x11223344u, 0xA0B0C0D0u, -1.5f, 0x55667788u}}},
                                              {0.75f, {}}};
  const std::vector<uint8_t> bytes = WriteMessageTrack(keys);
  KeyframerMessage_K track;
  long consumed = 0;
  ASSERT_TRUE(Load(track, bytes, &consumed));
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  ASSERT_EQ(track.GetSize(), 2);
  EXPECT_FLOAT_EQ(track[0].time, 0.25f);
  ASSERT_EQ(track[0].messages.GetSize(), 1);
  const Message_K& m = track[0].messages[0];
  EXPECT_EQ(m.id, 33);
  EXPECT_EQ(m.param, 0x11223344u);
  EXPECT_EQ(m.param2, 0xA0B0C0D0u);
  EXPECT_FLOAT_EQ(m.value, -1.5f);
  EXPECT_EQ(m.name.id, 0x55667788u);
  EXPECT_EQ(track[1].messages.GetSize(), 0);

  // A shorter reload drops keys; a bad one leaves the track empty.
  ASSERT_TRUE(Load(track, WriteMessageTrack({{0.5f, {}}})));
  EXPECT_EQ(track.GetSize(), 1);
  struct Bad {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  std::vector<uint8_t> manyKeys = WriteMessageTrack({{0.5f, {{1, 0, 0, 0, 0}}}});
  // The key count is the first four bytes, high byte first, so byte 3 is its lowest. The first
  // key's time follows, then its message count in bytes 8 to 11. The same order makes 0xFF in byte
  // 0 a huge count.
  manyKeys[3] = 2;  // two keys, one written
  std::vector<uint8_t> manyMessages = WriteMessageTrack({{0.5f, {{1, 0, 0, 0, 0}}}});
  manyMessages[11] = 9;  // nine messages, one written
  std::vector<uint8_t> hugeKeys = WriteMessageTrack({});
  hugeKeys[0] = 0xFF;
  const Bad bad[] = {{manyKeys, "a key is cut off"},
                     {manyMessages, "more messages than the record holds"},
                     {hugeKeys, "more keys than the record holds"},
                     {{0, 0}, "the key count is cut off"}};
  for (const Bad& b : bad) {
    // The track starts with two keys, so the size of 0 afterwards shows that a failed load empties
    // it.
    KeyframerMessage_K t = Track(keys);
    EXPECT_FALSE(Load(t, b.bytes, nullptr, "BAD.TANM")) << b.why;
    EXPECT_EQ(t.GetSize(), 0) << b.why;
    EXPECT_TRUE(objects.ConsoleSaid(b.why)) << b.why;
  }
  EXPECT_TRUE(objects.ConsoleSaid("BAD.TANM"));
}

TEST_F(KeyframerMessage_KTest, LinkMessagesTakeHandlesAndAreMarked) {
  // The base class is registered first because the next registration names it as its parent.
  objects.cm().RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  objects.cm().RegisterClass("TestLinked_K", "ResourceObject_K", TestLinked_K::NewObject);
  const BaseObject_KHdl sound = objects.cm().NewResource(Name_K("TestLinked_K"), Name_K("STEP.SND"));
  ASSERT_FALSE(sound.IsNull());
  const uint32_t step = Name_K("STEP.SND").id, missing = Name_K("NONE.SND").id;
  const std::vector<MessageKeyRecord> keys = {
      {0.0f, {{33, step, 0, 0, 0}, {41, missing, 0, 0, 0}, {32, step, 0, 0, 0}, {42, step, 0, 0, 0}}}};

  KeyframerMessage_K track = Track(keys);
  // For ids 33 to 41 this replaces the name id in param with the handle of the loaded resource, or
  // with 0 if there is none. Ids 32 and 42 test both sides of that range.
  track.EndLoad();
  const auto& m = track[0].messages;
  EXPECT_EQ(m[0].param, sound.GetWord());
  EXPECT_EQ(m[1].param, 0u) << "a resource not loaded";
  EXPECT_EQ(m[2].param, step) << "ids outside 33 to 41 keep their parameter";
  EXPECT_EQ(m[3].param, step);

  // Old marks are cleared first, so the mark seen next must come from MarkHandles.
  objects.cm().ClearMark();
  track.MarkHandles();
  EXPECT_EQ(objects.cm().IsMarked(sound), HandleRec_K::MARKED);

  // Among the owner's links only.
  ResourceObjectLink_K links;
  links.Add(sound);
  // A fresh track is needed because EndLoad has already replaced the name ids in the first one.
  // EndLinks looks names up in the given links, which hold the sound but not the missing resource.
  KeyframerMessage_K linked = Track(keys);
  linked.EndLinks(links);
  EXPECT_EQ(linked[0].messages[0].param, sound.GetWord());
  EXPECT_EQ(linked[0].messages[1].param, 0u);
}

}  // namespace

}  // namespace keyframermessage_ktest
