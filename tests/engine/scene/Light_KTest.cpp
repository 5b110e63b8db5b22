/*
 * Checks lights, omnis and height fogs along with the data objects that nodes carry for them.
 * UpdateObject combines an object's own settings with a node's placement and writes the outcome
 * into that node's data, which is what the tests then read. Records are built by LightRecordWriter
 * and loaded through LightScene, which also holds the class registrations and keeps created
 * objects alive. The draw side is covered by GetFogVec and SubOmnis, which read a DrawInfo_K
 * filled in by hand.
 */
#include "engine/scene/Light_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/HFog_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Omni_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/LightRecordWriter.h"

namespace light_ktest {

namespace {

void ExpectNear(const Vec3f& a, const Vec3f& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The shared scene for these tests. Classes are registered by name, since NewObject looks them up
// that way, and the scene must outlive every pointer handed out by New and NodeWith.
struct LightScene {
  LightScene() {
    scene.cm().RegisterClass("Light_K", "Object_K", Light_K::NewObject);
    scene.cm().RegisterClass("LightData_K", "ObjectData_K", NewObjectOf<LightData_K>);
    scene.cm().RegisterClass("HFog_K", "Object_K", HFog_K::NewObject);
    scene.cm().RegisterClass("HFogData_K", "ObjectData_K", NewObjectOf<HFogData_K>);
    scene.cm().RegisterClass("Omni_K", "Object_K", Omni_K::NewObject);
  }
  template <class T>
  T* New(const char* cls, const char* name) {
    const BaseObject_KHdl h = scene.cm().NewObject(Name_K(cls), Name_K(name));
    // The handle is kept among the roots so that the object stays referenced after this method
    // returns a plain pointer.
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<T*>(scene.cm().GetPtr(h));
  }
  // A node at the given place carrying a fresh data object of the class.
  Node_K* NodeWith(const char* name, const char* dataClass, const Vec3f& at) {
    Node_K* n = scene.NewNode(name);
    const BaseObject_KHdl h = scene.cm().NewObject(Name_K(dataClass), Name_K((std::string(name) + "Data").c_str()));
    ObjectSystemScope::Roots().push_back(h);
    // The data is attached and the translation set before InitNode runs, so the node starts out
    // with its final place and its data.
    n->SetObjectDatas(ObjectDatas_KHdl(h));
    n->SetTranslation(at);
    n->Changed();
    n->InitNode(false);
    return n;
  }
  // Loads the record into the object within its own bytes; true when the
  // cursor ended at the record's end.
  bool Load(BaseObject_K& object, std::vector<uint8_t> data) {
    const std::size_t size = data.size();
    data.resize(size + 16, 0xEE);  // what follows in the block is not the object's
    // The cursor is taken after the resize, because growing the vector may move its bytes.
    void* cursor = data.data();
    // The limit is the end of the record, not of the padded buffer, so a load that reads too far
    // meets the limit while still inside allocated memory.
    scene.cm().SetLoadLimit(data.data() + size);
    object.Load(&cursor);
    // The limit points into a buffer that dies with this call, so it is removed before returning.
    scene.cm().SetLoadLimit(nullptr);
    return static_cast<uint8_t*>(cursor) == data.data() + size;
  }
  SceneScope scene;
};

}  // namespace

TEST(Light_KTest, EffectiveColourIsColourTimesIntensityLimitedToOne) {
  struct Case {
    Vec3f color;
    float intensity;
    Vec3f expected;
  } cases[] = {
      {{2, 0.5f, 1}, 0.8f, {1, 0.4f, 0.8f}},
      {{0.5f, 0.5f, 0.5f}, 4.0f, {1, 1, 1}},
      {{1, 1, 1}, 0.0f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    LightScene s;
    auto* light = s.New<Light_K>("Light_K", "light");
    Node_K* node = s.NodeWith("lit", "LightData_K", {0, 0, 0});
    light->color = c.color;
    light->intensity = c.intensity;
    light->UpdateObject(node, node->GetObjectDatas());
    auto* data = dynamic_cast<LightData_K*>(node->GetObjectDatas());
    ASSERT_NE(data, nullptr);
    ExpectNear({data->values.color.r, data->values.color.g, data->values.color.b}, c.expected);
  }
}

TEST(Light_KTest, UpdateWritesWorldValuesToTheNodeAndToEveryNodeUpdatedBefore) {
  LightScene s;
  auto* light = s.New<Light_K>("Light_K", "light");
  light->position = {1, 2, 3};
  // The turned light must point along +x, which is checked both on the light and in the data of
  // node a.
  light->rotation = Quat(0, std::sin(0.5f * 1.5707964f), 0, std::cos(0.5f * 1.5707964f));  // a quarter turn about y
  light->SetAmbiant(Color{2, 0.5f, 0.25f, 1});
  Node_K* a = s.NodeWith("a", "LightData_K", {10, 0, 0});
  Node_K* b = s.NodeWith("b", "LightData_K", {0, 20, 0});
  light->UpdateObject(a, a->GetObjectDatas());
  light->UpdateObject(b, b->GetObjectDatas());
  // Updating the same node twice must not list it twice, so the list still holds two nodes.
  light->UpdateObject(b, b->GetObjectDatas());
  EXPECT_EQ(light->GetNodes().GetSize(), 2);
  ExpectNear(light->direction, {1, 0, 0});
  auto* da = dynamic_cast<LightData_K*>(a->GetObjectDatas());
  auto* db = dynamic_cast<LightData_K*>(b->GetObjectDatas());
  // The world position is the node's translation plus the light's own offset: (10, 0, 0) + (1, 2,
  // 3) = (11, 2, 3).
  ExpectNear(da->position, {11, 2, 3});
  ExpectNear(db->position, {1, 22, 3});
  ExpectNear(da->values.direction, {1, 0, 0});
  // The ambient red of 2 is limited to 1, while the green of 0.5 passes unchanged.
  EXPECT_FLOAT_EQ(db->values.ambient.r, 1.0f);
  EXPECT_FLOAT_EQ(db->values.ambient.g, 0.5f);
  EXPECT_EQ(da->lightFlags, light->GetFlags());
  EXPECT_TRUE(da->lightFlags & LightData_K::LF_DIRECTIONAL);
  EXPECT_FLOAT_EQ(light->GetBSphere().radius, 1.0f);
  light->Clean();
  EXPECT_EQ(light->GetNodes().GetSize(), 0);
}

TEST(Light_KTest, LoadsItsRecordAndConstructionGivesTheLightFlags) {
  LightScene s;
  auto* light = s.New<Light_K>("Light_K", "light");
  EXPECT_EQ(light->GetType(), OBJ_TYPE_LIGHT);
  // Masking first means that further flags may be set, but all bits of the mask must be there.
  EXPECT_EQ(light->GetFlags() & 0x10005Cu, 0x10005Cu);
  LightRecord r;
  r.color[0] = 0.25f;
  r.intensity = 3;
  r.ambient[2] = 0.5f;
  r.position[1] = 7;
  ASSERT_TRUE(s.Load(*light, LightRecordWriter::Light(r)));
  EXPECT_FLOAT_EQ(light->color.x, 0.25f);
  EXPECT_FLOAT_EQ(light->intensity, 3.0f);
  EXPECT_FLOAT_EQ(light->ambient.z, 0.5f);
  // The sphere's centre follows the loaded position, so loading must refresh the bounds as well as
  // the fields.
  ExpectNear(light->GetBSphere().center, {0, 7, 0});
}

TEST(LightData_KTest, LoadsItsRecordAndCloneCopiesIt) {
  LightScene s;
  auto* data = s.New<LightData_K>("LightData_K", "data");
  LightDataRecord r;
  r.direction[0] = 1;
  r.direction[2] = 0;
  r.color[1] = 0.5f;
  r.position[2] = 9;
  r.flags = 0x2100000;
  r.ambient[0] = 0.125f;
  ASSERT_TRUE(s.Load(*data, LightRecordWriter::LightData(r)));
  ExpectNear(data->values.direction, {1, 0, 0});
  EXPECT_FLOAT_EQ(data->values.color.g, 0.5f);
  ExpectNear(data->position, {0, 0, 9});
  EXPECT_EQ(data->lightFlags, 0x2100000u);
  EXPECT_FLOAT_EQ(data->values.ambient.r, 0.125f);
  ObjectDatas_KHdl copy;
  data->Clone(copy, Object_KHdl());
  ObjectSystemScope::Roots().push_back(copy);
  auto* c = dynamic_cast<LightData_K*>(copy.GetPtr());
  ASSERT_NE(c, nullptr);
  // The clone has to be a separate object that holds the same values, not a second handle to the
  // original.
  EXPECT_NE(c, data);
  EXPECT_EQ(c->lightFlags, 0x2100000u);
  ExpectNear(c->position, {0, 0, 9});
  EXPECT_FLOAT_EQ(c->values.ambient.r, 0.125f);
}

TEST(HFog_KTest, AnInactiveOrMissingFogGivesTheNullVectorAndLeavesTheColour) {
  DrawInfo_K info;
  info.fogColor = Color{0.1f, 0.2f, 0.3f, 1};
  HFogData_K off;
  off.active = 0;
  off.color = {1, 0, 0};
  // A missing data object and an inactive one must give the same answer: x, y and z of zero with w
  // at 255. The inactive one is red, so a colour copied by mistake would show in fogColor.
  for (const HFogData_K* data : {static_cast<const HFogData_K*>(nullptr), static_cast<const HFogData_K*>(&off)}) {
    const Vec4f v = HFog_K::GetFogVec(info, data);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 255.0f);
    EXPECT_FLOAT_EQ(info.fogColor.r, 0.1f);
  }
}

// A fog whose plane axis is turned to point up and stretched twice: the
// fog vector's plane follows the node's height, the fog's own offset and the
// camera's height.
TEST(HFog_KTest, TheFogPlaneFollowsTheHeight) {
  struct Case {
    float nodeY, fogY, cameraY;
  } cases[] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 5, 4}, {-3, 0, 2}};
  for (const Case& c : cases) {
    LightScene s;
    auto* fog = s.New<HFog_K>("HFog_K", "fog");
    EXPECT_EQ(fog->GetType(), OBJ_TYPE_HFOG);
    // These are the sine of -45 degrees and the cosine of 45, the two halves of a quarter turn
    // about x that carries +z to +y.
    const float h = std::sin(-0.25f * 3.14159265f), w = std::cos(0.25f * 3.14159265f);
    fog->rotation = Quat(h, 0, 0, w);  // turns the z axis up
    fog->scale = {1, 1, 2};
    fog->translation = {0, c.fogY, 0};
    fog->color = {0.25f, 0.5f, 0.75f};
    fog->active = true;
    Node_K* node = s.NodeWith("fogged", "HFogData_K", {3, c.nodeY, 0});
    fog->UpdateObject(node, node->GetObjectDatas());
    auto* data = dynamic_cast<HFogData_K*>(node->GetObjectDatas());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->active, 1);
    DrawInfo_K info;
    info.viewMatrix.SetIdentity();
    // A view matrix moves the world against the camera, so a camera at height 4 appears as a
    // translation of -4.
    info.viewMatrix.m[3][1] = -c.cameraY;
    const Vec4f v = HFog_K::GetFogVec(info, data);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.y, 128.0f, 1e-3f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
    // With node 10, fog 5 and camera 4 the plane lies 11 above the camera, so w is -11 * 128 =
    // -1408. The vector is then zero at exactly that height: 128 * 11 - 1408 = 0.
    EXPECT_NEAR(v.w, -(c.nodeY + c.fogY - c.cameraY) * 128.0f, 1e-2f) << c.nodeY << " " << c.fogY << " " << c.cameraY;
    // Apart from returning the vector, GetFogVec writes the fog's colour into the draw info.
    EXPECT_FLOAT_EQ(info.fogColor.g, 0.5f);
  }
}

TEST(HFog_KTest, UpdateRefreshesEveryNodeOfItsListAndFogRecordsLoad) {
  LightScene s;
  auto* fog = s.New<HFog_K>("HFog_K", "fog");
  HFogRecord r;
  r.color[0] = 0.5f;
  r.translation[1] = 2;
  r.active = 1;
  ASSERT_TRUE(s.Load(*fog, LightRecordWriter::HFog(r)));
  EXPECT_TRUE(fog->active);
  Node_K* a = s.NodeWith("a", "HFogData_K", {0, 1, 0});
  Node_K* b = s.NodeWith("b", "HFogData_K", {0, 4, 0});
  fog->UpdateObject(a, a->GetObjectDatas());
  fog->UpdateObject(b, b->GetObjectDatas());
  fog->active = false;
  // Only b is passed in, yet a must turn inactive too: one update rewrites the data of every node
  // the fog has met.
  fog->UpdateObject(b, b->GetObjectDatas());
  auto* da = dynamic_cast<HFogData_K*>(a->GetObjectDatas());
  auto* db = dynamic_cast<HFogData_K*>(b->GetObjectDatas());
  EXPECT_EQ(da->active, 0);
  EXPECT_EQ(db->active, 0);
  // The height in the matrix is the node's plus the fog's loaded offset: 1 + 2 = 3 here and 4 + 2
  // = 6 for b.
  EXPECT_FLOAT_EQ(da->fogMatrix.m[3][1], 3.0f);
  EXPECT_FLOAT_EQ(db->fogMatrix.m[3][1], 6.0f);
  EXPECT_FLOAT_EQ(da->color.x, 0.5f);

  auto* data = s.New<HFogData_K>("HFogData_K", "data");
  HFogDataRecord dr;
  // The record stores the matrix as a flat array with four values to a row, so element 13 is row
  // 3, column 1, the height read back below.
  dr.fogMatrix[13] = 8;
  dr.color[2] = 0.25f;
  dr.active = 1;
  ASSERT_TRUE(s.Load(*data, LightRecordWriter::HFogData(dr)));
  ObjectDatas_KHdl copy;
  data->Clone(copy, Object_KHdl());
  ObjectSystemScope::Roots().push_back(copy);
  auto* c = dynamic_cast<HFogData_K*>(copy.GetPtr());
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->fogMatrix.m[3][1], 8.0f);
  EXPECT_FLOAT_EQ(c->color.z, 0.25f);
  EXPECT_EQ(c->active, 1);
}

TEST(Omni_KTest, ChangedLimitsEachComponentBeforeTheIntensityAndEndSetsTheReach) {
  Omni_K omni;
  EXPECT_EQ(omni.GetType(), OBJ_TYPE_OMNI);
  omni.color = {3, 1, 0};
  omni.intensity = 2;
  // The effective colour is worked out here. Each component is limited to 1 first, so (3, 1, 0)
  // becomes (1, 1, 0), and the intensity of 2 then raises it to (2, 2, 0), which may exceed 1.
  omni.Changed();
  ExpectNear(omni.effective, {2, 2, 0});
  omni.SetEnd(12.5f);
  EXPECT_FLOAT_EQ(omni.end, 12.5f);
  EXPECT_FLOAT_EQ(omni.GetBSphere().radius, 12.5f);
}

TEST(Omni_KTest, LoadsItsRecordAndTheMaterialAnimationLink) {
  LightScene s;
  auto* omni = s.New<Omni_K>("Omni_K", "omni");
  OmniRecord r;
  r.color[0] = 4;
  r.intensity = 0.5f;
  r.angle = 0.75f;
  r.end = 30;
  r.materialAnim = 0x1234;
  ASSERT_TRUE(s.Load(*omni, LightRecordWriter::Omni(r)));
  EXPECT_FLOAT_EQ(omni->angle, 0.75f);
  EXPECT_FLOAT_EQ(omni->end, 30.0f);
  EXPECT_FLOAT_EQ(omni->GetBSphere().radius, 30.0f);
  // Loading computes the effective colour too: 4 is limited to 1 and then halved. Without the
  // limit it would be 2.
  EXPECT_FLOAT_EQ(omni->effective.x, 0.5f);
  EXPECT_EQ(omni->materialAnimLink, 0x1234u);
}

// The draw's omni list is a row of spheres along x, all of reach 1; the
// object is a sphere at the origin.
TEST(Omni_KTest, AnObjectIsLitByAtMostThreeAndTheFlaggedOnesComeFirst) {
  struct OmniSpec {
    float x;
    uint32_t flags;
  };
  constexpr uint32_t kOn = 0x1;
  struct Case {
    const char* what;
    std::vector<OmniSpec> omnis;
    float objectRadius;
    uint32_t include, exclude;
    // The expected values are indexes into the draw's list, in the order SubOmnis returns them.
    std::vector<long> expected;
  } cases[] = {
      {"five touching, one of the first kind",
       {{0, kOn}, {0.5f, kOn}, {1, kOn}, {1.5f, kOn | Omni_K::OMNI_FIRST}, {0.2f, kOn}},
       1.0f, kOn, 0, {3, 0, 1}},
      {"first kind, then second, then the rest",
       {{0, kOn}, {0.1f, kOn | Omni_K::OMNI_SECOND}, {0.2f, kOn}, {0.3f, kOn | Omni_K::OMNI_FIRST}},
       1.0f, kOn, 0, {3, 1, 0}},
      {"three or fewer keep their order", {{0, kOn}, {0.5f, kOn | Omni_K::OMNI_FIRST}}, 1.0f, kOn, 0, {0, 1}},
      {"out of reach is left out", {{0, kOn}, {2.0f, kOn}, {5, kOn}}, 1.0f, kOn, 0, {0}},
      {"the masks choose", {{0, kOn}, {0, 0x2}, {0, kOn | 0x4}, {0, kOn}}, 1.0f, kOn, 0x4, {0, 3}},
      {"a larger object reaches further", {{0, kOn}, {2.5f, kOn}, {5, kOn}}, 2.0f, kOn, 0, {0, 1}},
  };
  // In the first row omni 3 leads because of its flag, and 0 and 1 follow in list order; omni 4 is
  // dropped although it is nearer than 1, so distance does not rank them. With three or fewer no
  // reordering happens. Touching exactly is not enough: at x = 2 the radii 1 + 1 just meet and the
  // omni is left out, while an object of radius 2 reaches one at 2.5.
  for (const Case& c : cases) {
    DrawInfo_K info;
    for (const OmniSpec& o : c.omnis) {
      DrawOmni_K& d = info.omnis[info.nbOmnis++];
      d.center = {o.x, 0, 0};
      d.radius = 1.0f;
      d.flags = o.flags;
    }
    long out[Omni_K::kMaxPerObject] = {-1, -1, -1};
    const long n = Omni_K::SubOmnis(Sphere_K({0, 0, 0}, c.objectRadius), info, c.include, c.exclude, out);
    // Building the vector from the first n entries checks the count and the order together.
    EXPECT_EQ(std::vector<long>(out, out + n), c.expected) << c.what;
  }
}

// Records shorter than their class's fixed size are reported with the
// resource's name and leave the object as it was.
TEST(LightRecordsTest, ShortRecordsAreReportedAndDropped) {
  // Each row sets a field to a value that differs from the one a new object holds, such as an
  // intensity of 5 against 1, so a record applied despite being short would show in the untouched
  // check.
  struct Case {
    const char* cls;
    std::function<std::vector<uint8_t>()> bytes;
    std::function<bool(BaseObject_K&)> untouched;
  } cases[] = {
      {"Light_K",
       [] {
         LightRecord r;
         r.intensity = 5;
         r.truncate = 60;
         return LightRecordWriter::Light(r);
       },
       [](BaseObject_K& o) { return dynamic_cast<Light_K&>(o).intensity == 1.0f; }},
      {"LightData_K",
       [] {
         LightDataRecord r;
         r.flags = 0x7;
         r.truncate = 20 + 51;
         return LightRecordWriter::LightData(r);
       },
       [](BaseObject_K& o) { return dynamic_cast<LightData_K&>(o).lightFlags == LightData_K::LF_DIRECTIONAL; }},
      {"Omni_K",
       [] {
         OmniRecord r;
         r.end = 9;
         r.truncate = 118;
         return LightRecordWriter::Omni(r);
       },
       [](BaseObject_K& o) { return dynamic_cast<Omni_K&>(o).end == 1.0f; }},
      {"HFog_K",
       [] {
         HFogRecord r;
         r.active = 1;
         r.truncate = 116;
         return LightRecordWriter::HFog(r);
       },
       [](BaseObject_K& o) { return !dynamic_cast<HFog_K&>(o).active; }},
      {"HFogData_K",
       [] {
         HFogDataRecord r;
         r.active = 1;
         r.truncate = 20 + 76;
         return LightRecordWriter::HFogData(r);
       },
       [](BaseObject_K& o) { return dynamic_cast<HFogData_K&>(o).active == 0; }},
  };
  for (const Case& c : cases) {
    LightScene s;
    auto* object = s.New<BaseObject_K>(c.cls, "DB:>LEVEL>BROKEN");
    ASSERT_NE(object, nullptr) << c.cls;
    // The result of Load is ignored, since only the object's state and the console report matter
    // for a dropped record.
    s.Load(*object, c.bytes());
    EXPECT_TRUE(c.untouched(*object)) << c.cls;
    EXPECT_TRUE(s.scene.ConsoleSaid(c.cls)) << c.cls;
  }
}

}  // namespace light_ktest
