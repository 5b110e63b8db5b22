/*
 * Checks the binary record of a scene node from both ends: the bytes that the writer lays down,
 * and the state a node holds once it has read them. Distinct fills a record with recognisable
 * values, and LoadRecord runs Load on a new node with the end of the buffer set as a limit. Links
 * travel as name ids, so the tests call EndLoad before they look at parents, brothers or objects.
 * The later tests feed in bad values, a short buffer, a link of the wrong kind and a name shared
 * by two resources.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"

namespace node_kloadtest {

namespace {

// Puts the byte at the lowest offset in the highest position, so 01 02 03 04 reads as 0x01020304.
// There is no bounds check: at + 3 must lie inside the vector.
uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Gives the bit pattern of the float, not its rounded value, so that it can be compared with a
// word read by BE32: 1.0f becomes 0x3F800000.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A record whose every field holds a value of its own.
NodeRecord Distinct() {
  NodeRecord r;
  // The two matrices use separate ranges, 100 to 115 and 200 to 215, so a swap or a shift by one
  // element shows up as a wrong number.
  for (int i = 0; i < 16; ++i) {
    r.invWorld[i] = 100.0f + i;
    r.world[i] = 200.0f + i;
  }
  // Element [1][2] is 12 in one rotation matrix and 62 in the other, so rows, columns and matrices
  // cannot be mistaken for each other.
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      r.rotInWorld[i][c] = 10.0f * i + c;
      r.invRotInWorld[i][c] = 50.0f + 10.0f * i + c;
    }
  // The square root of one half, which makes each of the two quaternions a unit quarter turn, one
  // about y and the other about z.
  const float h = 0.70710677f;
  r.worldRotation[1] = h;
  r.worldRotation[3] = h;
  r.translation[0] = 1;
  r.translation[1] = 2;
  r.translation[2] = 3;
  r.flags = 0x4000000 | 0x200;
  r.rotation[2] = h;
  r.rotation[3] = h;
  r.scale = 2;
  r.worldScale = 4;
  r.invWorldScale = 0.25f;
  r.gridMark = 0xABCD;
  r.color[0] = 0.5f;
  r.sphere[0] = 7;
  r.sphere[3] = 9;
  // Both rectangles run forwards, because the loader drops one whose last column lies before its
  // first.
  const int16_t display[4] = {1, 2, 3, 4}, collision[4] = {0, 0, 8, 9};
  std::memcpy(r.displayRect, display, sizeof display);
  std::memcpy(r.collisionRect, collision, sizeof collision);
  r.collisionRef = 11;
  r.displayRef = 12;
  r.worldId = 2;
  r.imageWorldId = 5;
  r.imageSlot = 77;
  r.reserved[0] = 1.5f;
  r.reserved[1] = -2.5f;
  return r;
}

// The cursor points into the byte vector given to LoadRecord. A test that passes a temporary
// vector must not use it afterwards.
struct Loaded {
  void* cursor;
  Node_K* node;
  unsigned short slotBefore;
};

Loaded LoadRecord(SceneScope& scene, const char* name, const std::vector<uint8_t>& bytes) {
  Node_K* node = Node_KHdl(scene.cm().NewResource(Name_K("Node_K"), Name_K(name))).GetPtr();
  // Listing the handle as a root keeps the node alive if handles are checked during the test.
  ObjectSystemScope::Roots().push_back(node->GetHandle());
  // Read before Load, so that a test can prove that loading leaves the node in the slot it already
  // had.
  const unsigned short slot = node->GetMatrixSlot();
  void* cursor = const_cast<uint8_t*>(bytes.data());
  // The limit is one past the last byte. It is reset after the load so that it does not outlast
  // the buffer.
  scene.cm().SetLoadLimit(bytes.data() + bytes.size());
  node->Load(&cursor);
  scene.cm().SetLoadLimit(nullptr);
  return {cursor, node, slot};
}

}  // namespace

TEST(NodeRecordWriterTest, FieldsSitAtTheirOffsets) {
  NodeRecord r = Distinct();
  r.parent = 0x01020304;
  r.further[1] = 0x0A0B0C0D;
  const std::vector<uint8_t> b = NodeRecordWriter::Write(r);
  ASSERT_EQ(b.size(), 386u);
  struct Case {
    size_t offset;
    uint32_t word;
  };
  // Rows of three floats start 16 bytes apart (96, 112, 128), and the fourth word of a row can
  // carry something else: 108 is 96 + 12 and holds the collision reference. The references and
  // reserved values appear a second time from 368 on. The word 0x0005004D packs image world id 5
  // and image slot 77, which is 0x4D, into two halves.
  const Case cases[] = {
      {0, 0x01020304},          {28, 0x0A0B0C0D},        {32, Bits(100.0f)},  {96, Bits(0.0f)},
      {100, Bits(1.0f)},        {108, 11},               {112, Bits(10.0f)},  {140, 12},
      {144, Bits(50.0f)},       {156, Bits(1.5f)},       {172, Bits(-2.5f)},  {188, 0x0005004D},
      {192, Bits(0.0f)},        {196, Bits(0.70710677f)}, {208, Bits(1.0f)},   {220, 0x4000200},
      {232, Bits(0.70710677f)}, {240, Bits(2.0f)},       {248, Bits(0.25f)},  {252, 0xABCD},
      {256, Bits(0.5f)},        {272, Bits(7.0f)},       {284, Bits(9.0f)},   {288, 0x00010002},
      {296, 0x00000000},        {300, 0x00080009},       {304, Bits(200.0f)}, {364, Bits(215.0f)},
      {368, 11},                {372, 12},               {378, Bits(1.5f)},   {382, Bits(-2.5f)},
  };
  for (const Case& c : cases) EXPECT_EQ(BE32(b, c.offset), c.word) << "offset " << c.offset;
  // The world id takes two bytes, 376 and 377, so the two reserved floats after it start at 378
  // and 382 and the record ends at 386.
  EXPECT_EQ(b[376], 0);
  EXPECT_EQ(b[377], 2);
}

TEST(Node_KLoadTest, RecordRoundTripsThroughWriterAndLoader) {
  SceneScope scene;
  const BaseObject_KHdl parent = scene.cm().NewResource(Name_K("Node_K"), Name_K("PARENT"));
  const BaseObject_KHdl next = scene.cm().NewResource(Name_K("Node_K"), Name_K("NEXT"));
  const BaseObject_KHdl object = scene.cm().NewResource(Name_K("TestObject_K"), Name_K("MESH"));
  for (const BaseObject_KHdl& h : {parent, next, object}) ObjectSystemScope::Roots().push_back(h);
  NodeRecord r = Distinct();
  // The ids are made from lower-case names while the resources were created in upper case; the
  // links still resolve, because name ids ignore case.
  r.parent = Name_K("parent").id;
  r.nextBrother = Name_K("next").id;
  r.object = Name_K("mesh").id;
  r.headSon = Name_K("nobody").id;
  const std::vector<uint8_t> bytes = NodeRecordWriter::Write(r);

  Loaded l = LoadRecord(scene, "loaded", bytes);
  Node_K* n = l.node;
  // The loader has to consume the whole record, since a reader that stops early or late would
  // leave the cursor in the wrong place.
  EXPECT_EQ(static_cast<uint8_t*>(l.cursor) - bytes.data(), 386);
  n->EndLoad();
  n->AfterEndLoad();

  EXPECT_EQ(n->GetParent(), Node_KHdl(parent).GetPtr());
  EXPECT_EQ(n->GetNext(), Node_KHdl(next).GetPtr());
  EXPECT_EQ(n->GetHeadSon(), nullptr);  // names nothing loaded
  EXPECT_EQ(n->GetPrev(), nullptr);
  EXPECT_EQ(n->GetObject(), scene.cm().GetPtr(object));
  EXPECT_EQ(n->GetObject(true), scene.cm().GetPtr(object));

  EXPECT_EQ(n->GetWorldId(), 2);  // not the image's 5
  EXPECT_EQ(n->GetMatrixSlot(), l.slotBefore);  // its own, not the writer's 77
  EXPECT_EQ(n->GetWorldMatrixPtr(), scene.pool().GetMatrix(l.slotBefore));
  // Index i maps to row i / 4 and column i % 4, so element 12 is [3][0] and holds 212 in the world
  // matrix.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(n->GetWorldMatrix()[i / 4][i % 4], 200.0f + i);
    EXPECT_EQ(n->GetInverseWorldMatrix()[i / 4][i % 4], 100.0f + i);
  }
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(n->GetMatRotInWorld()[i][c], 10.0f * i + c);
      EXPECT_EQ(n->GetInverseMatRotInWorld()[i][c], 50.0f + 10.0f * i + c);
    }
  EXPECT_EQ(n->GetRotInWorld().y, r.worldRotation[1]);
  EXPECT_EQ(n->GetTranslation(), Vec3f(1, 2, 3));
  EXPECT_EQ(n->GetFlag(), r.flags);
  EXPECT_EQ(n->GetRotation().z, r.rotation[2]);
  EXPECT_EQ(n->GetScale(), 2.0f);
  EXPECT_EQ(n->GetWorldScale(), 4.0f);
  EXPECT_EQ(n->GetInvWorldScale(), 0.25f);
  EXPECT_EQ(n->GetGridMark(), 0xABCDu);
  EXPECT_EQ(n->GetDfltColor().r, 0.5f);
  EXPECT_EQ(n->GetWorldSphere().center.x, 7.0f);
  EXPECT_EQ(n->GetWorldSphere().radius, 9.0f);
  EXPECT_EQ(n->GetDisplayRect().x1, 3);
  EXPECT_EQ(n->GetCollisionRect().y1, 9);
  EXPECT_EQ(n->GetCollisionRef(), 11);
  EXPECT_EQ(n->GetDisplayRef(), 12);
  EXPECT_EQ(n->GetReserved(0), 1.5f);
  EXPECT_EQ(n->GetReserved(1), -2.5f);

  // The stored world matrix stays until the node is marked.
  n->Update(nullptr, n->GetParent());
  EXPECT_EQ(n->GetWorldMatrix()[3][0], 212.0f);
  // Once marked, the node rebuilds its matrix from the local values, and the loaded 212 gives way.
  n->Changed();
  n->Update(nullptr, nullptr);
  EXPECT_NE(n->GetWorldMatrix()[3][0], 212.0f);
}

TEST(Node_KLoadTest, RecordWithoutLinksLoadsADetachedNode) {
  SceneScope scene;
  Loaded l = LoadRecord(scene, "alone", NodeRecordWriter::Write(NodeRecord{}));
  l.node->EndLoad();
  l.node->AfterEndLoad();
  EXPECT_EQ(l.node->GetParent(), nullptr);
  EXPECT_EQ(l.node->GetHeadSon(), nullptr);
  EXPECT_EQ(l.node->GetObject(), nullptr);
  EXPECT_EQ(l.node->GetObjectDatas(), nullptr);
  EXPECT_EQ(l.node->GetWorldId(), -1);
}

TEST(Node_KLoadTest, BadRecordValuesAreDroppedBeforeTheyIndexAnything) {
  struct Case {
    int16_t worldId;
    int16_t displayRect[4];
    int32_t displayRef;
    int16_t collisionRect[4];
    int32_t collisionRef;
    short wantWorld;
    bool displayKept;
    bool collisionKept;
  };
  // A rectangle and its reference stand or fall together, while the display and collision pairs
  // are judged apart. In the last row a rectangle of -1 with reference -1 passes as kept, since it
  // already means none, but reference -2 makes the loader drop the valid cell beside it.
  const Case cases[] = {
      {3, {0, 0, 2, 2}, 4, {1, 1, 1, 1}, 5, 3, true, true},
      {-9, {0, 0, 2, 2}, 4, {1, 1, 1, 1}, 5, -1, true, true},
      {3, {2, 0, 1, 2}, 4, {1, 1, 1, 1}, 5, 3, false, true},    // reversed columns
      {3, {0, 0, 2, 2}, -4, {-3, 0, 1, 1}, 5, 3, false, false},  // bad reference, negative cell
      {3, {-1, -1, -1, -1}, -1, {0, 0, 0, 0}, -2, 3, true, false},
  };
  for (const Case& c : cases) {
    SceneScope scene;
    NodeRecord r;
    r.worldId = c.worldId;
    std::memcpy(r.displayRect, c.displayRect, sizeof r.displayRect);
    std::memcpy(r.collisionRect, c.collisionRect, sizeof r.collisionRect);
    r.displayRef = c.displayRef;
    r.collisionRef = c.collisionRef;
    Loaded l = LoadRecord(scene, "bad", NodeRecordWriter::Write(r));
    EXPECT_EQ(l.node->GetWorldId(), c.wantWorld);
    EXPECT_EQ(l.node->GetDisplayRef(), c.displayKept ? c.displayRef : -1);
    EXPECT_EQ(l.node->GetDisplayRect().x1, c.displayKept ? c.displayRect[2] : -1);
    EXPECT_EQ(l.node->GetCollisionRef(), c.collisionKept ? c.collisionRef : -1);
    EXPECT_EQ(l.node->GetCollisionRect().x0, c.collisionKept ? c.collisionRect[0] : -1);
  }
}

TEST(Node_KLoadTest, ShortRecordsAndLinksOfTheWrongKindAreRefused) {
  SceneScope scene;
  std::vector<uint8_t> bytes = NodeRecordWriter::Write(NodeRecord{});
  // 200 bytes are fewer than the 386 of a record, so Load must give up before it moves the cursor
  // or changes the node.
  bytes.resize(200);
  Loaded l = LoadRecord(scene, "short", bytes);
  EXPECT_EQ(l.cursor, bytes.data());  // nothing read past the end
  EXPECT_EQ(l.node->GetWorldId(), -1);

  const BaseObject_KHdl mesh = scene.cm().NewResource(Name_K("TestObject_K"), Name_K("MESH"));
  ObjectSystemScope::Roots().push_back(mesh);
  NodeRecord r;
  // One id serves both links. It names an object, so the parent link stays null while the object
  // link resolves.
  r.parent = Name_K("mesh").id;  // an object, not a node
  r.object = Name_K("mesh").id;
  Loaded w = LoadRecord(scene, "wrong", NodeRecordWriter::Write(r));
  w.node->EndLoad();
  EXPECT_EQ(w.node->GetParent(), nullptr);
  EXPECT_EQ(w.node->GetObject(), scene.cm().GetPtr(mesh));
}

// A node and the object it carries under one name, read from a big file in
// either order: the node's object link finds the object, a brother's link
// the node, and nothing is reported.
TEST(Node_KLoadTest, ANodeAndTheObjectItCarriesMayShareAName) {
  for (bool nodeFirst : {true, false}) {
    SCOPED_TRACE(nodeFirst ? "node first" : "object first");
    SceneScope scene;
    // The count is taken as a starting point, so reports made earlier do not matter.
    const long exceptions = ExceptionLog_K::Count();
    const std::string name = "FX_RunEarth";
    ObjectHeaderRecord header;
    header.name = BigFileWriter::Id(name);
    NodeRecord node;
    node.object = BigFileWriter::Id(name);
    node.nextBrother = BigFileWriter::Id("OTHER");
    NodeRecord other;
    other.prevBrother = BigFileWriter::Id(name);
    BigFileWriter w;
    const auto addNode = [&] { w.AddRecord("Node_K", name, {}, NodeRecordWriter::Write(node)); };
    if (nodeFirst) addNode();
    w.AddRawRecord(BigFileWriter::Id("TestObject_K"), BigFileWriter::Id(name), WriteObjectHeader(header), {});
    if (!nodeFirst) addNode();
    w.AddRecord("Node_K", "OTHER", {}, NodeRecordWriter::Write(other));
    BigFileWriter::Layout layout;
    const std::vector<uint8_t> file = w.Build(&layout);
    std::vector<BaseObject_K*> loaded;
    const uint8_t* at = file.data() + layout.blocks[0].offset;
    for (int i = 0; i < 3; ++i) {
      BigFileRsc_K rsc;
      rsc.header = at;
      rsc.end = file.data() + file.size();
      ASSERT_TRUE(scene.cm().LoadResource(rsc)) << i;
      loaded.push_back(rsc.object);
      ObjectSystemScope::Roots().push_back(rsc.object->GetHandle());
      // The next record starts after this header and the body whose size the header gives.
      at += RscHeader_K::kSize + RscHeader_K::Read(at).size;
    }
    // Links are resolved after all three are loaded, so a node can reach an object that came later
    // in the file.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) (*it)->EndLoad();
    // The node and the object swap places 0 and 1 with the order of writing, while OTHER is at 2
    // in both runs.
    auto* fxNode = dynamic_cast<Node_K*>(loaded[nodeFirst ? 0 : 1]);
    auto* fxObject = dynamic_cast<TestObject_K*>(loaded[nodeFirst ? 1 : 0]);
    auto* otherNode = dynamic_cast<Node_K*>(loaded[2]);
    ASSERT_TRUE(fxNode && fxObject && otherNode);
    EXPECT_EQ(fxNode->GetObject(), fxObject);
    EXPECT_EQ(otherNode->GetPrev(), fxNode);
    EXPECT_EQ(ExceptionLog_K::Count(), exceptions);
  }
}

}  // namespace node_kloadtest
