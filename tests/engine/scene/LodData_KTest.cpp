/*
 * Checks LodData_K, the data that goes with a Lod_K on a node: its shadow and lighting record, its
 * cloning, its colours and its loading from bytes. Each test builds a LodScope, most place a lod
 * with its data on a node, and an ActorData_K is attached where shadow or light state is wanted.
 * Light starts on a node, passes through SetLightingData into that record, and Draw then settles
 * which light the DrawInfo_K carries. The loading tests write a record to bytes and read it back
 * under a load limit, which lets them check both exact length and refused input.
 */
#include "engine/scene/LodData_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/program/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/DrawInfo_K.h"
#include "tests/support/LodScope.h"
#include "tools/bigfile/LodRecordWriter.h"

namespace loddata_ktest {

namespace {

// The grey level goes to all three channels, so a test can follow a colour blend by reading one of
// them. The new handle is put in the scope's root list before the pointer is taken from it.
LightData_K* NewLight(LodScope& scene, const char* name, const Vec3f& dir, float grey) {
  scene.cm().RegisterClass("LightData_K", "ObjectData_K", [] { return NewObjectOf<LightData_K>(); });
  const BaseObject_KHdl h = scene.cm().NewObject(Name_K("LightData_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  auto* l = dynamic_cast<LightData_K*>(scene.cm().GetPtr(h));
  l->values.direction = dir;
  l->values.color = Color{grey, grey, grey, 1};
  return l;
}

// True when Load stopped exactly at the end of the bytes, so reading too little fails as well as
// reading too much. The limit is cleared afterwards because it points into the caller's vector.
bool LoadData(LodScope& scene, LodData_K& d, const std::vector<uint8_t>& bytes) {
  void* cursor = const_cast<uint8_t*>(bytes.data());
  scene.cm().SetLoadLimit(bytes.data() + bytes.size());
  d.Load(&cursor);
  scene.cm().SetLoadLimit(nullptr);
  return static_cast<uint8_t*>(cursor) == bytes.data() + bytes.size();
}

}  // namespace

TEST(LodData_KTest, ShadowShrinksWithHeightOverTheGround) {
  LodScope scene;
  LodOnNode p = scene.Place("caster", Vec3f(0, 0, 0));
  Node_K* ground = scene.NewNode("ground");
  p.datas->SetActorData(new ActorData_K);
  struct Row {
    float height, radius;
  };
  // The expected radius is 1 - 0.2 x height, held between 0.5 and 1, times the scale. Height 1
  // gives 0.8, height 10 would give -1 and is held at 0.5, and a caster 3 below the ground stays
  // at 1.
  for (Row r : {Row{2.5f, 0.5f}, Row{1.0f, 0.8f}, Row{0.0f, 1.0f}, Row{-3.0f, 1.0f}, Row{10.0f, 0.5f}}) {
    ColLineResult_K hit;
    hit.point = Vec4f(4, 1, 0, 1);
    hit.node = ground;
    hit.index = 3;
    // The ground point lies at y = 1, so the caster is placed at 1 + height. A radius worked out
    // from the caster's y alone would not match the rows.
    p.datas->SetShadowData(p.node, Vec3f(4, 1 + r.height, 0), hit, 1.0f);
    EXPECT_NEAR(p.datas->GetActorData()->radius, r.radius, 1e-5f) << r.height;
  }
  ActorData_K& a = *p.datas->GetActorData();
  EXPECT_EQ(a.worldPoint, Vec3f(4, 1, 0));
  EXPECT_NE(p.node->GetFlag() & 0x8000000u, 0u);
  // Five calls with the same ground node and index leave one receiver with one index, so repeated
  // hits do not pile up.
  ASSERT_EQ(a.receivers.GetSize(), 1);
  EXPECT_EQ(a.receivers[0].hdl[0], ground->GetHandle());
  ASSERT_EQ(a.receivers[0].indices.GetSize(), 1);
  EXPECT_EQ(a.receivers[0].indices[0], 3);

  // The update follows the caster's height and carries the ground point into its space.
  p.node->SetTranslation(Vec3f(1, 0, 0));
  // The move has to reach the node's world transform first: the local x of 3 expected below is the
  // ground point's 4 less the new translation of 1.
  p.node->Changed();
  p.node->Update(nullptr, nullptr);
  // The caster is now 1 above the ground point, which gives 0.8, and the scale of 2 makes it 1.6.
  p.datas->UpdateShadowData(p.node, Vec3f(4, 2, 0), 2.0f);
  EXPECT_NEAR(a.radius, 1.6f, 1e-5f);
  EXPECT_NEAR(a.localPoint.x, 3.0f, 1e-5f);
  // Without receivers the update leaves the record alone.
  p.datas->FlushShadowData();
  // At height 0 and scale 2 a live update would write 2.0, so a radius still at 1.6 shows that
  // nothing was written.
  p.datas->UpdateShadowData(p.node, Vec3f(4, 1, 0), 2.0f);
  EXPECT_NEAR(a.radius, 1.6f, 1e-5f);
}

// No ActorData_K is attached here. Every call below has to cope with that: no shadow flag on the
// node, 0 from both SetLightingData overloads that return a value, and no link flag on the data.
TEST(LodData_KTest, WithoutRecordLightingAndShadowCallsDoNothing) {
  LodScope scene;
  LodOnNode p = scene.Place("plain", Vec3f(0, 0, 0));
  ColLineResult_K hit;
  p.datas->SetShadowData(p.node, Vec3f(0, 1, 0), hit, 1.0f);
  EXPECT_EQ(p.node->GetFlag() & 0x8000000u, 0u);
  EXPECT_EQ(p.datas->GetLightPtr(), nullptr);
  EXPECT_EQ(p.datas->SetLightingData(Vec3f(0, 1, 0), Vec3f(1, 1, 1), Vec3f(0, 0, 0), false), 0);
  EXPECT_EQ(p.datas->SetLightingData(p.node, p.node, 0.1f), 0);
  p.datas->SetLightingData(LightData_KHdl());
  EXPECT_EQ(p.datas->GetFlags() & LodData_K::LDF_LIGHT_LINKED, 0u);
}

TEST(LodData_KTest, CloneSharesWhatTheSourceSharesAndAddsTheLightingRecord) {
  LodScope scene;
  Lod_K* lod = scene.NewLod("clone");
  LodData_K* src = scene.NewLodData("src");
  TestDatas_K* a = scene.NewDatas("a");
  TestDatas_K* b = scene.NewDatas("b");
  // The same level is added twice and the further data is the third level, so a clone that copied
  // each handle by itself would break the sharing.
  for (TestDatas_K* d : {a, a, b}) src->GetLevels().Add(ObjectDatas_KHdl(d->GetHandle()));
  src->GetFurther() = b->GetHandle();
  src->SetDfltColorAlpha(0.25f);
  struct Row {
    uint32_t objectFlags;
    bool record;
  };
  // The rows differ in the object's flags alone: Clone reads from the object it is given whether
  // the copy gets a lighting record.
  for (Row r : {Row{0, false}, Row{Lod_K::OF_WANTS_LIGHTING, true},
                Row{Lod_K::OF_WANTS_LIGHTING | Lod_K::OF_NO_LIGHTING_RECORD, false}}) {
    lod->SetFlags(r.objectFlags);
    // The source is cloned once per row, so the counters start again each time.
    a->clones = b->clones = 0;
    ObjectDatas_KHdl out;
    src->Clone(out, Object_KHdl(lod->GetHandle()));
    ObjectSystemScope::Roots().push_back(out);
    auto* copy = dynamic_cast<LodData_K*>(out.GetPtr());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetLevels().GetSize(), 3);
    EXPECT_EQ(a->clones, 1);  // the shared level is cloned once and shared again
    EXPECT_EQ(b->clones, 1);  // the further data is the copy of its level
    EXPECT_EQ(copy->GetLevels()[0], copy->GetLevels()[1]);
    EXPECT_NE(copy->GetLevels()[1], copy->GetLevels()[2]);
    EXPECT_NE(copy->GetLevels()[0], src->GetLevels()[0]);
    EXPECT_EQ(copy->GetFurther(), copy->GetLevels()[2]);
    EXPECT_EQ(copy->GetDfltColor().a, 0.25f);
    EXPECT_EQ(copy->GetActorData() != nullptr, r.record) << std::hex << r.objectFlags;
    // The data flag follows OF_WANTS_LIGHTING alone. In the third row it is set although
    // OF_NO_LIGHTING_RECORD kept the record itself away.
    EXPECT_EQ((copy->GetFlags() & LodData_K::LDF_LIGHTING_RECORD) != 0,
              (r.objectFlags & Lod_K::OF_WANTS_LIGHTING) != 0);
  }
}

TEST(LodData_KTest, ColourGoesToEveryLevel) {
  LodScope scene;
  LodData_K* d = scene.NewLodData("colour");
  TestDatas_K* a = scene.NewDatas("a");
  d->GetLevels().Add(ObjectDatas_KHdl(a->GetHandle()));
  d->GetLevels().Add(ObjectDatas_KHdl());  // unresolved levels are passed over
  d->SetDfltColor(Color{0.1f, 0.2f, 0.3f, 0.4f});
  // The alpha of 0.9 given here must be ignored: the level takes the new 0.5 for its colour and
  // keeps the 0.4 set just before.
  d->SetDfltColorNoAlpha(Color{0.5f, 0.5f, 0.5f, 0.9f});
  EXPECT_EQ(a->GetDfltColor().r, 0.5f);
  EXPECT_EQ(a->GetDfltColor().a, 0.4f);
  d->SetDfltColorAlpha(0.7f);
  EXPECT_EQ(a->GetDfltColor().a, 0.7f);
  EXPECT_EQ(d->GetDfltColor().a, 0.7f);
}

TEST(LodData_KTest, ChangeOfLightIsBlendedOverAFifthOfASecond) {
  LodScope scene;
  LodOnNode actor = scene.Place("actor", Vec3f(0, 0, 0));
  Node_K* from = scene.NewNode("from");
  LightData_K* first = NewLight(scene, "first", Vec3f(1, 0, 0), 0.2f);
  LightData_K* second = NewLight(scene, "second", Vec3f(0, 0, 1), 0.6f);
  actor.datas->SetActorData(new ActorData_K);
  ActorData_K& rec = *actor.datas->GetActorData();

  from->SetLight(first);
  // With nothing linked yet there is nothing to blend from, so the record takes the first light
  // whole, however short the time step.
  actor.datas->SetLightingData(actor.node, from, 0.05f);
  EXPECT_EQ(rec.linked.GetPtr(), first);
  EXPECT_EQ(actor.node->GetLight(), first);
  EXPECT_EQ(rec.light.values.direction, Vec3f(1, 0, 0));

  from->SetLight(second);
  // Halfway, the directions (1, 0, 0) and (0, 0, 1) average to (0.5, 0, 0.5), which is brought
  // back to unit length as 0.707 on each axis. The grey goes from 0.2 to 0.6 and stands at 0.4.
  actor.datas->SetLightingData(actor.node, from, 0.1f);  // half way
  // The node gets the new light at once, while the record stays linked to the old one until the
  // blend is over.
  EXPECT_EQ(actor.node->GetLight(), second);
  EXPECT_EQ(rec.linked.GetPtr(), first);
  const Vec3f mid = rec.light.values.direction;
  EXPECT_NEAR(mid.x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(mid.z, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(rec.light.values.color.r, 0.4f, 1e-5f);
  actor.datas->SetLightingData(actor.node, from, 0.1f);  // reaches 0.2 s
  EXPECT_EQ(rec.linked.GetPtr(), second);
  EXPECT_EQ(rec.light.values.direction, Vec3f(0, 0, 1));
  EXPECT_EQ(rec.blendTime, 0.0f);

  // A locked record keeps its light.
  rec.light.lightFlags |= LightData_K::LF_LINK_LOCKED;
  from->SetLight(first);
  // A step of 0.3 s is longer than the whole blend, so an unlocked record would have changed over
  // by now.
  actor.datas->SetLightingData(actor.node, from, 0.3f);
  EXPECT_EQ(rec.linked.GetPtr(), second);
  // The overload that takes a handle respects the lock too, yet the link flag of the data is set
  // at this point.
  actor.datas->SetLightingData(LightData_KHdl(first->GetHandle()));
  EXPECT_EQ(rec.linked.GetPtr(), second);
  EXPECT_NE(actor.datas->GetFlags() & LodData_K::LDF_LIGHT_LINKED, 0u);
}

// Mid-blend, each light's direction is the one it shines on the actor with:
// a point light's runs from the actor toward the light. Once the blend ends
// and the actor is drawn, the direction goes on from where the blend left it.
TEST(LodData_KTest, BlendedDirectionFollowsWhereEachLightShinesFrom) {
  const float h = std::sqrt(0.5f);
  struct Light {
    bool point;
    Vec3f v;  // direction, or position for a point light
  };
  struct Case {
    const char* name;
    Light from, to;
    Vec3f mid, after;
  };
  // Taking the last row: the point light at (0, 0, 7) shines on the actor at the origin along (0,
  // 0, 1). Averaged with (1, 0, 0) and brought to unit length, that gives (h, 0, h).
  const Case cases[] = {
      {"two directional", {false, {1, 0, 0}}, {false, {0, 0, 1}}, {h, 0, h}, {0, 0, 1}},
      {"two point lights above", {true, {0, 3, 0}}, {true, {0, 5, 0}}, {0, 1, 0}, {0, 1, 0}},
      {"directional to point above", {false, {0, 0, 1}}, {true, {0, 4, 0}}, {0, h, h}, {0, 1, 0}},
      {"point beside to directional", {true, {0, 0, 7}}, {false, {1, 0, 0}}, {h, 0, h}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LodScope scene;
    LodOnNode actor = scene.Place("actor", Vec3f(0, 0, 0));
    Node_K* from = scene.NewNode("from");
    LightData_K* lights[2];
    const Light* defs[2] = {&c.from, &c.to};
    for (int i = 0; i < 2; ++i) {
      // A point light gets a stored direction pointing down, unlike any direction expected in the
      // table, so a blend that read it instead of the position would fail.
      lights[i] = NewLight(scene, i ? "to" : "from", defs[i]->point ? Vec3f(0, -1, 0) : defs[i]->v, 0.5f);
      if (defs[i]->point) {
        lights[i]->lightFlags |= LightData_K::LF_POINT_DIRECTION;
        lights[i]->position = defs[i]->v;
      }
    }
    actor.datas->SetActorData(new ActorData_K);
    ActorData_K& rec = *actor.datas->GetActorData();
    from->SetLight(lights[0]);
    // This first call links the starting light without a blend; the next one, with the other light
    // on the node, begins the blend.
    actor.datas->SetLightingData(actor.node, from, 0.05f);
    from->SetLight(lights[1]);
    actor.datas->SetLightingData(actor.node, from, 0.1f);  // half way
    const Vec3f mid = rec.light.values.direction;
    EXPECT_NEAR(mid.x, c.mid.x, 1e-4f);
    EXPECT_NEAR(mid.y, c.mid.y, 1e-4f);
    EXPECT_NEAR(mid.z, c.mid.z, 1e-4f);
    actor.datas->SetLightingData(actor.node, from, 0.1f);  // the blend ends
    ASSERT_EQ(rec.linked.GetPtr(), lights[1]);
    DrawInfo_K info;
    info.node = actor.node;
    info.light = lights[1];
    actor.lod->Draw(info, actor.datas);
    // Read through info, since Draw may have put the record's own light in place of the one passed
    // in. It does so for a point light, while a directional one stays as it was.
    const Vec3f after = info.light->values.direction;
    EXPECT_NEAR(after.x, c.after.x, 1e-4f);
    EXPECT_NEAR(after.y, c.after.y, 1e-4f);
    EXPECT_NEAR(after.z, c.after.z, 1e-4f);
  }
}

TEST(LodData_KTest, DrawLightsTheActorWithItsOwnLight) {
  LodScope scene;
  LodOnNode actor = scene.Place("lit", Vec3f(0, 0, 0));
  LightData_K* sun = NewLight(scene, "sun", Vec3f(0, -1, 0), 0.5f);
  LightData_K* lamp = NewLight(scene, "lamp", Vec3f(0, -1, 0), 0.5f);
  actor.datas->SetActorData(new ActorData_K);
  ActorData_K& rec = *actor.datas->GetActorData();
  DrawInfo_K info;
  info.node = actor.node;
  // No linked light: a context without light takes the default one.
  struct SystemDatasGuard {
    SystemDatasGuard() { gData.SystemDatas = new SystemDatas_K(); }
    // Also runs when the ASSERT below leaves the test early, so the global is never left pointing
    // at a deleted object. Being declared after the scope, the guard is destroyed before it.
    ~SystemDatasGuard() {
      delete gData.SystemDatas;
      gData.SystemDatas = nullptr;
    }
  } systemDatas;
  LightData_K* dflt = gData.SystemDatas->GetDefaultLight();
  ASSERT_NE(dflt, nullptr);
  actor.lod->Draw(info, actor.datas);
  EXPECT_EQ(info.light, dflt);

  // The link is written straight into the record, which avoids the blend that SetLightingData
  // could start.
  rec.linked = sun->GetHandle();
  info.light = sun;
  actor.lod->Draw(info, actor.datas);
  EXPECT_EQ(info.light, sun);  // its own light, not shining from a point
  // The context now carries a light other than the linked one, so Draw swaps in the record's own
  // light.
  info.light = lamp;
  actor.lod->Draw(info, actor.datas);
  EXPECT_EQ(info.light, &rec.light);

  // Once the sun shines from a point, its direction depends on where the actor stands, so the
  // record's light is used even though the context already holds the sun. From the origin toward
  // (0, 10, 0) is straight up, hence y = 1 where the sun's own direction has -1.
  sun->lightFlags |= LightData_K::LF_POINT_DIRECTION;
  sun->position = Vec3f(0, 10, 0);
  info.light = sun;
  actor.lod->Draw(info, actor.datas);
  EXPECT_EQ(info.light, &rec.light);
  EXPECT_NEAR(rec.light.values.direction.y, 1.0f, 1e-5f);

  info.light = lamp;
  // Without this flag the lamp would be replaced, as it was in the earlier draw with the lamp.
  info.flags = DrawInfo_K::DI_NO_LIGHTING;
  actor.lod->Draw(info, actor.datas);
  EXPECT_EQ(info.light, lamp);
}

TEST(LodData_KTest, CopyAndInheritCarryTheRecordToAnotherNode) {
  LodScope scene;
  LodOnNode a = scene.Place("a", Vec3f(0, 0, 0));
  LodOnNode b = scene.Place("b", Vec3f(10, 0, 0));
  a.datas->SetActorData(new ActorData_K);
  b.datas->SetActorData(new ActorData_K);
  LightData_K* l = NewLight(scene, "l", Vec3f(0, 0, 1), 0.3f);
  a.node->SetLight(l);
  // This direction differs from the (0, 0, 1) of the light on the node, so the checks on b can
  // tell a copied record from one rebuilt from that light.
  a.datas->SetLightingData(Vec3f(1, 0, 0), Vec3f(0.1f, 0.2f, 0.3f), Vec3f(0, 0, 0), false);
  a.datas->CopyLightningData(a.node, b.node);
  EXPECT_EQ(b.node->GetLight(), l);
  EXPECT_EQ(b.datas->GetActorData()->light.values.direction, Vec3f(1, 0, 0));
  EXPECT_EQ(b.datas->GetActorData()->light.values.color.g, 0.2f);

  a.datas->SetFlags(LodData_K::LDF_REFLECT);
  a.datas->GetActorData()->localPoint = Vec3f(1, 0, 0);
  a.datas->GetActorData()->reflect = Vec4f(0, 1, 0, 0);
  // The point is carried through world space: local 1 on a node at 0 is world 1, which is -9 for a
  // node at x = 10.
  a.datas->HeritReflectData(a.node, b.node);
  EXPECT_NE(b.datas->GetFlags() & LodData_K::LDF_REFLECT, 0u);
  EXPECT_NEAR(b.datas->GetActorData()->localPoint.x, -9.0f, 1e-5f);
  EXPECT_EQ(b.datas->GetActorData()->reflect.y, 1.0f);
}

TEST(LodData_KTest, RecordLoadsLevelsAndTheLightingRecord) {
  LodScope scene;
  LodData_K* d = scene.NewLodData("rec");
  LodDataRecord r;
  r.base.flags = 0x20;
  r.levels = {5, 5, 6};
  r.further = 7;
  r.withActor = true;
  // Slot 3 of the shadow values comes back as the radius and slot 5 as the y of worldPoint.
  r.shadow[3] = 1.5f;
  r.shadow[5] = -2;
  r.lightFlags = 0x400000;
  r.lightLink = 9;
  r.receivers.push_back(LodDataReceiverRecord{{1, 2, 3}, {4, 5}});
  ASSERT_TRUE(LoadData(scene, *d, WriteLodDataRecord(r)));
  EXPECT_EQ(d->GetFlags(), 0x20u);
  ASSERT_EQ(d->GetLevels().GetSize(), 3);
  // The stored ids name no objects in this scope, so the handles are compared by their raw words.
  EXPECT_EQ(d->GetLevels()[1].GetWord(), 5u);
  EXPECT_EQ(d->GetFurther().GetWord(), 7u);
  ActorData_K* a = d->GetActorData();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->radius, 1.5f);
  EXPECT_EQ(a->worldPoint.y, -2.0f);
  EXPECT_EQ(a->light.lightFlags, 0x400000u);
  EXPECT_EQ(a->light.values.direction, Vec3f(0, -1, 0));
  EXPECT_EQ(a->linked.GetWord(), 9u);
  ASSERT_EQ(a->receivers.GetSize(), 1);
  EXPECT_EQ(a->receivers[0].hdl[2].GetWord(), 3u);
  ASSERT_EQ(a->receivers[0].indices.GetSize(), 2);
  EXPECT_EQ(a->receivers[0].indices[1], 5);

  LodDataRecord plain;
  // Loading again into the same data must remove what the first record left, both the levels and
  // the lighting record.
  ASSERT_TRUE(LoadData(scene, *d, WriteLodDataRecord(plain)));
  EXPECT_EQ(d->GetActorData(), nullptr);
  EXPECT_EQ(d->GetLevels().GetSize(), 0);
}

TEST(LodData_KTest, BadRecordsAreReportedAndDropped) {
  struct Case {
    const char* what;
    // The count to write in place of the true one; -1 keeps the true count.
    int64_t levels, receivers;
    uint32_t indexCount;  // stored index count of the one receiver, 0 for the true one
    // Bytes taken off the end. 0xFFFF is a marker for keeping just the first 12 bytes.
    std::size_t cut;
  };
  const Case cases[] = {
      {"level count past the record", 1000, -1, 0, 0},
      {"huge level count", 0xFFFFFFFFll, -1, 0, 0},
      {"receiver count past the record", -1, 70000, 0, 0},
      {"index count past the record", -1, -1, 0x40000000, 0},
      {"cut in the light values", -1, -1, 0, 60},
      {"cut in the base record", -1, -1, 0, 0xFFFF},
  };
  for (const Case& c : cases) {
    LodScope scene;
    LodData_K* d = scene.NewLodData("badData");
    LodDataRecord r;
    r.levels = {1, 2};
    r.withActor = true;
    r.levelCountOverride = c.levels;
    r.receiverCountOverride = c.receivers;
    r.receivers.push_back(LodDataReceiverRecord{{1, 2, 3}, {4}});
    std::vector<uint8_t> bytes = WriteLodDataRecord(r);
    if (c.indexCount) {
      // The one receiver's index count sits 8 bytes from the end.
      const std::size_t at = bytes.size() - 8;
      // The most significant byte goes first, so 0x40000000 is written as 40 00 00 00. Times 4
      // bytes per index it wraps to 0 in 32 bits, which a size check done in 32 bits would let
      // through.
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(c.indexCount >> (24 - 8 * i));
    }
    bytes.resize(c.cut == 0xFFFF ? 12 : bytes.size() - c.cut);
    // The result is not used: where the cursor stops in a bad record is not part of the check,
    // which asks for a report and for data left empty.
    LoadData(scene, *d, bytes);
    EXPECT_TRUE(scene.ConsoleSaid("bad record, dropped")) << c.what;
    EXPECT_EQ(d->GetLevels().GetSize(), 0) << c.what;
    EXPECT_EQ(d->GetActorData(), nullptr) << c.what;
  }
}

}  // namespace loddata_ktest
