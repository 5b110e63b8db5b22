/*
 * Runs particle effects from their records to their live instances. The shared Particles_K holds
 * what is read once, the emitters, the plane frames and the materials, while each ParticlesData_K
 * holds an instance's clusters, planes, bounding sphere and pool handles. A ParticlesScope loads
 * the records and ties object, data and node together; Changed and Update on the node, or a direct
 * UpdateObject, then refresh the world planes and the sphere. Collision queries go against the
 * clusters, and Reset reserves the instance's entries in the pool.
 */
#include "engine/render/Particles_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/ParticlesData_K.h"
#include "tests/support/ParticlesScope.h"
#include "tools/bigfile/BigFileWriter.h"

namespace particles_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// A frame turned a quarter about z (its Y axis along world -x) at (1, 2, 3).
std::array<float, 16> TiltedFrame() { return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}; }

// The first emitter has a pool of 64 and keys to read back; the second exists for its negative
// pool size. Both name the same material animation, and the single frame is the source of one
// plane.
ParticlesRecord TwoEmitters() {
  ParticlesRecord r;
  ParticlesEmitterRecord a = PlainEmitter(0x1 | 0x400, 64, 20, 2.0f);
  a.speed = 3.0f;
  a.shape[0] = 0.25f;
  a.reflex0 = 0.5f;
  // Added after PlainEmitter has set the other bits, and absent from the second emitter, so
  // HasEmittersFlag finds it in one of the two.
  a.flag |= 0x100;
  a.emitColor = {{0, {255, 128, 0}}, {1, {0, 0, 255}}};
  // The components differ just in the second, 0.5, which the reading test looks at as sx.y.
  a.partSxRVA = {{0, {ParticlesKey(1), ParticlesKey(0.5f), ParticlesKey(1), ParticlesKey(1)}}};
  a.materialAnim = Id("FX_ANIM");
  r.emitters.push_back(a);
  ParticlesEmitterRecord b = PlainEmitter(0x80, -5, 4, 1.0f);  // a negative pool reserves nothing
  b.materialAnim = Id("FX_ANIM");
  r.emitters.push_back(b);
  r.planes.push_back(TiltedFrame());
  r.word = 0x12345678;
  return r;
}

TEST(Particles_KTest, AnEffectReadsItsEmittersKeyframersPlanesAndMaterialsFieldByField) {
  ParticlesScope scope;
  MaterialAnim_K* anim = scope.AddMaterialAnim("FX_ANIM", 5);
  const ParticlesRecord r = TwoEmitters();
  const std::vector<uint8_t> bytes = WriteParticlesRecord(r);
  long consumed = 0;
  auto* p = scope.Load<Particles_K>("Particles_K", "FX", nullptr, bytes, &consumed);
  ASSERT_NE(p, nullptr);
  // The cursor ends exactly at the end of the record: the reader neither leaves bytes behind nor
  // runs over.
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  EXPECT_EQ(p->GetType(), OBJ_TYPE_PARTICLES);
  ASSERT_EQ(p->GetEmitters().GetSize(), 2);
  const ParticlesEle_K& a = p->GetEmitters()[0];
  EXPECT_EQ(a.GetMaxQuantity(), 64);
  EXPECT_EQ(a.EmitRate, 20);
  EXPECT_FLOAT_EQ(a.Speed, 3.0f);
  EXPECT_FLOAT_EQ(a.Shape0, 0.25f);
  EXPECT_FLOAT_EQ(a.Life, 2.0f);
  EXPECT_FLOAT_EQ(a.GetReflex0(), 0.5f);
  EXPECT_EQ(a.GetFlag(), 0x1u | 0x400 | 0x100);
  EXPECT_EQ(a.EmitColor.GetNbKeys(), 2);
  Vec3f c(0, 0, 0);
  a.EmitColor.GetValue(0.5f, c, 1);
  // Halfway between the keys (255, 128, 0) and (0, 0, 255), red and blue are both 127.5.
  EXPECT_NEAR(c.x, 127.5f, 1e-3f);
  EXPECT_NEAR(c.z, 127.5f, 1e-3f);
  Vec4f sx(0, 0, 0, 0);
  a.GetPartSxRVA().GetValue(0.0f, sx, 1);
  EXPECT_FLOAT_EQ(sx.y, 0.5f);
  // The record names an animation, but the emitter ends up with the material that this animation
  // works on.
  EXPECT_EQ(a.Material, anim->GetMaterial());
  EXPECT_EQ(p->GetEmitters()[1].GetMaxQuantity(), 0);
  ASSERT_EQ(p->GetPlanes().GetSize(), 1);
  // Row 3 of the frame is its position (1, 2, 3), so element 1 is the y of 2.
  EXPECT_FLOAT_EQ(p->GetPlanes()[0][3][1], 2.0f);
  EXPECT_EQ(p->GetExtraWord(), 0x12345678u);
  EXPECT_TRUE(p->HasEmittersFlag(0x100));
  EXPECT_FALSE(p->HasEmittersFlag(0x200));
}

TEST(Particles_KTest, RecordsThatDoNotHoldTogetherAreReportedAndLeaveNoEmitters) {
  ParticlesScope scope;
  ParticlesRecord huge = TwoEmitters();
  // The count claims a million emitters while the bytes of two follow.
  huge.countOverride = 1000000;
  std::vector<uint8_t> cut = WriteParticlesRecord(TwoEmitters());
  cut.resize(cut.size() - 30);  // inside the planes
  const char* names[] = {"HUGE_COUNT", "CUT_SHORT"};
  int k = 0;
  for (const std::vector<uint8_t>& bytes : {WriteParticlesRecord(huge), cut}) {
    auto* p = scope.Load<Particles_K>("Particles_K", names[k++], nullptr, bytes);
    ASSERT_NE(p, nullptr);
    // The short record breaks off after the emitters, yet they are given up as well: the object is
    // either filled completely or left empty.
    EXPECT_EQ(p->GetEmitters().GetSize(), 0);
    EXPECT_EQ(p->GetPlanes().GetSize(), 0);
  }
  EXPECT_TRUE(scope.ConsoleSaid("Particles_K"));

  // The data: an odd plane value count drops the last value; counts beyond
  // the record read nothing; negative pool sizes reserve nothing.
  ParticlesDataRecord d;
  d.poolSizes = {8, -3};
  // The values go in pairs, so the first two are kept and (5, 5, 5) is left over. GetPlanes counts
  // values, not pairs, hence the 2 below.
  d.planes = {{0, 0, 0}, {0, 1, 0}, {5, 5, 5}};
  auto* data = scope.Load<ParticlesData_K>("ParticlesData_K", "ODD", nullptr, WriteParticlesDataRecord(d));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->GetElements().GetSize(), 2);
  EXPECT_EQ(data->GetElements()[0].PoolSize, 8);
  EXPECT_EQ(data->GetElements()[1].PoolSize, 0);
  EXPECT_EQ(data->GetPlanes().GetSize(), 2);
  EXPECT_TRUE(scope.ConsoleSaid("do not make pairs"));
  d.planeCountOverride = 100000;
  data = scope.Load<ParticlesData_K>("ParticlesData_K", "HUGE", nullptr, WriteParticlesDataRecord(d));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetPlanes().GetSize(), 0);
}

TEST(Particles_KTest, PlanesFollowTheNodeUnlessFrozenAndWithoutFramesTheDataKeepsThePlanesItRead) {
  ParticlesScope scope;
  ParticlesRecord r = TwoEmitters();
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r), Vec3f(10, 0, 0));
  ASSERT_NE(fx.data, nullptr);
  // The flag asks for the object to be refreshed at the next Update; the planes are looked at
  // after that.
  fx.node->Changed(Node_K::NF_UPDATE_OBJECT);
  fx.node->Update();
  const ParticlesPlanes_K& planes = fx.data->GetPlanes();
  ASSERT_EQ(planes.GetSize(), 2);
  // One frame gives two values. The first is its position moved by the node, 1 + 10 = 11, and the
  // second its Y axis as the normal, which points along -x.
  EXPECT_NEAR(planes[0].x, 11.0f, 1e-5f);
  EXPECT_NEAR(planes[0].y, 2.0f, 1e-5f);
  EXPECT_NEAR(planes[1].x, -1.0f, 1e-5f);
  EXPECT_NEAR(planes[1].y, 0.0f, 1e-5f);

  // Frozen: moving the node leaves them.
  fx.data->SetFlags(fx.data->GetFlags() | ParticlesData_K::DF_FROZEN_PLANES);
  fx.node->SetTranslation(Vec3f(20, 0, 0));
  fx.node->Changed();
  fx.node->Update();
  // Had the planes followed the node to x = 20, this would be 21.
  EXPECT_NEAR(planes[0].x, 11.0f, 1e-5f);

  // No frames: the planes read with the data stay.
  ParticlesRecord flat = TwoEmitters();
  // Without a frame there is nothing to compute planes from, so an update must leave those read
  // with the data. The node stands at (5, 5, 5) so that a shift would show.
  flat.planes.clear();
  ParticlesDataRecord d = DataFor(flat);
  d.planes = {{0, 1, 0}, {0, 1, 0}};
  ParticlesEffect kept = scope.NewEffect("KEPT", flat, d, Vec3f(5, 5, 5));
  kept.node->Changed(Node_K::NF_UPDATE_OBJECT);
  kept.node->Update();
  ASSERT_EQ(kept.data->GetPlanes().GetSize(), 2);
  EXPECT_FLOAT_EQ(kept.data->GetPlanes()[0].y, 1.0f);
  EXPECT_FLOAT_EQ(kept.data->GetPlanes()[0].x, 0.0f);
}

TEST(Particles_KTest, TheBoundingSphereMergesTheClustersAroundTheNode) {
  ParticlesScope scope;
  ParticlesRecord r = TwoEmitters();
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r), Vec3f(0, 0, 0));
  ASSERT_NE(fx.data, nullptr);
  ParticlesSphere_K* a = fx.data->GetElements()[0].GetSphList();
  ParticlesSphere_K* b = fx.data->GetElements()[1].GetSphList();
  // The merge starts from radius 1 at the node. For the cluster at x = 4 the spans -1..1 and 3..5
  // join to -1..5, so centre 2 and radius 3. Adding the second element's cluster, -5..-3, gives
  // -5..5: centre 0 and radius 5.
  struct Case {
    const char* what;
    std::vector<ParticlesSphere_K> first, second;
    Vec3f centre;
    float radius;
  };
  const Case cases[] = {
      {"no cluster: radius 1 around the node", {}, {}, {0, 0, 0}, 1.0f},
      {"same centre: the larger radius", {{{0, 0, 0}, 3.0f, 0, 1}}, {}, {0, 0, 0}, 3.0f},
      {"inside: kept", {{{0.5f, 0, 0}, 0.25f, 0, 1}}, {}, {0, 0, 0}, 1.0f},
      {"around: taken", {{{1, 0, 0}, 5.0f, 0, 1}}, {}, {1, 0, 0}, 5.0f},
      {"apart: both reached", {{{4, 0, 0}, 1.0f, 0, 1}}, {}, {2, 0, 0}, 3.0f},
      {"both elements, in order", {{{4, 0, 0}, 1.0f, 0, 1}}, {{{-4, 0, 0}, 1.0f, 0, 1}}, {0, 0, 0}, 5.0f},
  };
  for (const Case& c : cases) {
    // The clusters live in the instance and would carry over to the next case; each element has
    // eight of them.
    for (long i = 0; i < 8; ++i) a[i] = b[i] = ParticlesSphere_K();
    for (std::size_t i = 0; i < c.first.size(); ++i) a[i] = c.first[i];
    for (std::size_t i = 0; i < c.second.size(); ++i) b[i] = c.second[i];
    fx.object->UpdateObject(fx.node, fx.data);
    // The cases move clusters along x alone, so x is enough to check the centre.
    EXPECT_NEAR(fx.data->GetBSphere().center.x, c.centre.x, 1e-4f) << c.what;
    EXPECT_NEAR(fx.data->GetBSphere().radius, c.radius, 1e-4f) << c.what;
    EXPECT_NEAR(fx.node->GetWorldSphere().radius, c.radius, 1e-4f) << c.what;
  }
}

TEST(Particles_KTest, CollisionsNeedTheParticleBitAndTouchTheFirstClusterOfAnAcceptedMaterial) {
  ParticlesScope scope;
  scope.AddMaterialAnim("FX_ANIM", 0x4);
  ParticlesRecord r = TwoEmitters();
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  ParticlesSphere_K* list = fx.data->GetElements()[0].GetSphList();
  list[0] = {{3, 0, 0}, 0.5f, 0, 4};
  // The query at (0, 3.2, 0) is 0.2 away from this cluster, well within the two radii of 0.5, and
  // more than 4 away from the first.
  list[1] = {{0, 3, 0}, 0.5f, 4, 4};
  list[2].first = -1;
  // The bounding sphere must take in the clusters just written, because a query outside it is
  // turned down before any cluster counts.
  fx.object->UpdateObject(fx.node, fx.data);
  const Sphere_K query({0, 3.2f, 0}, 0.5f);
  // The particle bit sits in the high word of the 64-bit flags, and the material bits in the low
  // word.
  const uint64_t particles = uint64_t{0x10} << 32;
  ColLineResult_K res;
  // A marker: it must still be 77 after a refused query and become -1 with the first hit.
  res.index = 77;
  EXPECT_EQ(fx.object->GetCollisions(fx.node, fx.data, query, Vec3f(0, 0, 0), 0, &res, 1, 0x4, 0), 0)
      << "no particle bit in the high word";
  EXPECT_EQ(res.index, 77);
  // The last argument names the material bits to leave out, and it wins although the same bit is
  // asked for.
  EXPECT_EQ(fx.object->GetCollisions(fx.node, fx.data, query, Vec3f(0, 0, 0), 0, &res, 1, particles | 0x4, 0x4), 0)
      << "the material is excluded";
  EXPECT_EQ(fx.object->GetCollisions(fx.node, fx.data, Sphere_K({50, 0, 0}, 1), Vec3f(0, 0, 0), 0, &res, 1,
                                     particles | 0x4, 0),
            0)
      << "outside the bounding sphere";
  ASSERT_EQ(fx.object->GetCollisions(fx.node, fx.data, query, Vec3f(0, 0, 0), 0, &res, 1, particles | 0x4, 0), 1);
  EXPECT_EQ(res.found, 1);
  EXPECT_EQ(res.flags, particles | 0x4);
  EXPECT_EQ(res.node, fx.node);
  EXPECT_EQ(res.object, fx.object);
  EXPECT_EQ(res.index, -1);
  EXPECT_EQ(res.extra, 0u);
}

TEST(Particles_KTest, InstancesReserveTheirOwnEntriesAndASecondResetDoesNotGrowThePool) {
  ParticlesScope scope;
  ParticlesRecord r = TwoEmitters();
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  ASSERT_NE(fx.data, nullptr);
  ASSERT_EQ(fx.data->GetElements().GetSize(), 2);
  EXPECT_EQ(fx.data->GetElements()[0].PoolSize, 64) << "the emitter's pool size";
  EXPECT_GE(fx.data->GetElements()[0].GetDataHdl(), 0);
  EXPECT_EQ(fx.data->GetElements()[1].GetDataHdl(), -1) << "no pool, no entry";
  for (int i = 0; i < 3; ++i) {
    fx.data->Reset();
    // Reset alone does not show what the pool costs, because the records are reserved at this
    // access.
    ASSERT_NE(scope.pool().UpdateObjectEntry(fx.data->GetElements()[0].GetDataHdl()), nullptr);
  }
  // The counts are taken after three rounds of reset and access, when the pool has reached its
  // working size. One more round must find its entry and records there again.
  const long entries = scope.pool().GetNbEntries(), items = scope.pool().GetNbItems();
  fx.data->Reset();
  ASSERT_NE(scope.pool().UpdateObjectEntry(fx.data->GetElements()[0].GetDataHdl()), nullptr);
  EXPECT_EQ(scope.pool().GetNbEntries(), entries);
  EXPECT_EQ(scope.pool().GetNbItems(), items);

  // Without a pool every handle is -1.
  ParticlesManager_K* pool = gData.ParticlesMgr;
  gData.ParticlesMgr = nullptr;
  fx.data->Reset();
  EXPECT_EQ(fx.data->GetElements()[0].GetDataHdl(), -1);
  // The pool goes back into the global before the scope ends, so the teardown finds the program as
  // it was set up.
  gData.ParticlesMgr = pool;
}

}  // namespace

}  // namespace particles_ktest
