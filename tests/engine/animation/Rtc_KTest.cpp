/*
 * Builds cut-scene records in memory with WriteRtcRecord, loads them with LoadRtc from the fixture
 * and checks what the resulting Rtc_K exposes. The good records pin the byte layout, the resolving
 * of resource links and the camera lookup. The bad ones each start from the same valid record and
 * get one fault. They must still load as a non-null object, with its arrays empty and a message on
 * stderr that names the file.
 */
#include "engine/animation/Rtc_K.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/RtcFixture.h"
#include "tools/bigfile/BigFileWriter.h"

namespace rtc_ktest {

namespace {

// Records store a name as its 32-bit id, so expected values are built through the same Name_K
// conversion that the lookups use.
uint32_t Id(const char* s) { return Name_K(s).id; }

class Rtc_KTest : public RtcFixture {};

TEST_F(Rtc_KTest, AnEmptyCutSceneIs36BytesAndLoadsWithEveryArrayEmpty) {
  RtcRecord r;
  r.duration = 4.5f;
  const std::vector<uint8_t> bytes = WriteRtcRecord(r);
  // The size is a four-byte duration plus eight four-byte counts, 4 + 8 * 4 = 36, so an array with
  // no elements still costs its count.
  EXPECT_EQ(bytes.size(), 36u);
  Rtc_K* rtc = LoadRtc("EMPTY", bytes);
  ASSERT_NE(rtc, nullptr);
  EXPECT_EQ(rtc->GetDuration(), 4.5f);
  EXPECT_EQ(rtc->GetNodeTracks().GetSize(), 0);
  EXPECT_EQ(rtc->GetCameras().GetSize(), 0);
  EXPECT_EQ(rtc->GetOmnis().GetSize(), 0);
  EXPECT_EQ(rtc->GetNodes().GetSize(), 0);
  EXPECT_EQ(rtc->GetPersos().GetSize(), 0);
  EXPECT_EQ(rtc->GetNbAnimation(), 0);
  EXPECT_EQ(rtc->GetNbSound(), 0);
  EXPECT_EQ(rtc->GetMessages().GetNbKeys(), 0);
  EXPECT_TRUE(rtc->MarkHandles());
}

// Two node records of 25 bytes: the second starts at an odd offset, and
// every field of both reads back; links resolve to loaded resources, the
// others stay null and are passed by the marking.
TEST_F(Rtc_KTest, NodeRecordsOf25BytesReadBackAndUnloadedLinksStayNull) {
  // This is the one resource the record links to that exists when the record is loaded, so only
  // the second node's first link can resolve.
  Node_K* model = NodeResource("ACTOR_MODEL");
  ASSERT_NE(model, nullptr);
  RtcRecord r;
  r.duration = 2.0f;
  // A node is five four-byte fields and a one-byte flag before two more links would be wrong to
  // assume; the sum is four words, the flag byte, then two link ids: 16 + 1 + 8 = 25. Nothing pads
  // the flag, so the ids after it are unaligned.
  r.nodes = {{Id("PARENT"), Id("A"), Id("MAP_A"), -1, 1, 0, 0},
             {Id("UP"), Id("B"), 0, 0, 0, Id("ACTOR_MODEL"), Id("NOT_LOADED")}};
  r.persos = {{1, Id("HERO"), Id("NO_SKIN"), Id("NO_ANIM")}};
  r.animations = {Id("NO_ANIM")};
  r.sounds = {Id("NO_SOUND")};
  const std::vector<uint8_t> bytes = WriteRtcRecord(r);
  // The character takes 16 bytes (an index and three ids), and the animation and the sound take
  // one id each, 110 bytes in all. The first node starts at 20, after the duration and four
  // counts, and the second at 45.
  EXPECT_EQ(bytes.size(), 36u + 2 * 25 + 16 + 4 + 4);
  Rtc_K* rtc = LoadRtc("NODES", bytes);
  ASSERT_NE(rtc, nullptr);
  ASSERT_EQ(rtc->GetNodes().GetSize(), 2);
  const RtcNode& a = rtc->GetNodes()[0];
  const RtcNode& b = rtc->GetNodes()[1];
  EXPECT_EQ(a.parentName, Name_K("PARENT"));
  EXPECT_EQ(a.name, Name_K("A"));
  EXPECT_EQ(a.mapName, Name_K("MAP_A"));
  EXPECT_EQ(a.parentIndex, -1);
  EXPECT_EQ(a.fromMap, 1);
  EXPECT_EQ(b.parentName, Name_K("UP"));
  EXPECT_EQ(b.name, Name_K("B"));
  EXPECT_EQ(b.parentIndex, 0);
  EXPECT_EQ(b.fromMap, 0);
  EXPECT_EQ(b.node.GetPtr(), model);
  EXPECT_TRUE(b.secondNode.IsNull()) << "a resource not loaded leaves the link null";
  ASSERT_EQ(rtc->GetPersos().GetSize(), 1);
  EXPECT_EQ(rtc->GetPersos()[0].nodeIndex, 1);
  EXPECT_TRUE(rtc->GetPersos()[0].object.IsNull());
  EXPECT_TRUE(rtc->GetPersos()[0].animation.IsNull());
  EXPECT_TRUE(rtc->GetAnimation(0).IsNull());
  EXPECT_TRUE(rtc->GetSound(0).IsNull());
  // One sound was written, so index 7 is past the end; the getter answers with a null link instead
  // of reading outside the array.
  EXPECT_TRUE(rtc->GetSound(7).IsNull()) << "out of range";
  EXPECT_TRUE(rtc->MarkHandles());
}

TEST_F(Rtc_KTest, ACameraNameGivesTheFirstSuchCamerasNodeIndex) {
  RtcRecord r;
  r.duration = 1.0f;
  // The cameras below name nodes 1 to 3, and a camera that names a node outside the array gets the
  // whole cut-scene dropped, so four nodes must exist.
  r.nodes.resize(4);
  r.cameras.resize(3);
  r.cameras[0].name = Id("WIDE");
  r.cameras[0].nodeIndex = 2;
  r.cameras[1].name = Id("CLOSE");
  r.cameras[1].nodeIndex = 1;
  r.cameras[2].name = Id("WIDE");
  r.cameras[2].nodeIndex = 3;
  Rtc_K* rtc = LoadRtc("CAMS", r);
  ASSERT_NE(rtc, nullptr);
  const struct {
    const char* name;
    // The expected value is the camera's node index, not its place in the camera array: WIDE is
    // camera 0 but gives 2. The later WIDE on node 3 is never reached, "close" finds CLOSE because
    // name ids ignore case, and an unknown name gives -1.
    long index;
  } cases[] = {{"WIDE", 2}, {"close", 1}, {"NONE", -1}};
  for (const auto& c : cases) EXPECT_EQ(rtc->GetCameraByName(Name_K(c.name)), c.index) << c.name;
}

// A cut-scene that does not hold together is reported and loads empty.
TEST_F(Rtc_KTest, ABadCutSceneIsReportedAndDropped) {
  // The valid starting record has two nodes, so 0 and 1 are the usable indices, and one track on
  // node 1. Each case changes a fresh copy, so that its message can come from that one fault.
  const auto base = [] {
    RtcRecord r;
    r.duration = 3.0f;
    r.nodes.resize(2);
    r.nodes[0].fromMap = 1;
    r.nodeTracks.resize(1);
    r.nodeTracks[0].nodeIndex = 1;
    return r;
  };
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* said;
  } cases[] = {
      {"a node track's index", [&](std::vector<uint8_t>& b) {
         RtcRecord r = base();
         // Index 2 equals the node count, the smallest value that is too large, so a check written
         // with > instead of >= would let it through.
         r.nodeTracks[0].nodeIndex = 2;
         b = WriteRtcRecord(r);
       }, "node track 0 names node 2"},
      {"a camera's index", [&](std::vector<uint8_t>& b) {
         RtcRecord r = base();
         r.cameras.resize(1);
         r.cameras[0].nodeIndex = -1;
         b = WriteRtcRecord(r);
       }, "camera 0 names node -1"},
      {"an omni light's index", [&](std::vector<uint8_t>& b) {
         RtcRecord r = base();
         r.omnis.resize(1);
         r.omnis[0].nodeIndex = 9;
         b = WriteRtcRecord(r);
       }, "omni light 0 names node 9"},
      {"a character's index", [&](std::vector<uint8_t>& b) {
         RtcRecord r = base();
         r.persos.resize(1);
         r.persos[0].nodeIndex = 5;
         b = WriteRtcRecord(r);
       }, "character 0 names node 5"},
      {"a parent index", [&](std::vector<uint8_t>& b) {
         RtcRecord r = base();
         r.nodes[1].parentIndex = 2;
         b = WriteRtcRecord(r);
       }, "the parent of node 1 names node 2"},
      {"a loop of parents", [&](std::vector<uint8_t>& b) {
         RtcRecord r = base();
         r.nodes.resize(3);
         // Nodes 1 and 2 are each other's parent. Both indices are in range for three nodes, so
         // the range check passes and only following the chain of parents finds the fault.
         r.nodes[1].parentIndex = 2;
         r.nodes[2].parentIndex = 1;
         b = WriteRtcRecord(r);
       }, "run in a loop"},
      {"a node count beyond the bytes", [&](std::vector<uint8_t>& b) {
         RtcRecord r = base();
         // A track would be stored ahead of the node count and move it; with none, the count sits
         // at offset 16.
         r.nodeTracks.clear();
         b = WriteRtcRecord(r);
         // The node count follows the duration and three empty counts.
         b[16 + 2] = 0x10;
       }, "do not fit in the record"},
      {"a cut-off record", [&](std::vector<uint8_t>& b) {
         b = WriteRtcRecord(base());
         // Removing three bytes leaves the last four-byte count incomplete, so the record ends in
         // the middle of a field.
         b.resize(b.size() - 3);
       }, "dropped"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    c.spoil(bytes);
    // The capture surrounds the load alone and ends before the first assertion, because a fatal
    // failure returns from the test and would leave stderr captured.
    testing::internal::CaptureStderr();
    // The counter gives each case its own resource name, BAD0 to BAD7, so no case can pick up a
    // cut-scene loaded by an earlier one.
    Rtc_K* rtc = LoadRtc("BAD" + std::to_string(n++), bytes);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(rtc, nullptr) << c.what;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    EXPECT_NE(said.find("RTC.DRV"), std::string::npos) << c.what << ": the file is named";
    EXPECT_NE(said.find("dropped"), std::string::npos) << c.what;
    EXPECT_EQ(rtc->GetNodes().GetSize(), 0) << c.what;
    EXPECT_EQ(rtc->GetNodeTracks().GetSize(), 0) << c.what;
    EXPECT_EQ(rtc->GetCameras().GetSize(), 0) << c.what;
    EXPECT_EQ(rtc->GetPersos().GetSize(), 0) << c.what;
  }
}

}  // namespace

}  // namespace rtc_ktest
