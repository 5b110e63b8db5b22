/*
 * Checks Lod_K: which level and fade a draw picks, how collision queries go through its primitives
 * and its first level, and how its records load. Many collision tests share one fixture with a
 * sphere, a box and a cylinder on a moved and scaled node, so the expected numbers prove the
 * change from local to world space. A query is filtered by a mask built with ColMask, whose high
 * word picks primitive kinds and whose low word picks flags, and by a second mask of excluded
 * flags. Queries count on the lod's bounding sphere and then the node being brought up to date
 * first.
 */
#include "engine/scene/Lod_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/DrawInfo_K.h"
#include "tests/support/LodScope.h"
#include "tests/support/SkelScope.h"
#include "tools/bigfile/LodRecordWriter.h"

namespace lod_ktest {

namespace {

// A level object that counts the queries passed on to it.
class CountingLevel_K : public Object_K {
 public:
  // The factory handed to RegisterClass, so that the test can create this class by name.
  static BaseObject_K* NewObject() { return NewObjectOf<CountingLevel_K>(); }
  // Returning 0 and adding no contact means that whatever a test finds in the results came from
  // the primitives. The data is kept so the test can see which level data was passed along.
  long GetCollisionSphere(Node_K*, ObjectDatas_K* d, const Sphere_K&, ColSphereResultArray_K&, uint64_t,
                          uint64_t) override {
    ++spheres;
    datas = d;
    return 0;
  }
  long GetCollisionLines(Node_K*, ObjectDatas_K*, const Segment_K&, ColLineResult_K&, uint64_t,
                         uint64_t) override {
    ++lines;
    return 0;
  }
  int spheres = 0, lines = 0;
  ObjectDatas_K* datas = nullptr;
};

// All flag bits of the low word set, so a primitive passes as long as it has at least one flag.
constexpr uint64_t kAllLow = 0xFFFFFFFFull;

// Three primitives side by side in local space: a sphere (flags 1) at x = -5,
// a box (flags 2) at the origin, an upright cylinder (flags 4) at x = 5; the
// node sits at (100, 0, 0) with scale 2.
struct ThreePrimitives {
  explicit ThreePrimitives(LodScope& scene) {
    // A local point x lands at world 100 + 2x, and sizes double. The sphere is then at x = 90 with
    // radius 2, the box spans 98 to 102, and the cylinder stands at x = 110 with radius 2.
    placed = scene.Place("three", Vec3f(100, 0, 0), 2.0f);
    Lod_K& lod = *placed.lod;
    SphereCol_K s;
    s.sphere = Sphere_K({-5, 0, 0}, 1);
    s.flags = 1;
    s.name = Name_K("ball");
    lod.GetSpheres().Add(s);
    lod.GetBoxes().Add(MakeBox({0, 0, 0}, {1, 1, 1}, 2));
    CylindreCol_K c;
    // The base is at y = -1 and the height is 2, so the cylinder runs from -1 to 1 locally and its
    // top is at world height 2, level with the tops of the other two.
    c.cyl = Cylindre_K{{5, -1, 0}, 2, {0, 1, 0}, 0, 1};
    c.flags = 4;
    lod.GetCylinders().Add(c);
    // The lod's sphere has to be rebuilt before the node is updated, because the node's world
    // sphere is derived from it and a query that misses that sphere never reaches the primitives.
    lod.UpdateBSphere(ObjectDatas_KHdl());
    placed.node->Changed(Node_K::NF_UPDATE_OBJECT);
    placed.node->Update(nullptr, nullptr);
  }
  LodOnNode placed;
};

// The node is at the origin and the camera at x = d, so d is the viewing distance. A result of -7
// means that Draw did not write the fade.
float DrawFade(Lod_K& lod, Node_K* node, ObjectDatas_K* datas, float d, float k = 1.0f) {
  DrawInfo_K info;
  info.node = node;
  info.cameraPos = Vec4f(d, 0, 0, 1);
  info.fadeScale = k;
  info.fade = -7.0f;  // untouched marker
  lod.Draw(info, datas);
  return info.fade;
}

}  // namespace

TEST(Lod_KTest, LevelDoublesWithDistanceFromTheLevelDistance) {
  LodScope scene;
  LodOnNode p = scene.Place("levels", Vec3f(0, 0, 0));
  p.lod->GetLevels().SetSize(4, false);
  // Level 1 starts at 10, level 2 at 20 and level 3 at 40, so a distance of 25 falls in level 2. A
  // distance of 1000 would be level 7 and is held at 3, the last of the four.
  p.lod->SetDistances(0, 0, 10.0f);  // m x L x s = 10
  struct Row {
    float d;
    long level;
  };
  for (Row r : {Row{9.9f, 0}, Row{10.0f, 1}, Row{25.0f, 2}, Row{1000.0f, 3}, Row{0.0f, 0}}) {
    DrawInfo_K info;
    info.node = p.node;
    info.cameraPos = Vec4f(r.d, 0, 0, 1);
    // A value Draw would not choose, so a level left unwritten cannot pass for level 0.
    info.level = -1;
    p.lod->Draw(info, p.datas);
    EXPECT_EQ(info.level, r.level) << "distance " << r.d;
  }
  // One level, or data asking for level 0, always draws level 0.
  DrawInfo_K info;
  info.node = p.node;
  info.cameraPos = Vec4f(1000, 0, 0, 1);
  // At distance 1000 the rows above gave level 3, so a 0 here is due to the flag.
  p.datas->SetFlags(LodData_K::LDF_LEVEL0_ONLY);
  p.lod->Draw(info, p.datas);
  EXPECT_EQ(info.level, 0);
  p.datas->SetFlags(0);
  p.lod->GetLevels().SetSize(1, false);
  p.lod->Draw(info, p.datas);
  EXPECT_EQ(info.level, 0);
  // The level distance scales with the node's world scale and the draw's level scale.
  EXPECT_EQ(Lod_K::ChooseLevel(25.0f, 10.0f * 4.0f, 4), 0);
  // Doubling from 10 to 1e30 takes about 96 steps, more than there are levels, so the last index
  // of the 50 is returned.
  EXPECT_EQ(Lod_K::ChooseLevel(1e30f, 10.0f, 50), 49);
  EXPECT_EQ(Lod_K::ChooseLevel(5.0f, 0.0f, 4), 3);  // no level distance: the coarsest
}

TEST(Lod_KTest, FadeInNearFadeOutFarAndCutBeyond) {
  LodScope scene;
  LodOnNode p = scene.Place("fade", Vec3f(0, 0, 0));
  // An alpha below 1 makes Draw write the fade even where no distance applies, and it shows up as
  // a factor in each expected value.
  p.datas->SetDfltColorAlpha(0.8f);
  struct Row {
    float nearFade, farCut, fadeDist, d, fade;
  };
  const Row rows[] = {
      {2, 0, 0, 2.5f, 0.4f},    // half way into the near fade
      {2, 0, 0, 3.0f, 0.8f},    // fully in
      {2, 0, 0, 30.0f, 0.8f},
      {2, 0, 0, 1.0f, 0.0f},    // not yet in
      {0, 50, 0, 50.001f, 0.0f},  // cut
      {0, 50, 0, 49.0f, 0.8f},
      {0, 0, 10, 10.5f, 0.4f},  // half way out
      {0, 0, 10, 12.0f, 0.0f},
  };
  // Fading in or out takes one unit of distance and is multiplied by the alpha: near fade 2 at 2.5
  // gives 0.5 x 0.8 = 0.4, and fade distance 10 at 10.5 gives the same. The far cut has no ramp,
  // and a distance of 0 turns its test off.
  for (const Row& r : rows) {
    p.lod->SetDistances(r.nearFade, r.farCut, 1.0f);
    p.lod->SetFadeDist(r.fadeDist);
    EXPECT_NEAR(DrawFade(*p.lod, p.node, p.datas, r.d), r.fade, 1e-5f)
        << r.nearFade << " " << r.farCut << " " << r.fadeDist << " at " << r.d;
  }
  // The cut distance scales with the draw's fade scale.
  p.lod->SetDistances(0, 50, 1.0f);
  // The last row left a fade distance of 10, which would have faded the lod out at 60 and hidden
  // the effect of the cut.
  p.lod->SetFadeDist(0);
  // Distance 60 lies beyond the cut of 50, but the fade scale of 2 moves that to 100, so the full
  // 0.8 remains.
  EXPECT_NEAR(DrawFade(*p.lod, p.node, p.datas, 60.0f, 2.0f), 0.8f, 1e-6f);
  // Nothing to fade and an opaque colour: the fade is left alone.
  p.datas->SetDfltColorAlpha(1.0f);
  p.lod->SetDistances(0, 0, 1.0f);
  EXPECT_EQ(DrawFade(*p.lod, p.node, p.datas, 5.0f), -7.0f);
}

TEST(Lod_KTest, DrawClearsTheDrawContextOnRequest) {
  LodScope scene;
  LodOnNode p = scene.Place("ctx", Vec3f(0, 0, 0));
  DrawInfo_K info;
  info.node = p.node;
  info.drawContext = p.lod;
  p.lod->Draw(info, p.datas);
  EXPECT_EQ(info.drawContext, p.lod);
  // The draw before this one left the context in place, so the null afterwards comes from the
  // flag.
  p.datas->SetFlags(LodData_K::LDF_CLEAR_CONTEXT);
  p.lod->Draw(info, p.datas);
  EXPECT_EQ(info.drawContext, nullptr);
}

TEST(Lod_KTest, SphereQueryTestsOnlyTheAskedKindsAndFlags) {
  LodScope scene;
  ThreePrimitives t(scene);
  // Each query centre sits half a unit outside its primitive, whose surfaces are at 92, 102 and
  // 112. With radius 1 it overlaps that one and is well short of the next.
  const Vec3f nearSphere(92.5f, 0, 0), nearBox(102.5f, 0, 0), nearCyl(112.5f, 0, 0);
  struct Row {
    Vec3f at;
    // The kinds asked for: 0x400 for spheres, 0x200 for boxes, 0x100 for cylinders.
    uint32_t high;
    // A primitive is tested when its flags share a bit with low and none with excluded. The
    // sphere, with flags 1, is passed over both by low 0x2 and by excluded 0x1.
    uint64_t low, excluded;
    long contacts;
    uint64_t flags;
  };
  const Row rows[] = {
      {nearSphere, 0x400, kAllLow, 0, 1, ColMask(0x400, 1)},
      {nearSphere, 0x300, kAllLow, 0, 0, 0},
      {nearSphere, 0x400, 0x2, 0, 0, 0},
      {nearSphere, 0x400, kAllLow, 0x1, 0, 0},
      {nearBox, 0x200, kAllLow, 0, 1, ColMask(0x200, 2)},
      {nearBox, 0x500, kAllLow, 0, 0, 0},
      {nearCyl, 0x100, kAllLow, 0, 1, ColMask(0x400, 4)},  // cylinder contacts carry the sphere kind
      {nearCyl, 0x600, kAllLow, 0, 0, 0},
      {nearCyl, 0x1800, kAllLow, 0, 0, 0},
  };
  for (const Row& r : rows) {
    ColSphereResultArray_K results;
    const long any = t.placed.lod->GetCollisionSphere(t.placed.node, t.placed.datas, Sphere_K(r.at, 1.0f), results,
                                                      ColMask(r.high, static_cast<uint32_t>(r.low)), r.excluded);
    ASSERT_EQ(results.GetSize(), r.contacts) << r.at.x << " " << std::hex << r.high;
    EXPECT_EQ(any, r.contacts);
    if (r.contacts) {
      EXPECT_EQ(results[0].flags, r.flags);
      EXPECT_EQ(results[0].node, t.placed.node);
      EXPECT_EQ(results[0].object, t.placed.lod);
    }
  }
  // Contacts come back in world space: the sphere of world radius 2 at x = 90.
  ColSphereResultArray_K results;
  t.placed.lod->GetCollisionSphere(t.placed.node, t.placed.datas, Sphere_K(nearSphere, 1.0f), results,
                                   ColMask(0x700, ~0u), 0);
  ASSERT_EQ(results.GetSize(), 1);
  // The surface facing the query is at 90 + 2 = 92. The distance is measured from there to the
  // query's centre, 92.5 - 92 = 0.5, without taking off the query's own radius.
  EXPECT_NEAR(results[0].point.x, 92.0f, 1e-4f);
  EXPECT_NEAR(results[0].distance, 0.5f, 1e-4f);
  EXPECT_NEAR(results[0].normal.x, 1.0f, 1e-4f);
  // Data that takes no collision answers nothing.
  t.placed.datas->SetFlags(LodData_K::LDF_NO_COLLISION);
  // The same query found one contact just before, so the flag on the data is what silences it.
  ColSphereResultArray_K none;
  EXPECT_EQ(t.placed.lod->GetCollisionSphere(t.placed.node, t.placed.datas, Sphere_K(nearSphere, 1.0f), none,
                                             ColMask(0x700, ~0u), 0),
            0);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST(Lod_KTest, LineQueryKeepsTheNearestHitInWorldSpace) {
  LodScope scene;
  ThreePrimitives t(scene);
  const Vec3f down(0, -1, 0);
  struct Row {
    float x;
    uint32_t high;
    bool hit;
    uint64_t flags;
  };
  // Each primitive is tried with its own kind and then with others that leave it out; 0x1d00, for
  // instance, is 0x1f00 without the box bit.
  const Row rows[] = {
      {90, 0x400, true, ColMask(0x400, 1)}, {90, 0x300, false, 0},
      {100, 0x200, true, ColMask(0x200, 2)}, {100, 0x1d00, false, 0},
      {110, 0x100, true, ColMask(0x100, 4)}, {110, 0x600, false, 0},
  };
  for (const Row& r : rows) {
    ColLineResult_K result;
    const long stored = t.placed.lod->GetCollisionLines(t.placed.node, t.placed.datas,
                                                        Segment_K(Vec3f(r.x, 10, 0), down, 20), result,
                                                        ColMask(r.high, ~0u), 0);
    EXPECT_EQ(stored != 0, r.hit) << r.x << " " << std::hex << r.high;
    EXPECT_EQ(result.found != 0, r.hit);
    if (!r.hit) continue;
    // Every top lies at world height 2, 8 below the start.
    EXPECT_NEAR(result.distance, 8.0f, 1e-3f);
    EXPECT_NEAR(result.point.y, 2.0f, 1e-3f);
    EXPECT_NEAR(result.normal.y, 1.0f, 1e-4f);
    // A line hit on the cylinder reports 0x100, its own kind, unlike the sphere query, where its
    // contacts report 0x400.
    EXPECT_EQ(result.flags, r.flags);
    EXPECT_EQ(result.index, 0);
    EXPECT_EQ(result.node, t.placed.node);
    EXPECT_EQ(result.objectDatas, t.placed.datas);
  }
  // A nearer hit already held is kept.
  ColLineResult_K held;
  // The box top would be hit at distance 8, so a hit already held at 5 must stay, and the return
  // value of 0 says nothing was stored.
  held.found = 1;
  held.distance = 5.0f;
  EXPECT_EQ(t.placed.lod->GetCollisionLines(t.placed.node, t.placed.datas, Segment_K(Vec3f(100, 10, 0), down, 20),
                                            held, ColMask(0x700, ~0u), 0),
            0);
  EXPECT_EQ(held.distance, 5.0f);
  // A line that misses the node's world sphere tests nothing.
  ColLineResult_K away;
  EXPECT_EQ(t.placed.lod->GetCollisionLines(t.placed.node, t.placed.datas, Segment_K(Vec3f(0, 10, 0), down, 20),
                                            away, ColMask(0x700, ~0u), 0),
            0);
}

TEST(Lod_KTest, MovingSphereStopsAtTheFirstPrimitive) {
  LodScope scene;
  ThreePrimitives t(scene);
  ColLineResult_K result;
  // A sphere of radius 1 travels 40 units along x from 80, far enough to pass all three
  // primitives. It touches when its centre is at 90 - 2 - 1 = 87, a distance of 7.
  const Capsule_K cap(Vec3f(80, 0, 0), Vec3f(1, 0, 0), 40, 1);
  ASSERT_EQ(t.placed.lod->GetCollisionMovingSphere(t.placed.node, t.placed.datas, cap, result, ColMask(0x700, ~0u), 0),
            1);
  EXPECT_NEAR(result.distance, 7.0f, 1e-3f);  // touches the world sphere (90, r 2) with its centre at 87
  EXPECT_EQ(result.flags, ColMask(0x400, 1));
  // Without spheres, the box comes first.
  ColLineResult_K boxFirst;
  // Mask 0x300 leaves the box and the cylinder. The box face at 98 is touched with the centre at
  // 97, so the distance is 17, ahead of the cylinder's 27.
  ASSERT_EQ(t.placed.lod->GetCollisionMovingSphere(t.placed.node, t.placed.datas, cap, boxFirst,
                                                   ColMask(0x300, ~0u), 0),
            1);
  EXPECT_NEAR(boxFirst.distance, 17.0f, 1e-3f);
  EXPECT_EQ(boxFirst.flags, ColMask(0x200, 2));
}

TEST(Lod_KTest, SweptQueryNeedsItsBitAndWritesTheNearestFirst) {
  LodScope scene;
  ThreePrimitives t(scene);
  ColLineResult_K out[2];
  const Sphere_K start(Vec3f(80, 0, 0), 0.5f);
  // The low word 0x7 already matches the flags of all three primitives, so the 0 is due to the
  // missing kCollisionsBit. The next call adds that bit and changes nothing else.
  EXPECT_EQ(t.placed.lod->GetCollisions(t.placed.node, t.placed.datas, start, Vec3f(1, 0, 0), 40, out, 2,
                                        ColMask(0x700, 0x7), 0),
            0);
  ASSERT_EQ(t.placed.lod->GetCollisions(t.placed.node, t.placed.datas, start, Vec3f(1, 0, 0), 40, out, 2,
                                        ColMask(0x700, 0x7 | Lod_K::kCollisionsBit), 0),
            2);
  // With radius 0.5 the sphere is touched at 7.5 and the box at 17.5. The cylinder would come at
  // 27.5, beyond the two places in out.
  EXPECT_EQ(out[0].flags, ColMask(0x400, 1));
  EXPECT_EQ(out[1].flags, ColMask(0x200, 2));
  EXPECT_LT(out[0].distance, out[1].distance);
}

TEST(Lod_KTest, BoxAndSphereGathersHandBackWorldPrimitives) {
  LodScope scene;
  ThreePrimitives t(scene);
  BoxFlagArray_K boxes;
  SphereFlagArray_K spheres;
  const Sphere_K around(Vec3f(100, 0, 0), 30);
  // The kind word of the mask is 0 and the box is still found: these gathers choose by flags and
  // not by the kind bits.
  EXPECT_EQ(t.placed.lod->GetCollisionBoxes(t.placed.node, t.placed.datas, around, boxes, ColMask(0, ~0u), 0), 1);
  ASSERT_EQ(boxes.GetSize(), 1);
  // Local centre 0 and half size 1 become 100 and 2, so what is handed back needs no further
  // transform by the caller.
  EXPECT_NEAR(boxes[0].box.center.x, 100.0f, 1e-4f);
  EXPECT_NEAR(boxes[0].box.half.x, 2.0f, 1e-4f);
  EXPECT_EQ(boxes[0].flags, 2u);
  EXPECT_EQ(t.placed.lod->GetCollisionSpheres(t.placed.node, t.placed.datas, around, spheres, ColMask(0, ~0u), 0), 1);
  ASSERT_EQ(spheres.GetSize(), 1);
  EXPECT_NEAR(spheres[0].sphere.center.x, 90.0f, 1e-4f);
  EXPECT_NEAR(spheres[0].sphere.radius, 2.0f, 1e-4f);
  // The flag test applies; a query far away gathers nothing.
  EXPECT_EQ(t.placed.lod->GetCollisionBoxes(t.placed.node, t.placed.datas, around, boxes, ColMask(0, 1), 0), 0);
  // The array still holds the sphere found earlier, so the 0 counts what this call added and not
  // the size of the array.
  EXPECT_EQ(t.placed.lod->GetCollisionSpheres(t.placed.node, t.placed.datas, Sphere_K(Vec3f(0, 0, 0), 1), spheres,
                                              ColMask(0, ~0u), 0),
            0);
  boxes.Flush();
  spheres.Flush();
}

TEST(Lod_KTest, LevelZeroAnswersAfterThePrimitivesOrAloneForSkinnedObjects) {
  LodScope scene;
  // The class must be known by name before the object below can be created.
  scene.cm().RegisterClass("CountingLevel_K", "Object_K", CountingLevel_K::NewObject);
  ThreePrimitives t(scene);
  const BaseObject_KHdl lh = scene.cm().NewObject(Name_K("CountingLevel_K"), Name_K("level0"));
  ObjectSystemScope::Roots().push_back(lh);
  auto* level = dynamic_cast<CountingLevel_K*>(scene.cm().GetPtr(lh));
  TestDatas_K* levelData = scene.NewDatas("level0data");
  t.placed.lod->GetLevels().Add(Object_KHdl(lh));
  // Levels of the object and levels of the data go together by index: the check below expects the
  // level object to receive the data stored at the same place, 0.
  t.placed.datas->GetLevels().Add(ObjectDatas_KHdl(levelData->GetHandle()));

  ColSphereResultArray_K results;
  const Sphere_K q(Vec3f(102.5f, 0, 0), 1);
  // The single contact comes from the box and the level was asked as well, so finding a primitive
  // does not end the query.
  t.placed.lod->GetCollisionSphere(t.placed.node, t.placed.datas, q, results, ColMask(0x1f00, ~0u), 0);
  EXPECT_EQ(results.GetSize(), 1);
  EXPECT_EQ(level->spheres, 1);
  EXPECT_EQ(level->datas, levelData);

  // From here on the primitives are passed over: the same query brings no contact, but it still
  // reaches the level a second time.
  t.placed.lod->EnableFlags(Lod_K::OF_SKINNED);
  ColSphereResultArray_K skinned;
  t.placed.lod->GetCollisionSphere(t.placed.node, t.placed.datas, q, skinned, ColMask(0x1f00, ~0u), 0);
  EXPECT_EQ(skinned.GetSize(), 0);
  EXPECT_EQ(level->spheres, 2);
  ColLineResult_K line;
  // Mask 0x800 names none of the three primitive kinds, and it is enough on its own for a line
  // query to be passed to the level.
  t.placed.lod->GetCollisionLines(t.placed.node, t.placed.datas, Segment_K(Vec3f(100, 10, 0), Vec3f(0, -1, 0), 20),
                                  line, ColMask(0x800, ~0u), 0);
  EXPECT_EQ(level->lines, 1);
  EXPECT_EQ(line.found, 0);
}

TEST(Lod_KTest, IteratorsFindByNameOrFlagsAndStopAtTheEnd) {
  LodScope scene;
  Lod_K* lod = scene.NewLod("it");
  // Flags 1 and 3 are both named ball and 2 is not, so the search by name has to step over an
  // entry in the middle. Flags 3 combines the other two, for the search by flags.
  for (uint32_t f : {1u, 2u, 3u}) {
    SphereCol_K s;
    s.flags = f;
    s.name = Name_K(f == 2 ? "other" : "ball");
    lod->GetSpheres().Add(s);
    lod->GetBoxes().Add(MakeBox({0, 0, 0}, {1, 1, 1}, f));
  }
  long cursor = 0;
  std::vector<uint32_t> seen;
  while (SphereCol_K* s = lod->ItSphere(cursor, Name_K("ball"))) seen.push_back(s->flags);
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 3}));
  // The cursor moves past each match, which is what lets the loop end, and rests at the number of
  // spheres once nothing more is found.
  EXPECT_EQ(cursor, 3);
  cursor = 0;
  seen.clear();
  while (BoxCol_K* b = lod->ItBox(cursor, 0x2ul, 0x1ul)) seen.push_back(b->flags);
  // The search wants bit 2 without bit 1. Flags 1 lacks the wanted bit and flags 3 has the
  // excluded one, which leaves 2.
  EXPECT_EQ(seen, (std::vector<uint32_t>{2}));
  // One start is just at the end, one past it and one negative. None may read the array, and the
  // cursor has to come back as it was given.
  for (long start : {3L, 7L, -1L}) {
    long c = start;
    EXPECT_EQ(lod->ItSphere(c, Name_K("ball")), nullptr);
    EXPECT_EQ(lod->ItBox(c, ~0ul, 0ul), nullptr);
    EXPECT_EQ(c, start);
  }
}

TEST(Lod_KTest, BoundingSphereHoldsLevelsAndPrimitives) {
  LodScope scene;
  ThreePrimitives t(scene);
  const Sphere_K& s = t.placed.lod->GetBSphere();
  // These points lie on the outside of the primitives: the far sides of the sphere and the
  // cylinder, the cylinder's top rim and a corner of the box.
  for (const Vec3f& p : {Vec3f(-6, 0, 0), Vec3f(6, 0, 0), Vec3f(5, 1, 1), Vec3f(1, 1, 1)})
    EXPECT_LE((p - s.center).GetNorm(), s.radius + 1e-4f) << p.x;
  // The upper limit is needed as well, since an oversized sphere would pass the checks on the
  // points.
  EXPECT_LT(s.radius, 7.5f);
}

TEST(Lod_KTest, ShadowSphereComesFromTheTreeRoot) {
  LodScope scene;
  LodOnNode p = scene.Place("shadow", Vec3f(10, 0, 0), 2.0f);
  Sphere_K out({0, 0, 0}, 0);
  // Without a sphere tree there is no shadow sphere, and the caller is told by the return value.
  EXPECT_FALSE(p.lod->GetWorldShadowSphere(p.node, out));
  auto* root = new SphereColNode_K;
  root->sphere = Sphere_K({1, 0, 0}, 1);
  // The lod keeps this very node and not a copy: writing to root later in the test is meant to
  // reach it.
  p.lod->SetSphereTree(root);
  ASSERT_TRUE(p.lod->GetWorldShadowSphere(p.node, out));
  // The local centre 1 is scaled by 2 and moved by 10, giving 12; the radius doubles with it.
  EXPECT_NEAR(out.center.x, 12.0f, 1e-5f);
  EXPECT_NEAR(out.radius, 2.0f, 1e-5f);
  // A bone the node has no skeleton for falls back on the node.
  root->bone = 7;
  ASSERT_TRUE(p.lod->GetWorldShadowSphere(p.node, out));
  EXPECT_NEAR(out.center.x, 12.0f, 1e-5f);
}

TEST(Lod_KTest, AShadowSphereOnABoneFollowsThatBoneOfTheNodesSkeleton) {
  SkelScope s;
  s.cm().RegisterClass("Lod_K", "Object_K", Lod_K::NewObject);
  s.cm().RegisterClass("LodData_K", "ObjectData_K", LodData_K::NewObject);
  SkelRecord r;
  const int sol = r.AddBone(Name_K("SOL").id, -1, 0, 0.1f, 0);
  // HIPS hangs from SOL, so its rest height adds up along the chain: 0.1 + 1 = 1.1 in the
  // skeleton's own space.
  r.AddBone(Name_K("HIPS").id, sol, 0, 1, 0);
  Skel_K* skel = s.Load("HERO", r);
  ASSERT_NE(skel, nullptr);
  auto* lod = static_cast<Lod_K*>(s.cm().GetPtr(s.cm().NewObject(Name_K("Lod_K"), Name_K("HERO_LOD"))));
  auto* datas = static_cast<LodData_K*>(s.cm().GetPtr(s.cm().NewObject(Name_K("LodData_K"), Name_K("HERO_DATA"))));
  ObjectSystemScope::Roots().push_back(lod->GetHandle());
  ObjectSystemScope::Roots().push_back(datas->GetHandle());
  // The skeleton stands as the first level of the data, one of the two places the shadow sphere is
  // expected to find it.
  datas->GetLevels().Add(skel->GetHandle());
  auto* root = new SphereColNode_K;
  root->sphere = Sphere_K({1, 0, 0}, 1);
  root->bone = 25;  // HIPS
  lod->SetSphereTree(root);

  Node_K* node = s.scene().NewNode("HERO_NODE");
  node->SetObject(lod);
  node->SetTranslation(Vec3f(10, 0, 0));
  node->SetScale(2.0f);
  node->Changed();
  node->Update(nullptr, nullptr);
  // Through the first level's skeleton, then with the skeleton as the data.
  for (const BaseObject_KHdl& data : {datas->GetHandle(), skel->GetHandle()}) {
    node->SetObjectDatas(data);
    Sphere_K out({0, 0, 0}, 0);
    ASSERT_TRUE(lod->GetWorldShadowSphere(node, out));
    EXPECT_NEAR(out.center.x, 12.0f, 1e-5f);
    // The bone's height of 1.1 times the node's scale of 2 gives 2.2. Without the bone the centre
    // would stay at the node's height of 0, which is what the last check expects for an unknown
    // id.
    EXPECT_NEAR(out.center.y, 2.2f, 1e-5f);
    EXPECT_NEAR(out.radius, 2.0f, 1e-5f);
  }
  // A bone id the skeleton lacks stays on the node.
  root->bone = 1;
  Sphere_K out({0, 0, 0}, 0);
  ASSERT_TRUE(lod->GetWorldShadowSphere(node, out));
  EXPECT_NEAR(out.center.y, 0.0f, 1e-5f);
}

// ------------------------------------------------------------- records

namespace {

// The links are read before the data, and the limit is moved to the buffer in use each time. True
// means that Load used up the data exactly; the end of the links is not compared.
bool LoadLod(LodScope& scene, Lod_K& lod, const LodResource& res) {
  void* cursor = const_cast<uint8_t*>(res.links.data());
  scene.cm().SetLoadLimit(res.links.data() + res.links.size());
  lod.LoadLinks(&cursor);
  cursor = const_cast<uint8_t*>(res.data.data());
  scene.cm().SetLoadLimit(res.data.data() + res.data.size());
  lod.Load(&cursor);
  scene.cm().SetLoadLimit(nullptr);
  return static_cast<uint8_t*>(cursor) == res.data.data() + res.data.size();
}

}  // namespace

TEST(Lod_KTest, LodBoxRecordLoadsItsBoxAndLevel) {
  LodScope scene;
  Lod_K* lod = scene.NewLod("box");
  const float centre[3] = {1, 2, 3}, half[3] = {0.5f, 1, 2};
  const LodResource res = WriteLodBox(Name_K("box").id, Name_K("boxmesh").id, centre, half, 0x40);
  ASSERT_TRUE(LoadLod(scene, *lod, res));
  EXPECT_EQ(lod->GetType(), OBJ_TYPE_LOD);
  ASSERT_EQ(lod->GetBoxes().GetSize(), 1);
  const BoxCol_K& b = lod->GetBoxes()[0];
  EXPECT_EQ(b.box.GetCenter(), Vec3f(1, 2, 3));
  EXPECT_EQ(b.box.GetHalf(), Vec3f(0.5f, 1, 2));
  EXPECT_EQ(b.flags, 0x40u);
  ASSERT_EQ(lod->GetLevels().GetSize(), 1);
  // The mesh is not in this scope, so the level is compared by the raw id that was written.
  EXPECT_EQ(lod->GetLevels()[0].GetWord(), Name_K("boxmesh").id);
  EXPECT_EQ(lod->GetSpheres().GetSize(), 0);
  EXPECT_EQ(lod->GetSphereTree(), nullptr);
  EXPECT_EQ(lod->GetLevelFactor(), 1.0f);
  // The sphere must at least reach the corners of the box, whose half diagonal is the root of 0.25
  // + 1 + 4, about 2.29.
  EXPECT_GE(lod->GetBSphere().radius, std::sqrt(0.25f + 1 + 4) - 1e-5f);
}

TEST(Lod_KTest, FullRecordLoadsEveryField) {
  LodScope scene;
  Lod_K* lod = scene.NewLod("full");
  LodRecord r;
  r.hasTree = true;
  r.treeBone = 3;
  // Slot 3 of the tree's sphere is its radius, after the three numbers of the centre.
  r.treeSphere[3] = 9;
  r.spheres.push_back(LodSphereRecord{{1, 2, 3, 4}, 5, 6});
  r.cylinders.push_back(LodCylindreRecord{{0, 0, 0, 2, 0, 1, 0, 0, 1}, 8, 9});
  r.nearFade = 2;
  r.farCut = 50;
  r.levelFactor = 10;
  r.levels = {11, 12, 13};
  r.further = 14;
  // No getter is checked for the sounds, but the table is still covered: LoadLod returns true when
  // the data was read to its last byte.
  r.sounds = {{1, 77}};
  LodResource res;
  ObjectHeaderRecord h;
  h.name = Name_K("full").id;
  res.links = WriteObjectHeader(h);
  res.data = WriteLodRecord(r);
  ASSERT_TRUE(LoadLod(scene, *lod, res));
  ASSERT_NE(lod->GetSphereTree(), nullptr);
  EXPECT_EQ(lod->GetSphereTree()->bone, 3);
  EXPECT_EQ(lod->GetSphereTree()->sphere.radius, 9.0f);
  ASSERT_EQ(lod->GetSpheres().GetSize(), 1);
  EXPECT_EQ(lod->GetSpheres()[0].flags, 5u);
  EXPECT_EQ(lod->GetSpheres()[0].name.id, 6u);
  ASSERT_EQ(lod->GetCylinders().GetSize(), 1);
  EXPECT_EQ(lod->GetCylinders()[0].cyl.height, 2.0f);
  EXPECT_EQ(lod->GetNearFade(), 2.0f);
  EXPECT_EQ(lod->GetFarCut(), 50.0f);
  EXPECT_EQ(lod->GetLevelFactor(), 10.0f);
  EXPECT_EQ(lod->GetLevels().GetSize(), 3);
  EXPECT_EQ(lod->GetFurther().GetWord(), 14u);
}

TEST(Lod_KTest, BadRecordsAreReportedAndDropped) {
  struct Case {
    const char* what;
    // Counts to write in place of the true ones; -1 keeps the true count.
    int64_t levelCount, boxCount;
    std::vector<std::pair<uint32_t, uint32_t>> sounds;
    std::size_t cut;  // bytes taken off the end; SIZE_MAX: keep only 6
  };
  const Case cases[] = {
      {"level count past the record", 100000, -1, {}, 0},
      {"huge level count", 0xFFFFFFFFll, -1, {}, 0},
      {"box count past the record", -1, 5000, {}, 0},
      {"sound table past the record", -1, -1, {{1, 2}}, 8},
      {"cut short", -1, -1, {}, 3},
      {"cut in the tree", -1, -1, {}, SIZE_MAX},
  };
  for (const Case& c : cases) {
    LodScope scene;
    Lod_K* lod = scene.NewLod("bad");
    LodRecord r;
    // The record holds a tree, two boxes and two levels, so every kind checked at the end has
    // something to lose when the load fails.
    r.hasTree = true;
    r.boxes.resize(2);
    r.levels = {1, 2};
    r.levelCountOverride = c.levelCount;
    r.boxCountOverride = c.boxCount;
    r.sounds = c.sounds;
    LodResource res;
    ObjectHeaderRecord h;
    h.name = Name_K("bad").id;
    res.links = WriteObjectHeader(h);
    res.data = WriteLodRecord(r);
    // The sound table case takes off 8 bytes, the size of its one pair of 32-bit numbers, while
    // the stored count still promises it. A cut of 3 ends the data inside a 32-bit value.
    res.data.resize(c.cut == SIZE_MAX ? 6 : res.data.size() - c.cut);
    LoadLod(scene, *lod, res);
    EXPECT_TRUE(scene.ConsoleSaid("bad record, dropped")) << c.what;
    // Whatever was read before the failure has to go too, so a bad record leaves an empty lod and
    // never a half-filled one.
    EXPECT_EQ(lod->GetBoxes().GetSize(), 0) << c.what;
    EXPECT_EQ(lod->GetLevels().GetSize(), 0) << c.what;
    EXPECT_EQ(lod->GetSphereTree(), nullptr) << c.what;
  }
}

TEST(Lod_KTest, AMoverSphereWithoutExtentIsRefused) {
  for (const float radius : {0.0f, -1.0f, 0.5f}) {
    LodScope scene;
    Lod_K* lod = scene.NewLod("mover");
    LodRecord r;
    r.spheres.push_back(LodSphereRecord{{0, 1, 0, radius}, 0, Name_K("DURL").id});
    // Other spheres may be points.
    r.spheres.push_back(LodSphereRecord{{0, 1, 0, 0}, 0, Name_K("COLLECT").id});
    LodResource res;
    ObjectHeaderRecord h;
    h.name = Name_K("mover").id;
    res.links = WriteObjectHeader(h);
    res.data = WriteLodRecord(r);
    LoadLod(scene, *lod, res);
    // Written as a negated test so that a radius that is not a number would count as refused as
    // well.
    const bool refused = !(radius > 0);
    EXPECT_EQ(scene.ConsoleSaid("mover sphere DURL of radius"), refused) << radius;
    // A refusal drops the whole record: the COLLECT sphere is gone too, giving 0 and not 1. At
    // radius 0.5 both stay, which shows that a COLLECT sphere of radius 0 is accepted.
    EXPECT_EQ(lod->GetSpheres().GetSize(), refused ? 0 : 2) << radius;
  }
}

}  // namespace lod_ktest
