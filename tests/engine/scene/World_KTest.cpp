/*
 * Tests a world in two ways: as loaded from big files built in memory, and as an object put
 * together by hand. The loading tests fill a WorldRecord, write it next to a few lone nodes, load
 * the bytes and compare what the resulting World_K holds, with Said looking for the reports made
 * on the way. The behaviour tests work on a RecordingWorld inside a SceneScope that already has a
 * root, and hang nodes, camera zones and animations on it through small helpers. Two stub classes
 * count or log the calls they get, which lets the tests check the order of calls as well as the
 * results.
 */
#include "engine/scene/World_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SystemDatas_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/HFog_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Light_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/SceneScope.h"
#include "tests/support/WorldLoading.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoLevel.h"

namespace world_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// ------------------------------------------------------------ loading

class WorldLoadTest : public WorldLoadingFixture {
 protected:
  // A big file of a few lone nodes and one world record.
  void LoadWorld(const WorldRecord& world, const std::vector<std::string>& nodes = {"ROOT"}) {
    // The world's record refers to its nodes by id, and the default list holds just ROOT, the root
    // that Empty links to. An id with no record in the file, such as the camera zones Z0 to Z10 of
    // a later test, has nothing here to point to.
    BigFileWriter w;
    for (const std::string& n : nodes) w.AddRecord("Node_K", n, {}, NodeRecordWriter::Write(NodeRecord{}));
    w.AddRecord("World_K", "W", {}, WorldRecordWriter::Write(world));
    LoadFile("W.DRV", w.Build());
  }
  // Base record that the tests extend. Both grids are made with the same arguments, and the root
  // is the id of the name ROOT, so the file has to carry a node of that name.
  static WorldRecord Empty() {
    WorldRecord r;
    r.display = MakeGridRecord(-10, -10, 10, 10, 2, 2);
    r.collision = MakeGridRecord(-10, -10, 10, 10, 2, 2);
    r.root = Id("ROOT");
    return r;
  }
};

TEST_F(WorldLoadTest, TheDemoDiscLoadsThroughTheBigFileWithItsNodesInWorldZero) {
  LoadFile(DemoLevel::kBigFile, DemoLevel::BuildBigFile());
  World_K* world = WorldNamed(DemoLevel::kWorld);
  ASSERT_NE(world, nullptr);
  Name_K name(DemoLevel::kWorld);
  EXPECT_EQ(worlds->GetWorldByName(name), 0);
  EXPECT_EQ(worlds->GetWorld(0), world);
  // Each node has to be found by its name and carry world id 0, the same index under which the
  // manager lists the world.
  for (const char* n : {"ROOT", "SUB_ROOT", "Start_Base", "Plot1", "Box1", "Box2", "Box3"}) {
    Node_K* node = world->GetNodeByName(Name_K(n)).GetPtr();
    ASSERT_NE(node, nullptr) << n;
    EXPECT_EQ(node->GetWorldId(), 0) << n;
  }
  EXPECT_EQ(world->GetRoot().GetPtr()->GetName(), Name_K("ROOT"));
  Node_K* box = world->GetNodeByName(Name_K("Box3")).GetPtr();
  EXPECT_FLOAT_EQ(box->GetWorldTranslation().z, 40.0f);
  bool listed = false;
  // The answers for the cells are or-ed together, because it does not matter which cell holds the
  // box as long as one does.
  for (long c = 0; c < world->CollisionGrid().GetCellCount(); ++c) listed |= world->CollisionGrid().IsInCell(c, box);
  EXPECT_TRUE(listed);
  // A load that gets its result by rebuilding a grid, or with a complaint from World_K, fails here
  // even though the checks above passed.
  EXPECT_FALSE(Said("grid rebuilt"));
  EXPECT_FALSE(Said("World_K"));
}

TEST_F(WorldLoadTest, FixedListsKeepEightAndTheRestOfTheRecordStillReads) {
  WorldRecord r = Empty();
  // Eleven, nine and twelve entries go into lists that keep eight. A reader that stopped at the
  // eighth would leave the surplus ids unread and shift whatever follows them, which is why the
  // sub-world, the game object and the background are checked as well.
  for (int i = 0; i < 11; ++i) r.cameraZones.push_back(Id(("Z" + std::to_string(i)).c_str()));
  for (int i = 0; i < 9; ++i) r.occluders.push_back(Id("ROOT"));
  for (int i = 0; i < 12; ++i) r.third.push_back(Id("ROOT"));
  SubWorldRecord s;
  s.id = 77;
  s.name = "PIECE";
  s.related = {4, 5};
  r.subWorlds.push_back(s);
  r.gameObj = Id("ROOT");
  r.background[1] = Id("ROOT");
  LoadWorld(r);
  World_K* world = WorldNamed("W");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->GetNbCameraZones(), 8);
  EXPECT_EQ(world->GetNbOccluders(), 8);
  EXPECT_EQ(world->GetNbThird(), 8);
  EXPECT_TRUE(Said("11 camera zones"));
  EXPECT_TRUE(Said("9 occluders"));
  ASSERT_EQ(world->GetSubWorlds().GetSize(), 1);
  EXPECT_EQ(world->GetSubWorlds()[0].id, 77u);
  EXPECT_STREQ(world->GetSubWorlds()[0].name, "PIECE");
  ASSERT_EQ(world->GetSubWorlds()[0].related.GetSize(), 2);
  EXPECT_EQ(world->GetSubWorlds()[0].related[1], 5);
  // The links are compared as handles, so a plain ROOT node will do here. The test with the system
  // data uses a real GameObj_K.
  EXPECT_EQ(world->GetGameObj(), world->GetRoot());
  EXPECT_EQ(world->GetBackground(1), world->GetRoot());
}

TEST_F(WorldLoadTest, SubWorldEntriesReadTheirRangeNameAndListsAndALongNameIsCut) {
  WorldRecord r = Empty();
  SubWorldRecord a;
  a.kind = 2;
  a.id = 9;
  a.range.rect[0] = -5;
  a.range.rect[2] = 5;
  a.range.rect[3] = 5;
  // Six numbers make three points, (0, 0), (4, 0) and (0, 4), hence the polygon size of 3 below.
  a.range.polygon = {0, 0, 4, 0, 0, 4};
  // Two boxes are announced, yet the loaded range is expected to hold none, and the name and lists
  // of the same entry must still come out right.
  a.range.boxCount = 2;
  a.name = std::string(300, 'n');
  a.linked = {1};
  a.excludes = {0, 1, 2};
  SubWorldRecord b;
  b.id = 10;
  b.name = "B";
  r.subWorlds = {a, b};
  r.warp = Id("ROOT");
  LoadWorld(r);
  World_K* world = WorldNamed("W");
  ASSERT_NE(world, nullptr);
  ASSERT_EQ(world->GetSubWorlds().GetSize(), 2);
  const SubWorldData_K& e = world->GetSubWorlds()[0];
  EXPECT_EQ(e.kind, 2u);
  EXPECT_EQ(e.reserved0, 0xFFFFFFFFu);
  // The 300 characters and their terminator make the 301 bytes of the report, of which the first
  // 255 characters are kept.
  EXPECT_EQ(std::string(e.name), std::string(255, 'n'));
  EXPECT_TRUE(Said("sub-world name of 301 bytes"));
  EXPECT_EQ(e.range.polygon.GetSize(), 3);
  EXPECT_EQ(e.range.boxes.GetSize(), 0);
  EXPECT_FLOAT_EQ(e.range.rect.vMax.x, 5.0f);
  // The long side of the outline runs from (4, 0) to (0, 4), where x + y = 4. This point sums to 2
  // and is inside. The next sums to 7 and lies beyond that side, although both its coordinates are
  // below the rectangle's 5.
  EXPECT_TRUE(e.range.Inside(Vec2f(1, 1)));
  EXPECT_FALSE(e.range.Inside(Vec2f(3.5f, 3.5f)));  // in the rectangle, outside the outline
  EXPECT_EQ(e.linked.GetSize(), 1);
  EXPECT_EQ(e.excludes.GetSize(), 3);
  EXPECT_EQ(e.state, 0);
  // The second entry shows that the cut name of the first did not upset the reading of what comes
  // after it.
  EXPECT_STREQ(world->GetSubWorlds()[1].name, "B");
  EXPECT_EQ(world->GetSubWorlds()[1].id, 10u);
  // A link of the wrong class resolves to no warp.
  EXPECT_EQ(world->GetWarp().GetPtr(), nullptr);
}

// Builds its file by hand, as LoadWorld writes nodes and a world but no GameObj_K record. The link
// must resolve, and the very same handle must stand once in the system data's list.
TEST_F(WorldLoadTest, TheGameObjectIsRegisteredWithTheSystemData) {
  SystemDatas_K datas;
  gData.SystemDatas = &datas;
  // Has to come before LoadFile, so that the class of the GOBJ record is known when the record is
  // read.
  scope->cm().RegisterClass("GameObj_K", "ResourceObject_K", GameObj_K::NewObject);
  WorldRecord r = Empty();
  r.gameObj = Id("GOBJ");
  BigFileWriter w;
  w.AddRecord("Node_K", "ROOT", {}, NodeRecordWriter::Write(NodeRecord{}));
  w.AddRecord("GameObj_K", "GOBJ", {}, std::vector<uint8_t>(4, 0));
  w.AddRecord("World_K", "W", {}, WorldRecordWriter::Write(r));
  LoadFile("W.DRV", w.Build());
  World_K* world = WorldNamed("W");
  ASSERT_NE(world, nullptr);
  ASSERT_NE(world->GetGameObj().GetPtr(), nullptr);
  ASSERT_EQ(datas.GetExtGameObjs().GetSize(), 1);
  EXPECT_EQ(datas.GetExtGameObjs()[0], world->GetGameObj());
  gData.SystemDatas = nullptr;
}

TEST_F(WorldLoadTest, ARecordWhoseCountsPassItsEndLeavesTheWorldEmpty) {
  WorldRecord r = Empty();
  r.nodes = {Id("ROOT")};
  SubWorldRecord s;
  // Makes the entry claim 100000 outline points that the record does not contain, so a reader that
  // believed the count would run past the end.
  s.range.pointCountOverride = 100000;
  r.subWorlds.push_back(s);
  LoadWorld(r);
  World_K* world = WorldNamed("W");
  ASSERT_NE(world, nullptr);
  EXPECT_TRUE(Said("does not hold together"));
  // The record had a node, a sub-world and a root link. None of them may remain, so a record
  // refused part of the way through leaves no half-read world behind.
  EXPECT_EQ(world->GetNodeList().GetSize(), 0);
  EXPECT_EQ(world->GetSubWorlds().GetSize(), 0);
  EXPECT_TRUE(world->GetRoot().IsNull());
}

// ------------------------------------------------------------ behaviour

// A camera zone that holds the points whose x lies in [lo, hi].
class StripZone_K : public CameraZone_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<StripZone_K>(); }
  // Writes index 5 even when it answers false, and counts each question in asked, which shows the
  // tests which zones were consulted. It leaves data.zone alone, so a zone handle found there
  // after GetCameraZone was put in by the world.
  bool GetCameraZoneData(const Vec3f& pos, CameraZoneData_K& data) override {
    ++asked;
    data.index = 5;
    return pos.x >= lo && pos.x <= hi;
  }
  // Echoes what it was given: the zone data's index as the far clip, and
  // whether the data carried a zone handle as the flag.
  bool GetCameraZoneInterpol(const Vec3f& nodePos, const Vec3f& target, const CameraZoneData_K& data,
                             CameraZoneInterpolData_K& out) override {
    out.position = nodePos;
    out.target = target;
    out.farClip = static_cast<float>(data.index);
    out.flag = data.zone.IsNull() ? 0 : 1;
    return true;
  }
  float lo = 0, hi = 0;
  int asked = 0;
};

// Stub that logs its number for messages and updates and counts resets and starts. None of these
// overrides calls its base, so nothing plays here; the test of real playback uses AnimFrame_K
// itself.
class CountingAnim_K : public AnimFrame_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<CountingAnim_K>(); }
  void UpdateMessage(float) override { log->push_back("msg" + std::to_string(n)); }
  void Update() override { log->push_back("upd" + std::to_string(n)); }
  void ResetAnim() override { ++resets; }
  void DoStart(float, float, float) override { ++starts; }
  // Shared with the fixture and written through without a check, so it must be set before the
  // world updates the animation. Anim does that.
  std::vector<std::string>* log = nullptr;
  int n = 0, resets = 0, starts = 0;
};

class WorldTest : public ::testing::Test {
 protected:
  // The stub classes are registered first because Zone and Anim make their objects by class name.
  // The root is there for the tests to link their nodes under.
  void SetUp() override {
    scene.cm().RegisterClass("StripZone_K", "CameraZone_K", StripZone_K::NewObject);
    scene.cm().RegisterClass("CountingAnim_K", "AnimFrame_K", CountingAnim_K::NewObject);
    root = scene.NewNode("ROOT");
    world.SetRoot(root->GetNodeHdl());
  }
  // Makes an object by class name and adds its handle to the scope's roots. The cast is unchecked,
  // so T has to match the class registered under cls.
  template <class T>
  T* New(const char* cls) {
    const BaseObject_KHdl h = scene.cm().NewObject(Name_K(cls), Name_K());
    ObjectSystemScope::Roots().push_back(h);
    return static_cast<T*>(scene.cm().GetPtr(h));
  }
  // Zones are indexed in the order of these calls, the first being 0. The tests of the search
  // order and of a given index rest on that.
  StripZone_K* Zone(float lo, float hi) {
    auto* z = New<StripZone_K>("StripZone_K");
    z->lo = lo;
    z->hi = hi;
    world.AddCameraZone(z->GetHandle());
    return z;
  }
  // Fills in the node, the log and the number before the world gets the animation. Several may sit
  // on one node, and n tells them apart in the log.
  CountingAnim_K* Anim(Node_K* on, int n) {
    auto* a = New<CountingAnim_K>("CountingAnim_K");
    a->SetNode(on->GetNodeHdl());
    a->log = &log;
    a->n = n;
    world.AddAnimation(a->GetHandle());
    return a;
  }
  SceneScope scene;
  // Bound to an object inside scene, so scene has to stay declared above it: members are
  // initialised in the order of their declaration.
  RecordingWorld& world = scene.World(0);
  Node_K* root = nullptr;
  std::vector<std::string> log;
};

TEST_F(WorldTest, GetNodeByNamePrefersTheTreeAndFallsBackToTheNodeList) {
  Node_K* inTree = scene.NewNode("A");
  Link(root, inTree);
  // Shares its name with the node in the tree but is put in the node list alone, so finding inTree
  // for A shows that the tree wins. B is in the list only, and C is nowhere.
  Node_K* loneA = scene.NewNode("A");
  Node_K* loneB = scene.NewNode("B");
  world.GetNodeList().Add(loneA->GetNodeHdl());
  world.GetNodeList().Add(loneB->GetNodeHdl());
  EXPECT_EQ(world.GetNodeByName(Name_K("A")).GetPtr(), inTree);
  EXPECT_EQ(world.GetNodeByName(Name_K("B")).GetPtr(), loneB);
  EXPECT_TRUE(world.GetNodeByName(Name_K("C")).IsNull());
}

TEST_F(WorldTest, GetObjectByTypeCountsASharedObjectOnce) {
  TestObject_K* mesh = scene.NewObject("MESH", 6);
  TestObject_K* other = scene.NewObject("OTHER", 6);
  // Three nodes carry the same mesh, so the object count is 1. With the fourth node and its other
  // object it becomes 2, while the count by nodes does not merge anything and gives 4.
  for (const char* n : {"M1", "M2", "M3"}) {
    Node_K* node = scene.NewNode(n);
    node->SetObject(mesh);
    Link(root, node);
  }
  DynArray_K<Object_KHdl> out;
  EXPECT_EQ(world.GetObjectByType(out, 6), 1);
  Node_K* fourth = scene.NewNode("M4");
  fourth->SetObject(other);
  Link(root, fourth);
  // Emptied so that the handle found by the first call cannot affect the second count.
  out.Flush();
  EXPECT_EQ(world.GetObjectByType(out, 6), 2);
  NodeArray_K nodes;
  EXPECT_EQ(world.GetNodesByObjectType(nodes, 6), 4);
  EXPECT_EQ(world.GetNodesByObjectType(nodes, 5), 0);
}

TEST_F(WorldTest, CameraZonesAreTriedFromTheLastAndAnIndexTriesOnlyThatZone) {
  StripZone_K* z0 = Zone(0, 10);
  StripZone_K* z1 = Zone(20, 30);
  // Covers the same strip as z0, so which of the two answers x = 5 shows the direction of the
  // search. The last one wins and z0 is not even asked.
  StripZone_K* z2 = Zone(0, 10);
  CameraZoneData_K d;
  ASSERT_TRUE(world.GetCameraZone(Vec3f(5, 0, 0), d, -1));
  EXPECT_EQ(d.zone.GetPtr(), z2);
  EXPECT_EQ(z0->asked, 0);
  // Cleared so that the next check counts just the question asked with index 2.
  z2->asked = 0;
  // x = 25 lies in the strip of z1, but index 2 restricts the search to z2, which refuses. With
  // index 1 the same point is found.
  EXPECT_FALSE(world.GetCameraZone(Vec3f(25, 0, 0), d, 2));
  EXPECT_EQ(z1->asked, 0);
  EXPECT_EQ(z2->asked, 1);
  ASSERT_TRUE(world.GetCameraZone(Vec3f(25, 0, 0), d, 1));
  EXPECT_EQ(d.zone.GetPtr(), z1);
}

TEST_F(WorldTest, CameraZoneSphereAndCameraFromNode) {
  Sphere_K s{{1, 2, 3}, 4};
  // Without zones the answer is a null handle, and the sphere passed in keeps its radius of 4.
  EXPECT_TRUE(world.GetCameraZoneSphere(s).IsNull());
  EXPECT_EQ(s.radius, 4.0f);
  CameraZoneInterpolData_K out;
  EXPECT_FALSE(world.GetCameraFromNode(root->GetNodeHdl(), Vec3f(5, 0, 0), out));

  Zone(0, 10);
  StripZone_K* last = Zone(20, 30);
  last->SetBoundingSphere(Sphere_K{{9, 9, 9}, 2});
  EXPECT_EQ(world.GetCameraZoneSphere(s).GetPtr(), last);
  EXPECT_EQ(s.radius, 2.0f);
  ASSERT_TRUE(world.GetCameraFromNode(root->GetNodeHdl(), Vec3f(5, 0, 0), out));
  EXPECT_FLOAT_EQ(out.target.x, 5.0f);
  // 5 is the index that StripZone_K wrote when asked about the position. Coming back as the far
  // clip, it shows that the same data was handed on to the second call.
  EXPECT_EQ(out.farClip, 5.0f);
  EXPECT_EQ(out.flag, 0);  // the zone's own answer, not stamped
}

TEST_F(WorldTest, NoClippingListsKeepOneEntryAndUnRefRemovesItAndTheNodesAnimation) {
  TestObject_K* flare = scene.NewObject("FLARE", 19);
  Node_K* f = scene.NewNode("F");
  f->SetObject(flare);
  Link(root, f);
  Node_K* o = scene.NewNode("O");
  o->EnableFlag(Node_K::NF_NO_CLIPPING);
  Link(root, o);
  world.NoClippingRoot(root->GetNodeHdl(), true);
  // Repeated on purpose: a second pass over the same tree must not list either node again.
  world.NoClippingRoot(root->GetNodeHdl(), true);
  ASSERT_EQ(world.GetNoFrustrumList().GetSize(), 1);
  ASSERT_EQ(world.GetNoOccluderList().GetSize(), 1);
  EXPECT_EQ(world.GetNoFrustrumList()[0].GetPtr(), f);
  // F is picked through its object and gets both bits, while O is picked through its flag and gets
  // 0x20000 alone. They land in different lists, so taking F out later leaves the entry of O.
  EXPECT_EQ(f->GetFlag() & 0x30000u, 0x30000u);
  EXPECT_EQ(o->GetFlag() & 0x30000u, 0x20000u);

  CountingAnim_K* onF = Anim(f, 1);
  Anim(o, 2);
  // Marks the node as animated by the world before UnRef, which is then expected to drop the
  // animation on F together with its list entry. The animation on O stays.
  f->EnableFlag(Node_K::NF_WORLD_ANIMATED);
  world.UnRef(f->GetNodeHdl());
  EXPECT_EQ(world.GetNoFrustrumList().GetSize(), 0);
  EXPECT_EQ(world.GetAnimations().GetSize(), 1);
  EXPECT_TRUE(world.GetAnimationOnNode(f->GetNodeHdl(), false).IsNull());
  // It already went with its node, so removing it again answers false.
  EXPECT_FALSE(world.RemoveAnimation(onF->GetHandle()));

  // A node in neither list keeps the lists as they are.
  Node_K* plain = scene.NewNode("P");
  world.UnRef(plain->GetNodeHdl());
  EXPECT_EQ(world.GetNoOccluderList().GetSize(), 1);
  world.NoOccluderClipping(o->GetNodeHdl(), false);
  EXPECT_EQ(world.GetNoOccluderList().GetSize(), 0);
}

TEST_F(WorldTest, AnimationsGetAllMessagesBeforeAnyMovesAndOnlyTheFirstOnANodeStarts) {
  Node_K* n = scene.NewNode("N");
  Link(root, n);
  CountingAnim_K* first = Anim(n, 1);
  CountingAnim_K* second = Anim(n, 2);
  // Adding an animation that is already listed must not lengthen the list.
  world.AddAnimation(first->GetHandle());
  EXPECT_EQ(world.GetAnimations().GetSize(), 2);
  world.Update(0.1f);  // no warp: skipped
  // The log shows two separate passes. Handling each animation completely before the next would
  // give msg1, upd1, msg2, upd2.
  EXPECT_EQ(log, (std::vector<std::string>{"msg1", "msg2", "upd1", "upd2"}));
  EXPECT_TRUE(world.StartAnimationOnNode(n->GetNodeHdl()));
  EXPECT_EQ(first->starts, 1);
  EXPECT_EQ(second->starts, 0);
  // The root carries no animation, so there is nothing to start.
  EXPECT_FALSE(world.StartAnimationOnNode(root->GetNodeHdl()));
  world.Reset();
  // Both are reset, including the second one, which was not started.
  EXPECT_EQ(first->resets + second->resets, 2);
}

TEST_F(WorldTest, LightingIsRedoneOnlyWhenTheRootIsMarked) {
  LightData_K own;
  root->SetLight(&own);
  // The root is not marked, so the light set by hand has to survive this call.
  world.UpdateLighting(false);
  EXPECT_EQ(root->GetLight(), &own);
  // Marked, with no directional light in the tree and no system default light.
  root->EnableFlag(Node_K::NF_LIGHTING_CHANGED);
  world.UpdateLighting(true);
  // With nothing to replace it, the old light is dropped instead of being kept. The mark is
  // cleared too, so another redo needs a new mark.
  EXPECT_EQ(root->GetLight(), nullptr);
  EXPECT_FALSE(root->GetFlag() & Node_K::NF_LIGHTING_CHANGED);
}

TEST_F(WorldTest, RemovingAnAnimationStopsTheSoundsOnItsNodeAndKeepsTheOthersInOrder) {
  RecordingSoundManager sounds;
  Node_K* a = scene.NewNode("A");
  Node_K* b = scene.NewNode("B");
  Node_K* c = scene.NewNode("C");
  CountingAnim_K* onA = Anim(a, 1);
  CountingAnim_K* onB = Anim(b, 2);
  CountingAnim_K* onC = Anim(c, 3);
  EXPECT_TRUE(world.RemoveAnimation(onB->GetHandle()));
  ASSERT_EQ(sounds.stopped.size(), 1u);
  // One removal gives one stop request, for the node the animation sat on, with false as the
  // second argument.
  EXPECT_EQ(sounds.stopped[0], std::make_pair(b, false));
  ASSERT_EQ(world.GetAnimations().GetSize(), 2);
  EXPECT_EQ(world.GetAnimations()[0].GetPtr(), onA);
  EXPECT_EQ(world.GetAnimations()[1].GetPtr(), onC);
  // Not listed (any more): nothing is stopped.
  EXPECT_FALSE(world.RemoveAnimation(onB->GetHandle()));
  EXPECT_FALSE(world.RemoveAnimation(AnimFrame_KHdl()));
  EXPECT_EQ(sounds.stopped.size(), 1u);
}

TEST_F(WorldTest, AStartedAnimationPlaysWithTheWorldAndAResetStopsIt) {
  scene.cm().RegisterClass("AnimFrame_K", "BaseObject_K", AnimFrame_K::NewObject);
  Node_K* n = scene.NewNode("N");
  Link(root, n);
  auto* anim = New<AnimFrame_K>("AnimFrame_K");
  anim->SetNode(n->GetNodeHdl());
  anim->SetLength(10.0f);
  world.AddAnimation(anim->GetHandle());
  // Not started yet, so this half second must not count towards the animation's own time.
  world.Update(0.5f);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.0f);
  ASSERT_TRUE(world.StartAnimationOnNode(n->GetNodeHdl()));
  EXPECT_TRUE(anim->IsPlaying());
  world.Update(0.25f);
  world.Update(0.5f);
  // 0.25 + 0.5 since the start. The 0.5 from before it is left out, and the length of 10 keeps the
  // animation from reaching its end.
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.75f);
  world.Reset();
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.0f);
}

// A tree of ROOT with two sons: the first carries a directional light or
// nothing, the second an active height fog or nothing; each has a son that
// receives what its parent passes on.
TEST_F(WorldTest, LightingTakesTheFirstDirectionalLightAndFogOrTheDefaultLight) {
  scene.cm().RegisterClass("Light_K", "Object_K", Light_K::NewObject);
  scene.cm().RegisterClass("LightData_K", "ObjectData_K", NewObjectOf<LightData_K>);
  scene.cm().RegisterClass("HFog_K", "Object_K", HFog_K::NewObject);
  scene.cm().RegisterClass("HFogData_K", "ObjectData_K", NewObjectOf<HFogData_K>);
  SystemDatas_K datas;
  // Puts the former system data back when the test ends, also when an ASSERT returns early. It
  // takes the old pointer before the next statement replaces it, and being declared after datas it
  // is destroyed first, so gData is not left pointing to a dead local.
  struct Guard {
    SystemDatas_K* old;
    ~Guard() { gData.SystemDatas = old; }
  } guard{gData.SystemDatas};
  gData.SystemDatas = &datas;
  LightData_K* dflt = datas.GetDefaultLight();
  ASSERT_NE(dflt, nullptr);

  // withLight and withFog shape the tree and initial goes to the second UpdateLighting. The last
  // two tell whether the root then has the light and the fog of the tree.
  struct Case {
    const char* what;
    bool withLight, withFog, initial;
    bool rootLit, rootFogged;  // else the default light, and no fog
  } cases[] = {
      {"no directional light: the default light and the first fog", false, true, false, false, true},
      {"a directional light and a fog", true, true, false, true, true},
      {"a directional light, no fog", true, false, false, true, false},
      {"the first pass takes the default light and no fog", true, true, true, false, false},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string tag = std::to_string(k++);
    Node_K* top = scene.NewNode(("TOP" + tag).c_str());
    // A fresh tree with names of its own for each case, so the lights and fogs of earlier cases
    // are no longer below the world's root.
    world.SetRoot(top->GetNodeHdl());
    Node_K* lightNode = scene.NewNode(("L" + tag).c_str());
    Node_K* lit = scene.NewNode(("LS" + tag).c_str());
    Node_K* fogNode = scene.NewNode(("F" + tag).c_str());
    Node_K* fogged = scene.NewNode(("FS" + tag).c_str());
    Link(top, lightNode);
    Link(lightNode, lit);
    Link(top, fogNode);
    Link(fogNode, fogged);
    auto* sunData = New<LightData_K>("LightData_K");
    auto* fogData = New<HFogData_K>("HFogData_K");
    if (c.withLight) {
      auto* sun = New<Light_K>("Light_K");
      lightNode->SetObject(sun);
      lightNode->SetObjectDatas(ObjectDatas_KHdl(sunData->GetHandle()));
      sunData->lightFlags = sun->GetFlags();
    }
    if (c.withFog) {
      auto* fog = New<HFog_K>("HFog_K");
      fog->active = true;
      fogNode->SetObject(fog);
      fogNode->SetObjectDatas(ObjectDatas_KHdl(fogData->GetHandle()));
      fogData->active = 1;
    }
    // A first pass hands the lights and fogs down the tree.
    top->EnableFlag(Node_K::NF_LIGHTING_CHANGED);
    world.UpdateLighting(true);
    // The son of a carrier receives what the carrier holds. Without a carrier it ends up with the
    // default light, or with no fog.
    EXPECT_EQ(lit->GetLight(), c.withLight ? sunData : dflt) << c.what;
    EXPECT_EQ(fogged->GetHFog(), c.withFog ? fogData : nullptr) << c.what;

    // Has to be set again, since the pass before cleared it and an unmarked root would be left as
    // it is.
    top->EnableFlag(Node_K::NF_LIGHTING_CHANGED);
    // The pass under test. In the last case the tree has both a light and a fog, but initial is
    // true, so the root falls back to the default light and no fog.
    world.UpdateLighting(c.initial);
    LightData_K* light = c.rootLit ? sunData : dflt;
    HFogData_K* fog = c.rootFogged ? fogData : nullptr;
    EXPECT_EQ(top->GetLight(), light) << c.what;
    EXPECT_EQ(top->GetHFog(), fog) << c.what;
    // The fog's brother before it receives the root's light and fog.
    EXPECT_EQ(lightNode->GetLight(), light) << c.what;
    EXPECT_EQ(lightNode->GetHFog(), fog) << c.what;
    EXPECT_FALSE(top->GetFlag() & Node_K::NF_LIGHTING_CHANGED) << c.what;
  }
}

TEST_F(WorldTest, ActivationSetsBothGridsActive) {
  // The display and the collision grid must switch together, in both directions.
  world.ActionOnActivate();
  EXPECT_EQ(world.DisplayGrid().active, 1);
  EXPECT_EQ(world.CollisionGrid().active, 1);
  world.ActionOnDeactivate();
  EXPECT_EQ(world.DisplayGrid().active, 0);
  EXPECT_EQ(world.CollisionGrid().active, 0);
}

}  // namespace

}  // namespace world_ktest
