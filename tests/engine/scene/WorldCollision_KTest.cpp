/*
 * Loads small generated worlds and checks what their collision queries answer for lines, spheres,
 * moving and swept spheres, and how the lighting probes use the ground they find. LoadBoxes turns
 * a list of boxes into a big file with a world, its collision grid, and a node and one-box level
 * of detail for each entry; queries go from grid cells to nodes, past their flags, to boxes. Cell
 * order decides which box answers first. The filter tests need no world and merge contacts made by
 * hand, while the probe tests load pairs of actor and ground through LoadBoxes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/LightData_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/WorldLoading.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovers.h"

namespace worldcollision_ktest {

namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// A mask's high half says which kinds of test to run and how, its low half which primitive flags
// are wanted; here that is boxes of a level of detail with any flag.
const uint64_t kBoxes = ColMask(COLHI_LOD_BOXES, ~0u);
const Vec3f kDown(0, -1, 0);

// A box of a generated world: a level of detail of one axis-aligned
// collision box centred on its node.
struct BoxSpec {
  const char* name;
  float x, y, z, half;
  // The box's primitive flags, its centre's height over its node, and a
  // shadow sphere of radius 0.5 around the node.
  uint32_t flags = 1;
  float centreY = 0;
  bool shadowTree = false;
  // False: listed in the grid but left out of the tree, as a bad link leaves
  // a loaded node.
  bool inTree = true;
};

class WorldCollisionTest : public WorldLoadingFixture {
 protected:
  void SetUp() override {
    WorldLoadingFixture::SetUp();
    scope->cm().RegisterClass("Lod_K", "Object_K", Lod_K::NewObject);
    scope->cm().RegisterClass("LodData_K", "ObjectData_K", LodData_K::NewObject);
  }

  // A world "W" of 40 x 40 units in 4 x 4 cells. Boxes are listed in their
  // cells newest first, so the last box given comes first in a zone.
  World_K* LoadBoxes(const std::vector<BoxSpec>& boxes) {
    constexpr float kHalf = 20;
    constexpr int kCells = 4;
    // The world runs from -20 to 20 in four cells of 10, so 5 gives (5 + 20) / 10 = 2.5 and cell
    // 2. Values outside go to the border cell, which keeps the indices within 0 to 3.
    const auto cellOf = [](float v) {
      const int c = static_cast<int>(std::floor((v + kHalf) / (2 * kHalf / kCells)));
      return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
    };
    BigFileWriter w;
    WorldRecord world;
    world.display = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
    world.collision = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
    world.root = Id("ROOT");
    NodeRecord root;
    for (const BoxSpec& b : boxes)
    if (b.inTree) {
      root.headSon = Id(b.name);
      break;
    }
    w.AddRecord("Node_K", "ROOT", {}, NodeRecordWriter::Write(root));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const BoxSpec& b = boxes[i];
      const std::string lod = std::string(b.name) + "_LOD";
      const float centre[3] = {0, b.centreY, 0}, half[3] = {b.half, b.half, b.half};
      const LodResource res = WriteLodBox(Id(lod), 0, centre, half, b.flags);
      if (b.shadowTree) {
        LodRecord tree;
        LodBoxRecord box;
        // The box is a row-wise 3 x 4 matrix with the centre in the fourth column, entries 3, 7
        // and 11, followed by the half extents at 12 to 14 and, at 15, the distance from centre to
        // corner. The rotation entries stay as LodBoxRecord sets them.
        for (int k = 0; k < 3; ++k) {
          box.box[k * 4 + 3] = centre[k];
          box.box[12 + k] = half[k];
        }
        box.box[15] = b.half * std::sqrt(3.0f);
        box.flags = b.flags;
        tree.boxes.push_back(box);
        tree.hasTree = true;
        tree.treeSphere[3] = 0.5f;
        w.AddRawRecord(Id("Lod_K"), Id(lod), res.links, WriteLodRecord(tree));
      } else {
        w.AddRawRecord(Id("Lod_K"), Id(lod), res.links, res.data);
      }
      NodeRecord r;
      r.translation[0] = r.world[12] = b.x;
      r.translation[1] = r.world[13] = b.y;
      r.translation[2] = r.world[14] = b.z;
      r.invWorld[12] = -b.x;
      r.invWorld[13] = -b.y;
      r.invWorld[14] = -b.z;
      r.object = Id(lod);
      if (b.inTree) {
        r.parent = Id("ROOT");
        // Looks back, then ahead, for the nearest box that is in the tree, so one left out is
        // stepped over. The index is unsigned, and counting down inside the test makes box 0 skip
        // the loop.
        for (std::size_t k = i; k-- > 0;)
          if (boxes[k].inTree) {
            r.prevBrother = Id(boxes[k].name);
            break;
          }
        for (std::size_t k = i + 1; k < boxes.size(); ++k)
          if (boxes[k].inTree) {
            r.nextBrother = Id(boxes[k].name);
            break;
          }
      }
      // The sphere is centred on the node, not on the box, so it has to cover the box's offset
      // plus its half diagonal: an actor of half 0.5 hung 1 below its node gets 1 + 0.866 = 1.866.
      const float radius = std::fabs(b.centreY) + b.half * std::sqrt(3.0f);
      r.sphere[0] = b.x;
      r.sphere[1] = b.y;
      r.sphere[2] = b.z;
      r.sphere[3] = radius;
      // The far column and row are exclusive, hence the + 1. A box of half 1 at x = 5 has radius
      // 1.732 and spans 3.27 to 6.73, which is cell 2 alone, giving 2 and 3.
      const int c0 = cellOf(b.x - radius), c1 = cellOf(b.x + radius) + 1;
      const int r0 = cellOf(b.z - radius), r1 = cellOf(b.z + radius) + 1;
      // Adds the node to the collision grid, so the world record can be written only after this
      // loop; the node keeps the returned reference and the same cell rectangle. The display grid
      // gets no nodes.
      r.collisionRef = AddGridNode(world.collision, Id(b.name), c0, r0, c1, r1);
      r.collisionRect[0] = static_cast<int16_t>(c0);
      r.collisionRect[1] = static_cast<int16_t>(r0);
      r.collisionRect[2] = static_cast<int16_t>(c1);
      r.collisionRect[3] = static_cast<int16_t>(r1);
      w.AddRecord("Node_K", b.name, {}, NodeRecordWriter::Write(r));
    }
    w.AddRecord("World_K", "W", {}, WorldRecordWriter::Write(world));
    LoadFile("W.DRV", w.Build());
    return WorldNamed("W");
  }

  static Node_K* NodeOf(World_K* world, const char* name) { return world->GetNodeByName(Name_K(name)).GetPtr(); }
  // A ray from 10 above the point straight down over 30.
  static Segment_K DownFrom(const Vec3f& at) { return Segment_K(Vec3f(at.x, at.y + 10, at.z), kDown, 30); }
};

// ------------------------------------------------------------ segments

TEST_F(WorldCollisionTest, ARayCastDownOnTheDemoLevelHitsEachBoxTopWithItsNode) {
  LoadFile(DemoLevel::kBigFile, DemoLevel::BuildBigFile());
  World_K* world = WorldNamed(DemoLevel::kWorld);
  ASSERT_NE(world, nullptr);
  for (const char* name : {"Box1", "Box2", "Box3"}) {
    Node_K* box = NodeOf(world, name);
    ASSERT_NE(box, nullptr) << name;
    auto* lod = dynamic_cast<Lod_K*>(box->GetObject());
    ASSERT_NE(lod, nullptr) << name;
    const Vec3f at = box->GetWorldTranslation();
    const float top = at.y + lod->GetBoxes()[0].box.GetHalf().y;
    ColLineResult_K hit;
    ASSERT_TRUE(world->GetCollisionLines(DownFrom(at), hit, kBoxes, 0)) << name;
    EXPECT_NEAR(hit.distance, at.y + 10 - top, 1e-3f) << name;
    EXPECT_NEAR(hit.point.y, top, 1e-3f) << name;
    EXPECT_EQ(hit.node, box) << name;
  }
  // Between the boxes the ray meets the ground slab under the level; one
  // that stops short of it meets nothing, and a stale found byte is cleared.
  ColLineResult_K ground;
  ASSERT_TRUE(world->GetCollisionLines(DownFrom(Vec3f(0, 0, 0)), ground, kBoxes, 0));
  EXPECT_EQ(ground.node, NodeOf(world, DemoMovers::kSlab));
  EXPECT_NEAR(ground.point.y, DemoMovers::kGroundY, 1e-3f);
  ColLineResult_K miss;
  miss.found = 1;
  EXPECT_FALSE(world->GetCollisionLines(Segment_K(Vec3f(0, 10, 0), kDown, 5), miss, kBoxes, 0));
  EXPECT_EQ(miss.found, 0);
}

TEST_F(WorldCollisionTest, NodesLeftOutByTheirFlagsAreNeverAsked) {
  // The exclusion bit is a number while the nodes carry flags: 2 goes with 0x200000, 1 with
  // 0x100000, and 0 leaves nothing out.
  struct Case {
    const char* what;
    uint32_t set, clear;
    int32_t exclusionBit;
    bool hits;
  } cases[] = {
      {"plain", 0, 0, 0, true},
      {"hidden", Node_K::NF_HIDDEN, 0, 0, false},
      {"not collidable", 0, Node_K::NF_COLLIDABLE, 0, false},
      {"carries the world's exclusion bit 2", 0x200000, 0, 2, false},
      {"carries exclusion bit 1 of a world using bit 2", 0x100000, 0, 2, true},
      {"carries exclusion bit 2 of a world using none", 0x200000, 0, 0, true},
  };
  World_K* world = LoadBoxes({{"B", 5, 0, 5, 1}});
  ASSERT_NE(world, nullptr);
  Node_K* box = NodeOf(world, "B");
  ASSERT_NE(box, nullptr);
  const uint32_t flags = box->GetFlag();
  for (const Case& c : cases) {
    box->DisableFlag(0xFFFFFFFFu);
    box->EnableFlag((flags | c.set) & ~c.clear);
    world->SetExclusionBit(c.exclusionBit);
    ColLineResult_K hit;
    EXPECT_EQ(world->GetCollisionLines(DownFrom(Vec3f(5, 0, 5)), hit, kBoxes, 0), c.hits) << c.what;
    EXPECT_EQ(hit.node, c.hits ? box : nullptr) << c.what;
    // The whole-world zone leaves no mark bit behind.
    EXPECT_EQ(box->GetFlag() & 6u, 0u) << c.what;
  }
}

TEST_F(WorldCollisionTest, ANodeOutOfTheTreeButListedInTheGridOutlivesAHandleCheck) {
  BoxSpec cut{"B", 5, 0, 5, 1};
  cut.inTree = false;
  World_K* world = LoadBoxes({{"A", -5, 0, -5, 1}, cut});
  ASSERT_NE(world, nullptr);
  const Node_KHdl hdl(scope->cm().GetObjectByName(Name_K("B"), Name_K("Node_K")));
  Node_K* box = hdl.GetPtr();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetParent(), nullptr);
  // Only the world is kept: what it does not hold goes.
  ObjectSystemScope::Roots().clear();
  ObjectSystemScope::Roots().push_back(world->GetHandle());
  // Drops what cannot be reached from the roots. B is in no tree, so its listing in the world's
  // grid is what must keep it alive; otherwise the grid would lead the query below to a node that
  // is gone.
  scope->cm().CheckHandles();
  ASSERT_EQ(hdl.GetPtr(), box);
  ColLineResult_K hit;
  EXPECT_TRUE(world->GetCollisionLines(DownFrom(Vec3f(5, 0, 5)), hit, kBoxes, 0));
  EXPECT_EQ(hit.node, box);
}

TEST_F(WorldCollisionTest, ANodeSwitchedOffAfterItsZoneWasFilledIsNotAsked) {
  World_K* world = LoadBoxes({{"B", 5, 0, 5, 1}});
  ASSERT_NE(world, nullptr);
  Node_K* box = NodeOf(world, "B");
  SeadZoneData_K entries[16];
  SeadZone_K zone(entries, 16, Node_K::NF_COLLIDABLE, 0);
  world->GetCollisionZone(zone, Vec2f(0, 0), Vec2f(10, 10), Node_K::NF_COLLIDABLE, 0);
  ASSERT_EQ(zone.GetCount(), 1);
  ColLineResult_K hit;
  EXPECT_TRUE(world->GetCollisionLines(zone, DownFrom(Vec3f(5, 0, 5)), hit, kBoxes, 0));
  // The node stays in the filled zone; the second query must look at its flags again rather than
  // rely on the choice made when the zone was filled.
  box->DisableFlag(Node_K::NF_COLLIDABLE);
  EXPECT_FALSE(world->GetCollisionLines(zone, DownFrom(Vec3f(5, 0, 5)), hit, kBoxes, 0));
}

TEST_F(WorldCollisionTest, AWholeWorldQueryBesideACallersZoneKeepsThatZonesMarks) {
  World_K* world = LoadBoxes({{"B", 5, 0, 5, 1}});
  ASSERT_NE(world, nullptr);
  Node_K* box = NodeOf(world, "B");
  SeadZoneData_K entries[16];
  SeadZone_K zone(entries, 16, Node_K::NF_COLLIDABLE, 0);
  // The whole-world query's zone takes mark 2, so a zone kept alive beside it
  // is given mark 4 by its caller.
  zone.SetSeadFlag(4);
  world->GetCollisionZone(zone, Vec2f(0, 0), Vec2f(10, 10), Node_K::NF_COLLIDABLE, 0);
  ASSERT_EQ(zone.GetCount(), 1);
  // 6 covers both mark bits, 2 and 4, so this shows the zone's own mark and that the other one is
  // clear. The query below marks the same node and may touch only its own bit.
  const uint32_t mark = box->GetFlag() & 6u;
  ASSERT_EQ(mark, 4u);
  ColLineResult_K hit;
  EXPECT_TRUE(world->GetCollisionLines(DownFrom(Vec3f(5, 0, 5)), hit, kBoxes, 0));
  EXPECT_EQ(hit.node, box);
  EXPECT_EQ(box->GetFlag() & 6u, mark);
}

TEST_F(WorldCollisionTest, TheFirstHitBitStopsAtTheFirstObjectThatHitsEvenWhenALaterOneIsNearer) {
  // "Low" is listed first; "High" sits above it, nearer to a downward ray.
  World_K* world = LoadBoxes({{"High", 5, 5, 5, 1}, {"Low", 5, 0, 5, 1}});
  ASSERT_NE(world, nullptr);
  Node_K* low = NodeOf(world, "Low");
  Node_K* high = NodeOf(world, "High");
  {
    // The block ends this zone before the whole-world queries below, whose own zone takes a mark
    // on the same nodes. It is here to prove the order: Low was given last, so it comes first.
    SeadZoneData_K entries[16];
    SeadZone_K zone(entries, 16, Node_K::NF_COLLIDABLE, 0);
    world->GetCollisionZone(zone, Vec2f(4, 4), Vec2f(6, 6), Node_K::NF_COLLIDABLE, 0);
    ASSERT_EQ(zone.GetCount(), 2);
    ASSERT_EQ(zone[0].node, low);
  }
  // From y = 10, High's top at 6 is 4 away and Low's top at 1 is 9 away. The full query takes the
  // nearest, the first-hit query the first listed, so the latter returns the farther box.
  const Segment_K ray(Vec3f(5, 10, 5), kDown, 30);
  ColLineResult_K all;
  ASSERT_TRUE(world->GetCollisionLines(ray, all, kBoxes, 0));
  EXPECT_EQ(all.node, high);
  EXPECT_NEAR(all.distance, 4, 1e-3f);
  ColLineResult_K first;
  ASSERT_TRUE(world->GetCollisionLines(ray, first, kBoxes | ColMask(COLHI_STOP_AT_FIRST, 0), 0));
  EXPECT_EQ(first.node, low);
  EXPECT_NEAR(first.distance, 9, 1e-3f);
}

// ------------------------------------------------------------ spheres

TEST_F(WorldCollisionTest, TheMergeBitMergesTheContactsOfTwoBoxesUnderASphere) {
  // Two boxes side by side with their tops at 1; a sphere of radius 1 sinks
  // 0.5 into both above the seam.
  World_K* world = LoadBoxes({{"A", 4, 0, 5, 1}, {"B", 6, 0, 5, 1}});
  ASSERT_NE(world, nullptr);
  const Sphere_K sphere(Vec3f(5, 1.5f, 5), 1);
  ColSphereResultArray_K raw;
  // Each box gives its own contact: the centre is at 1.5 and the tops at 1, so both lie 0.5 from
  // the centre and 0.5 deep in a sphere of radius 1.
  ASSERT_TRUE(world->GetCollisionSphere(sphere, raw, kBoxes, 0));
  ASSERT_EQ(raw.GetSize(), 2);
  ColSphereResultArray_K merged;
  ASSERT_TRUE(world->GetCollisionSphere(sphere, merged, kBoxes | ColMask(COLHI_MERGE_SPHERES, 0), 0));
  ASSERT_EQ(merged.GetSize(), 1);
  const ColSphereResult_K& m = merged[0];
  EXPECT_NEAR(m.normal.y, 1, 1e-4f);
  EXPECT_NEAR(m.point.y, 1, 1e-3f);
  EXPECT_NEAR(m.distance, 0.5f, 1e-3f);
  EXPECT_TRUE(ColMaskHigh(m.flags) & COLHI_MERGE_SPHERES);
  EXPECT_TRUE(m.node == NodeOf(world, "A") || m.node == NodeOf(world, "B"));
  EXPECT_EQ(m.object, nullptr);
  // With the first-hit bit only the first box listed answers.
  ColSphereResultArray_K first;
  ASSERT_TRUE(world->GetCollisionSphere(sphere, first, kBoxes | ColMask(COLHI_STOP_AT_FIRST, 0), 0));
  EXPECT_EQ(first.GetSize(), 1);
  EXPECT_EQ(first[0].node, NodeOf(world, "B"));
}

// The distance runs from the sphere's centre to the contact, so the depth is the radius less this
// value. 0x200 goes into the high half of the flags so that a test can see whether it survives
// merging.
ColSphereResult_K Contact(const Vec3f& point, float distance, const Vec3f& normal, uint32_t low = 1) {
  ColSphereResult_K c;
  c.point = point;
  c.distance = distance;
  c.normal = normal;
  c.flags = ColMask(0x200, low);
  return c;
}

TEST(WorldFilterSphereResult, TwoContactsAlongOneNormalMergeIntoTheirDepthWeightedAverage) {
  const Sphere_K s(Vec3f(0, 0, 0), 1);
  ColSphereResultArray_K raw, out;
  // Depths 0.3 and 0.1 are the weights: x = (0 * 0.3 + 1 * 0.1) / 0.4 = 0.25 and y = -(0.7 * 0.3 +
  // 0.9 * 0.1) / 0.4 = -0.75. The depth is averaged the same way, (0.09 + 0.01) / 0.4 = 0.25,
  // leaving a distance of 0.75.
  raw.Add(Contact(Vec3f(0, -0.7f, 0), 0.7f, Vec3f(0, 1, 0)));  // depth 0.3
  raw.Add(Contact(Vec3f(1, -0.9f, 0), 0.9f, Vec3f(0, 1, 0)));  // depth 0.1
  World_K::FilterSphereResult(s, raw, out);
  ASSERT_EQ(out.GetSize(), 1);
  EXPECT_NEAR(out[0].normal.y, 1, 1e-5f);
  EXPECT_NEAR(out[0].point.x, 0.25f, 1e-5f);
  EXPECT_NEAR(out[0].point.y, -0.75f, 1e-5f);
  EXPECT_NEAR(out[0].distance, 1 - 0.25f, 1e-5f);
  EXPECT_EQ(ColMaskHigh(out[0].flags), 0x200u | COLHI_MERGE_SPHERES);
}

TEST(WorldFilterSphereResult, OneSidedContactsFacingAwayFromTheCentreAddNothing) {
  const Sphere_K s(Vec3f(0, 0, 0), 1);
  // 0x400 and 0x800 each make a contact one-sided, and it is dropped when its normal points away
  // from the centre. With 0x1 the same contact counts from both sides and stays.
  struct Case {
    uint32_t low;
    long merged;
  } cases[] = {{0x1, 1}, {0x400, 0}, {0x800, 0}};
  for (const Case& c : cases) {
    ColSphereResultArray_K raw, out;
    // The normal points from the centre towards the contact: the sphere is behind the surface.
    raw.Add(Contact(Vec3f(0, -0.7f, 0), 0.7f, Vec3f(0, -1, 0), c.low));
    World_K::FilterSphereResult(s, raw, out);
    EXPECT_EQ(out.GetSize(), c.merged) << std::hex << c.low;
  }
}

TEST(WorldFilterSphereResult, ContactsAtRightAnglesStayApart) {
  const Sphere_K s(Vec3f(0, 0, 0), 1);
  ColSphereResultArray_K raw, out;
  raw.Add(Contact(Vec3f(0, -0.6f, 0), 0.6f, Vec3f(0, 1, 0)));
  raw.Add(Contact(Vec3f(-0.8f, 0, 0), 0.8f, Vec3f(1, 0, 0)));
  World_K::FilterSphereResult(s, raw, out);
  ASSERT_EQ(out.GetSize(), 2);
  EXPECT_NEAR(out[0].normal.y, 1, 1e-5f);
  EXPECT_NEAR(out[0].distance, 0.6f, 1e-5f);
  EXPECT_NEAR(out[1].normal.x, 1, 1e-5f);
  EXPECT_NEAR(out[1].distance, 0.8f, 1e-5f);
}

// ------------------------------------------------------------ moving and swept spheres

TEST_F(WorldCollisionTest, AMovingSphereDroppedOnABoxStopsOnItsTop) {
  World_K* world = LoadBoxes({{"B", 5, 0, 5, 1}});
  ASSERT_NE(world, nullptr);
  SeadZoneData_K entries[16];
  // The zone asks for collidable nodes that are not hidden and is handed over unfilled; it gets
  // its world set, as the query gathers the nodes along the sphere's path itself.
  SeadZone_K zone(entries, 16, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
  zone.SetWorld(world);
  ColLineResult_K hit;
  ASSERT_TRUE(world->GetCollisionMovingSphere(zone, Capsule_K(Vec3f(5, 10, 5), kDown, 20, 0.5f), hit, kBoxes, 0));
  EXPECT_EQ(hit.node, NodeOf(world, "B"));
  // The sphere touches when its centre is one radius above the top at 1, at y = 1.5, so it has
  // moved 8.5 from y = 10.
  EXPECT_NEAR(hit.distance, 10 - 1.5f, 1e-3f);
  ColLineResult_K miss;
  EXPECT_FALSE(world->GetCollisionMovingSphere(zone, Capsule_K(Vec3f(-5, 10, -5), kDown, 20, 0.5f), miss, kBoxes, 0));
}

TEST_F(WorldCollisionTest, ASweptSphereFillsAtMostMaxRecordsAndCountsEveryHitBelowIt) {
  World_K* world = LoadBoxes({{"B0", 5, 0, 5, 1},
                              {"B1", 5, 3, 5, 1},
                              {"B2", 5, 6, 5, 1},
                              {"B3", 5, 9, 5, 1},
                              {"B4", 5, 12, 5, 1},
                              {"B5", 5, 15, 5, 1}});
  ASSERT_NE(world, nullptr);
  const Sphere_K start(Vec3f(5, 30, 5), 0.5f);
  struct Case {
    long max, expected;
  } cases[] = {{4, 4}, {6, 6}, {10, 6}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    // One more than the largest room asked for, so that records[c.max] exists even for 10. The -7
    // put in each record is a distance no hit along the path can have.
    ColLineResult_K records[11];
    for (ColLineResult_K& r : records) r.distance = -7;
    EXPECT_EQ(world->GetCollisions(start, kDown, 40, records, c.max, kBoxes, 0), c.expected) << c.max;
    for (long i = 0; i < c.expected; ++i) EXPECT_NE(records[i].node, nullptr) << c.max << " record " << i;
    // Nothing is written past the room given.
    EXPECT_EQ(records[c.max].distance, -7) << c.max;
  }
}

// ------------------------------------------------------ lighting probes

// Each actor "A<i>" hangs its box 1 below its node, so that its own box lies
// under both of its probes; its ground "G<i>" has its top at 0 under it. The
// pairs stand apart on the ground plane.
class WorldLodProbeTest : public WorldCollisionTest {
 protected:
  void SetUp() override {
    WorldCollisionTest::SetUp();
    scope->cm().RegisterClass("LightData_K", "ObjectData_K", NewObjectOf<LightData_K>);
  }
  // Four pairs to a row, 10 apart in x, the rows 20 apart in z: pair 5 stands at (-5, 5). Eight
  // places fit in the 40 x 40 world; a ninth would land at z = 25, outside it.
  static Vec2f PlaceOf(std::size_t i) {
    return Vec2f(-15.0f + 10.0f * static_cast<float>(i % 4), -15.0f + 20.0f * static_cast<float>(i / 4));
  }
  World_K* LoadActors(const std::vector<uint32_t>& groundFlags) {
    // The names are all built before any pointer into them is taken. Adding to the vector later
    // could move its strings and leave the BoxSpec names pointing at freed text.
    names.clear();
    for (std::size_t i = 0; i < groundFlags.size(); ++i) {
      names.push_back("A" + std::to_string(i));
      names.push_back("G" + std::to_string(i));
    }
    std::vector<BoxSpec> boxes;
    for (std::size_t i = 0; i < groundFlags.size(); ++i) {
      const Vec2f at = PlaceOf(i);
      // The actor's node is at 3 and its box is centred at 2, so it spans 1.5 to 2.5; the ground's
      // box is centred at -1 with half 1, so its top is at 0.
      BoxSpec actor{names[2 * i].c_str(), at.x, 3, at.y, 0.5f};
      actor.flags = 0x2;
      actor.centreY = -1;
      actor.shadowTree = true;
      BoxSpec ground{names[2 * i + 1].c_str(), at.x, -1, at.y, 1};
      ground.flags = groundFlags[i];
      boxes.push_back(actor);
      boxes.push_back(ground);
    }
    return LoadBoxes(boxes);
  }
  template <class T>
  T* New(const char* cls, const std::string& name) {
    const BaseObject_KHdl h = scope->cm().NewObject(Name_K(cls), Name_K(name.c_str()));
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<T*>(scope->cm().GetPtr(h));
  }
  std::vector<std::string> names;
};

TEST_F(WorldLodProbeTest, TheGroundUnderAnActorLightsAndShadowsItAndItsOwnBoxIsLeftOut) {
  constexpr uint32_t kCaster = 0x8000000;
  // In the low halves, 0x2 is wanted and 0x8 left out. Ground 0x1 lacks the wanted bit; ground 0xA
  // is 0x2 with 0x8, so it is refused in spite of having it.
  const uint64_t wanted = ColMask(0x360, 0x2), excluded = ColMask(0x2, 0x8);
  struct Case {
    const char* what;
    uint32_t groundFlags;
    bool withRecord, collidable;
    bool lit, caster, reflect;
  } cases[] = {
      {"plain ground", 0x2, true, true, true, true, false},
      {"ground that takes no shadow", 0x202, true, true, true, false, false},
      {"reflecting ground", 0x42, true, true, true, true, true},
      {"ground the masks do not want", 0x1, true, true, false, false, false},
      {"ground the masks leave out", 0xA, true, true, false, false, false},
      {"an actor not collidable stays so", 0x2, true, false, true, true, false},
      {"data without a lighting record is not probed", 0x2, false, true, false, false, false},
  };
  std::vector<uint32_t> flags;
  for (const Case& c : cases) flags.push_back(c.groundFlags);
  World_K* world = LoadActors(flags);
  ASSERT_NE(world, nullptr);
  struct Prepared {
    Node_K *actor, *ground;
    LightData_K* lamp;
    LodData_K* data;
    uint32_t dataFlags;
  };
  std::vector<Prepared> prepared;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Node_K* actor = NodeOf(world, names[2 * i].c_str());
    Node_K* ground = NodeOf(world, names[2 * i + 1].c_str());
    ASSERT_NE(actor, nullptr) << c.what;
    ASSERT_NE(ground, nullptr) << c.what;
    // Before the probe the actor's own box is the first thing under it.
    const Vec2f at = PlaceOf(i);
    // From 3.5 the ray meets the actor's box at 2.5, ahead of the ground at 0. If the actor later
    // gets the ground's lamp, the probe must have left that box out.
    ColLineResult_K own;
    ASSERT_TRUE(world->GetCollisionLines(Segment_K(Vec3f(at.x, 3.5f, at.y), kDown, 10), own, wanted, excluded))
        << c.what;
    ASSERT_EQ(own.node, actor) << c.what;
    auto* lamp = New<LightData_K>("LightData_K", "LAMP" + std::to_string(i));
    // A lamp of its own for each ground shows which ground lit which actor. The actor's light and
    // caster flag are cleared, so whatever is found there afterwards was set by the probe.
    ground->SetLight(lamp);
    actor->SetLight(nullptr);
    if (!c.collidable) actor->DisableFlag(Node_K::NF_COLLIDABLE);
    actor->DisableFlag(kCaster);
    auto* data = New<LodData_K>("LodData_K", "DATA" + std::to_string(i));
    if (c.withRecord) data->SetActorData(new ActorData_K);
    actor->SetObjectDatas(ObjectDatas_KHdl(data->GetHandle()));
    prepared.push_back({actor, ground, lamp, data, data->GetFlags()});
  }

  world->UpdateLodData();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Prepared& p = prepared[i];
    EXPECT_EQ(p.actor->GetLight(), c.lit ? p.lamp : nullptr) << c.what;
    EXPECT_EQ((p.actor->GetFlag() & kCaster) != 0, c.caster) << c.what;
    EXPECT_EQ(p.data->GetFlags(), p.dataFlags | (c.reflect ? 0x20u : 0u)) << c.what;
    // The probe must give back the collidable flag as it found it, set or clear; an actor left
    // without it would drop out of later queries.
    EXPECT_EQ((p.actor->GetFlag() & Node_K::NF_COLLIDABLE) != 0, c.collidable) << c.what;
    EXPECT_EQ(p.actor->GetFlag() & 0x8000u, 0u) << c.what;
    if (c.lit && c.groundFlags != 0x202) {
      // The shadow lies on the ground's top, with the ground as its receiver.
      ActorData_K* rec = p.data->GetActorData();
      EXPECT_NEAR(rec->worldPoint.y, 0.0f, 1e-3f) << c.what;
      ASSERT_EQ(rec->receivers.GetSize(), 1) << c.what;
      EXPECT_EQ(rec->receivers[0].hdl[0], p.ground->GetHandle()) << c.what;
    }
  }
}

}  // namespace

}  // namespace worldcollision_ktest
