/*
 * Writes node tracks to bytes with the big-file tool's writer, loads them through
 * RtcAnimationNode_K and checks what the track then does to a node. The path is the one a
 * cut-scene track takes: Load reads the keys, EndLoad turns names in link messages into handles,
 * and UpdateFrame poses the node and gathers the messages of the stretch of time passed. The scene
 * scope supplies the class manager, the nodes and the captured console.
 */
#include "engine/animation/RtcAnimationNode_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/SceneScope.h"
#include "tools/bigfile/RtcTrackWriter.h"

namespace rtcanimationnode_ktest {

namespace {

// A key with just its frame and value set; the remaining members stay zero.
KeyExtVec3fRecord At(int16_t frame, float x, float y, float z) { return {frame, 0, {x, y, z}, {}, {}}; }

class RtcAnimationNode_KTest : public ::testing::Test {
 protected:
  // Loads from a byte vector. The load limit is set to the vector's end so that a stream cut short
  // is refused instead of read past, and is removed afterwards because it points into the caller's
  // buffer.
  bool Load(RtcAnimationNode_K& track, const std::vector<uint8_t>& bytes, long* consumed = nullptr) {
    void* cursor = const_cast<uint8_t*>(bytes.data());
    scene.cm().SetLoadLimit(bytes.data() + bytes.size());
    const bool ok = track.Load(&cursor, "INTRO_RTC.TRTC");
    scene.cm().SetLoadLimit(nullptr);
    if (consumed) *consumed = static_cast<uint8_t*>(cursor) - bytes.data();
    return ok;
  }
  SceneScope scene;
};

TEST_F(RtcAnimationNode_KTest, LoadReadsTheTracksInTheirStreamOrder) {
  const RtcAnimationNode_K fresh;
  EXPECT_EQ(fresh.nodeIndex, -1);
  EXPECT_EQ(fresh.translation.GetFlags(), 1);
  EXPECT_EQ(fresh.scale.GetFlags(), 0x11);

  RtcNodeTrack w;
  w.name = Name_K("DOOR").id;
  w.nodeIndex = 12;
  w.rotation = {{0, {0, 0, 0, 2000}}};
  w.scale = {3, {At(0, 2, 3, 4), At(60, 1, 1, 1)}};
  w.translation = {5, {At(0, 0, 0, 0), At(30, 1, 0, 0), At(90, 7, 8, 9)}};
  w.messages = {{0.5f, {{7, 0, 0, 0, 0}}}};
  std::vector<uint8_t> bytes;
  AppendRtcNodeTrack(bytes, w);
  RtcAnimationNode_K track;
  long consumed = 0;
  ASSERT_TRUE(Load(track, bytes, &consumed));
  // The cursor must stop exactly at the end, as whatever follows in a larger stream is read from
  // there.
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  EXPECT_EQ(track.name, Name_K("DOOR"));
  EXPECT_EQ(track.nodeIndex, 12);
  EXPECT_EQ(track.rotation.GetNbKeys(), 1);
  EXPECT_EQ(track.scale.GetNbKeys(), 2);
  EXPECT_EQ(track.scale.GetFlags(), 3);
  EXPECT_EQ(track.translation.GetNbKeys(), 3);
  EXPECT_EQ(track.translation.GetFlags(), 5);
  EXPECT_EQ(track.messages.GetNbKeys(), 1);

  // The messages come last in the stream, so losing one byte damages just them. The load still
  // fails as a whole and empties the tracks already read.
  bytes.resize(bytes.size() - 1);
  EXPECT_FALSE(Load(track, bytes));
  EXPECT_EQ(track.rotation.GetNbKeys() + track.scale.GetNbKeys() + track.translation.GetNbKeys() +
                track.messages.GetNbKeys(),
            0);
  EXPECT_TRUE(scene.ConsoleSaid("INTRO_RTC.TRTC: message track refused"));
  // Five bytes are too few for the name and the node index together, so loading stops before any
  // track.
  EXPECT_FALSE(Load(track, {0, 0, 0, 1, 0}));
  EXPECT_TRUE(scene.ConsoleSaid("the name or node index is cut off"));
}

TEST_F(RtcAnimationNode_KTest, UpdateFramePosesTheNodeAndGathersItsMessages) {
  Node_K* node = scene.NewNode("door");
  // Values no track below produces, so an unwanted write to the node would show.
  node->SetTranslation(Vec3f(5, 5, 5));
  node->SetScale(5.0f);
  RegMessage_K out[4];
  long count = 0;

  // No keys: the node is only marked changed.
  RtcAnimationNode_K empty;
  // Cleared first, so that finding the flag set proves the call set it.
  node->DisableFlag(Node_K::NF_CHANGED);
  empty.UpdateFrame(0.0f, 1.0f, 2.0f, node, out, count, 4);
  EXPECT_EQ(node->GetFlag() & Node_K::NF_CHANGED, Node_K::NF_CHANGED);
  EXPECT_EQ(node->GetTranslation(), Vec3f(5, 5, 5));
  EXPECT_EQ(node->GetScale(), 5.0f);
  EXPECT_EQ(count, 0);

  RtcNodeTrack w;
  // Rotation components are stored as whole numbers in units of 1/2000: 1414 / 2000 = 0.707.
  w.rotation = {{0, {0, 0, 1414, 1414}}};
  w.scale = {0, {At(0, 2, 3, 4)}};
  w.translation = {0, {At(0, 0, 0, 0), At(90, 3, 6, 9)}};
  w.messages = {{0.25f, {{7, 0, 0, 0, 0}}}, {1.75f, {{8, 0, 0, 0, 0}}}};
  std::vector<uint8_t> bytes;
  AppendRtcNodeTrack(bytes, w);
  RtcAnimationNode_K track;
  ASSERT_TRUE(Load(track, bytes));
  // Frame 90 lies at 1.5 s; each time is searched from the start, so going
  // back works.
  for (float t : {1.5f, 0.75f, 1.5f}) {
    track.UpdateFrame(0.0f, t, 2.0f, node, out, count, 4);
    // The x value runs from 0 to 3 over 1.5 s, so 0.75 s lies halfway at 1.5. The z value runs to
    // 9 and is three times x throughout.
    const float x = t == 1.5f ? 3.0f : 1.5f;
    EXPECT_NEAR(node->GetTranslation().x, x, 1e-5f) << t;
    EXPECT_NEAR(node->GetTranslation().z, 3 * x, 1e-5f) << t;
  }
  EXPECT_EQ(node->GetScale(), 2.0f) << "the scale's x, uniformly";
  EXPECT_NEAR(node->GetRotation().z, 0.707f, 1e-3f);
  // The calls above also passed the key at 0.25, so the count starts over to show the wrapped
  // stretch alone.
  count = 0;
  // Going from 1.5 to 0.5 in a track of 2 s covers 1.5 to 2.0 and then 0 to 0.5, so the message at
  // 1.75 comes out before the one at 0.25.
  track.UpdateFrame(1.5f, 0.5f, 2.0f, node, out, count, 4);
  ASSERT_EQ(count, 2) << "wrapping past the end";
  EXPECT_EQ(out[0].message.id, 8);
  EXPECT_EQ(out[1].message.id, 7);
}

TEST_F(RtcAnimationNode_KTest, LinkMessagesTakeHandlesAndAreMarked) {
  scene.cm().RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  scene.cm().RegisterClass("TestLinked_K", "ResourceObject_K", TestLinked_K::NewObject);
  // The resource must exist before EndLoad, which looks it up by the name id in the message's
  // first parameter and puts the handle in its place.
  const BaseObject_KHdl sound = scene.cm().NewResource(Name_K("TestLinked_K"), Name_K("CREAK.SND"));
  RtcNodeTrack w;
  w.messages = {{0.0f, {{34, Name_K("CREAK.SND").id, 0, 0, 0}}}};
  std::vector<uint8_t> bytes;
  AppendRtcNodeTrack(bytes, w);
  RtcAnimationNode_K track;
  ASSERT_TRUE(Load(track, bytes));
  track.EndLoad();
  EXPECT_EQ(track.messages[0].messages[0].param, sound.GetWord());
  // Old marks are removed, so the mark found below can come just from MarkHandles.
  scene.cm().ClearMark();
  track.MarkHandles();
  EXPECT_EQ(scene.cm().IsMarked(sound), HandleRec_K::MARKED);
}

}  // namespace

}  // namespace rtcanimationnode_ktest
