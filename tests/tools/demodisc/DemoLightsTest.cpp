// The lights of the demo level, loaded from the level's big file as the disc
// holds it: the sun lights the boxes, the fog thickens with height, the lamp
// lights the box under it and the graph gives routes.
#include "tools/demodisc/DemoLights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/DrawInfo_K.h"
#include "engine/scene/AStar_K.h"
#include "engine/scene/Graph_K.h"
#include "engine/scene/HFog_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Light_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Omni_K.h"
#include "tests/support/GraphFixture.h"
#include "tests/support/WorldLoading.h"
#include "tools/demodisc/DemoLevel.h"

namespace demolightstest {

namespace {

// Gives each test a freshly loaded demo level. The file is built in memory, written to the test
// disc and read back by the engine's reader, so the tests see the state the load itself leaves
// behind.
class DemoLightsTest : public WorldLoadingFixture {
 protected:
  void SetUp() override {
    // Must come first, since the class manager used below is reached through the scope the base
    // fixture provides.
    WorldLoadingFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    // The classes have to be registered before LoadFile, because the reader creates the level's
    // objects through the class manager. Each entry names a class, its parent and the function
    // that makes an object of it.
    cm.RegisterClass("Lod_K", "Object_K", Lod_K::NewObject);
    cm.RegisterClass("LodData_K", "ObjectData_K", LodData_K::NewObject);
    cm.RegisterClass("Light_K", "Object_K", Light_K::NewObject);
    cm.RegisterClass("LightData_K", "ObjectData_K", NewObjectOf<LightData_K>);
    cm.RegisterClass("HFog_K", "Object_K", HFog_K::NewObject);
    cm.RegisterClass("HFogData_K", "ObjectData_K", NewObjectOf<HFogData_K>);
    cm.RegisterClass("Omni_K", "Object_K", Omni_K::NewObject);
    cm.RegisterClass("Graph_K", "ResourceObject_K", Graph_K::NewObject);
    LoadFile(DemoLevel::kBigFile, DemoLevel::BuildBigFile());
    world = WorldNamed(DemoLevel::kWorld);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the world
    // without checking it again.
    ASSERT_NE(world, nullptr);
  }
  // The result can be null for a name the world does not hold, so tests check it where a missing
  // node is part of what they ask.
  Node_K* NodeOf(const char* name) const { return world->GetNodeByName(Name_K(name)).GetPtr(); }
  // Borrowed from the loaded world; the fixture does not delete it.
  World_K* world = nullptr;
};

TEST_F(DemoLightsTest, StraightAfterTheLoadTheSunLightsTheGroundMeshesAndBoxes) {
  Node_K* sun = NodeOf(DemoLights::kSun);
  Node_K* mist = NodeOf(DemoLights::kMist);
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(mist, nullptr);
  ASSERT_NE(dynamic_cast<Light_K*>(sun->GetObject()), nullptr);
  auto* sunData = dynamic_cast<LightData_K*>(sun->GetObjectDatas());
  auto* mistData = dynamic_cast<HFogData_K*>(mist->GetObjectDatas());
  ASSERT_NE(sunData, nullptr);
  ASSERT_NE(mistData, nullptr);
  // The sun points toward itself, up in the south-west, with its colour
  // times its intensity.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((&sunData->values.direction.x)[i], DemoLights::kSunDir[i], 1e-4f) << i;
  EXPECT_NEAR(sunData->values.color.g, 0.72f, 1e-4f);
  EXPECT_TRUE(sunData->lightFlags & LightData_K::LF_DIRECTIONAL);
  // The load's own pass, with no relight: what hangs below the sun takes it,
  // and the graph's node the fog.
  for (const char* name : {"Box1", "Box2", "Box3", "Ground1", "Ground4", "Wall1", "SUB_ROOT", DemoLights::kLamp}) {
    Node_K* node = NodeOf(name);
    ASSERT_NE(node, nullptr) << name;
    // Compares pointers: the node must refer to the sun's own data object, not to one with equal
    // values.
    EXPECT_EQ(node->GetLight(), sunData) << name;
  }
  EXPECT_EQ(NodeOf(DemoLights::kPaths)->GetHFog(), mistData);
}

TEST_F(DemoLightsTest, TheFogThickensFromItsBaseOverItsDepth) {
  auto* data = dynamic_cast<HFogData_K*>(NodeOf(DemoLights::kMist)->GetObjectDatas());
  ASSERT_NE(data, nullptr);
  DrawInfo_K info;  // a view at the world's origin, unturned
  // The result works as a plane: its dot product with a point, plus w, is the fog amount. Here
  // that amount is 0 at the base, 128 at half the depth and 256 at the full depth, with x and z
  // making no difference.
  const Vec4f v = HFog_K::GetFogVec(info, data);
  struct Case {
    float height, fog;
  } cases[] = {{DemoLights::kFogBase, 0},
               {DemoLights::kFogBase + DemoLights::kFogDepth / 2, 128},
               {DemoLights::kFogBase + DemoLights::kFogDepth, 256}};
  for (const Case& c : cases) {
    // Anywhere on the ground plane at that height.
    for (const Vec3f& p : {Vec3f(0, c.height, 0), Vec3f(-30, c.height, 30)})
      EXPECT_NEAR(p.x * v.x + p.y * v.y + p.z * v.z + v.w, c.fog, 1e-2f) << c.height;
  }
  EXPECT_NEAR(info.fogColor.r, 0.7f, 1e-5f);
}

TEST_F(DemoLightsTest, TheLampLightsTheBoxUnderItOnly) {
  Node_K* lampNode = NodeOf(DemoLights::kLamp);
  auto* lamp = dynamic_cast<Omni_K*>(lampNode->GetObject());
  ASSERT_NE(lamp, nullptr);
  DrawInfo_K info;
  // No draw pass runs here, so the lamp is entered in the draw info by hand. The increment takes
  // slot 0 and leaves the count at 1, and the fields below must all be filled before SubOmnis
  // looks at them.
  DrawOmni_K& o = info.omnis[info.nbOmnis++];
  o.omni = lamp;
  o.node = lampNode;
  o.center = lampNode->GetWorldTranslation();
  // The reach comes from the bounding sphere of the lamp, which is why it is compared with
  // kLampReach below.
  o.radius = lamp->GetBSphere().radius;
  o.flags = lamp->GetFlags();
  EXPECT_NEAR(o.center.z, DemoLights::kLampAt[2], 1e-5f);
  EXPECT_FLOAT_EQ(o.radius, DemoLights::kLampReach);
  struct Case {
    const char* box;
    long lit;
  } cases[] = {{"Box3", 1}, {"Box1", 0}, {"Box2", 0}};
  for (const Case& c : cases) {
    Node_K* box = NodeOf(c.box);
    // The same 3.5 radius is used for each box, so only the distance to the lamp decides between
    // one light and none.
    const Sphere_K sphere(box->GetWorldTranslation(), 3.5f);
    long out[Omni_K::kMaxPerObject];
    // Only the returned count is checked; the array is there to receive the chosen lights.
    EXPECT_EQ(Omni_K::SubOmnis(sphere, info, lamp->GetFlags(), 0, out), c.lit) << c.box;
  }
  OmniFrust_K f;
  Omni_K::InFrustrum(info, Sphere_K(NodeOf("Box3")->GetWorldTranslation(), 3.5f), lampNode, lamp, f, 0);
  // The range is held squared, so a distance can be compared with it without taking a root.
  EXPECT_NEAR(f.range2, DemoLights::kLampReach * DemoLights::kLampReach, 1e-3f);
  // The view sits unturned at the origin, so the lamp's height is the same in it as in the world.
  EXPECT_NEAR(f.position.y, DemoLights::kLampAt[1], 1e-5f);
}

TEST_F(DemoLightsTest, TheGraphRoutesAlongTheRowOrRoundTheDetourWhenTheRowIsBlocked) {
  // Stops the test before the first graph is taken from an empty list.
  ASSERT_EQ(world->GetGraphs().GetSize(), 1);
  Graph_K* graph = world->GetGraphs()[0].GetPtr();
  ASSERT_NE(graph, nullptr);
  GraphLevel_K& level = *graph->GetIndLevel(0);
  // Plain straight-line distance serves as both functions given to SetWeights, and the third
  // argument goes unused.
  const auto dist = [](const GraphVertex_K& a, const GraphVertex_K& b, uint8_t) { return Euclid(a, b); };
  SetWeights(level, dist, dist);
  // The two positions lie near the ends of the row, not necessarily on a vertex; the checks below
  // pin them to vertices 0 and 2.
  GraphVertex_K* from = level.GetNearestNode(Vec3f(-28, 0, 18));
  GraphVertex_K* to = level.GetNearestNode(Vec3f(33, 0, 22));
  ASSERT_EQ(level.IndexOf(from), 0);
  ASSERT_EQ(level.IndexOf(to), 2);
  // Captures by reference, so the second call searches the same level with the changed flag. Each
  // call makes a new search, and a search without a path returns an empty list, which fails the
  // comparison.
  const auto route = [&]() {
    AStar_K search(16);
    std::vector<long> out;
    if (!search.GetPathFromNode(&level, from, to, 0.0f, false)) return out;
    // The result is the goal's node and the parents lead back toward the start, so each index is
    // inserted at the front. The root itself is left out; the expected lists still begin with
    // vertex 0, so the start has a node below the root.
    for (SearchNode_K* n = search.GetResult(); n && n != search.GetRoot(); n = n->GetParent())
      out.insert(out.begin(), level.IndexOf(static_cast<AStar_K::NODE*>(n)->vertex));
    return out;
  };
  EXPECT_EQ(route(), (std::vector<long>{0, 1, 2}));
  graph->Reset();                   // forgets the last pass
  level.GetIndNode(1)->flags |= 1;  // blocked
  // With vertex 1 blocked, the path leaves the row at 0 and comes back to the goal by way of 3 and
  // 4.
  EXPECT_EQ(route(), (std::vector<long>{0, 3, 4, 2}));
}

}  // namespace

}  // namespace demolightstest
