#include "engine/geometry/ColTriangleCache_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/program/Globals.h"

namespace coltrianglecache_ktest {

namespace {

using Cache = ColTriangleCache_K;

std::unique_ptr<Cache> Flushed() {
  auto c = std::make_unique<Cache>();
  c->Flush();
  return c;
}

// The records of a list from its first, in order.
std::vector<long> List(Cache& c, long first) {
  std::vector<long> out;
  for (long i = first; i != -1 && out.size() <= 1024; i = c.GetTri(i)->next) out.push_back(i);
  return out;
}

std::vector<long> Range(long from, long to) {
  std::vector<long> v;
  for (long i = from; i < to; ++i) v.push_back(i);
  return v;
}

// Key pairs that land in different hash slots.
uint32_t Key(uint32_t i) { return 0x1000u + i * 4u; }

TEST(ColTriangleCache_KTest, AfterFlushNothingAnswersAndTheFreeListHoldsEveryRecordInOrder) {
  auto c = Flushed();
  for (uint32_t k : {0u, 1u, 77u, 0xFFFFFFFFu}) EXPECT_EQ(c->Get(k, 4 * k), nullptr);
  EXPECT_EQ(c->GetFreeCount(), 1024u);
  EXPECT_EQ(List(*c, c->GetFreeHead()), Range(0, 1024));
  EXPECT_EQ(c->GetTri(1024), nullptr);
  EXPECT_EQ(c->GetTri(-1), nullptr);
  // Flushing again forgets what it held.
  c->GetNew(Key(1), 0, 10);
  c->Flush();
  EXPECT_EQ(c->Get(Key(1), 0), nullptr);
  EXPECT_EQ(List(*c, c->GetFreeHead()), Range(0, 1024));
  // Before its first flush the cache answers nothing and hands out nothing.
  Cache raw;
  EXPECT_EQ(raw.Get(1, 2), nullptr);
  EXPECT_EQ(raw.GetNew(1, 2, 3), nullptr);
}

TEST(ColTriangleCache_KTest, OneKeyPairHasOneEntryAndACollidingPairEvictsIt) {
  auto c = Flushed();
  Cache::Entry* e = c->GetNew(Key(1), 8, 5);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(c->Get(Key(1), 8), e);
  EXPECT_EQ(List(*c, e->first), Range(0, 5));
  EXPECT_EQ(c->GetFreeCount(), 1019u);
  EXPECT_EQ(c->GetFreeHead(), 5);
  // Asked anew, the pair's old entry gives its records back first.
  Cache::Entry* again = c->GetNew(Key(1), 8, 3);
  EXPECT_NE(again, e);
  EXPECT_EQ(c->Get(Key(1), 8), again);
  EXPECT_EQ(e->first, -1);
  EXPECT_EQ(List(*c, again->first), Range(0, 3));
  EXPECT_EQ(c->GetFreeCount(), 1021u);
  // Same sum of keys, same slot.
  ASSERT_EQ(c->Hash(Key(1) + 1, 7), c->Hash(Key(1), 8));
  Cache::Entry* other = c->GetNew(Key(1) + 1, 7, 2);
  EXPECT_EQ(c->Get(Key(1), 8), nullptr);
  EXPECT_EQ(c->Get(Key(1) + 1, 7), other);
  EXPECT_EQ(c->GetFreeCount(), 1022u);
  // A pair whose slot holds another pair is not found.
  EXPECT_EQ(c->Get(Key(1) + 2, 6), nullptr);
}

TEST(ColTriangleCache_KTest, AShortFreeListEvictsTheOldestOneByOne) {
  auto c = Flushed();
  Cache::Entry* e[3];
  for (uint32_t i = 0; i < 3; ++i) e[i] = c->GetNew(Key(i), 0, 300);
  EXPECT_EQ(c->GetFreeCount(), 124u);
  EXPECT_EQ(c->GetOldest(), 0u);
  // 500 needs the two oldest back: the first gives 424, not enough.
  Cache::Entry* big = c->GetNew(Key(3), 0, 500);
  EXPECT_EQ(c->Get(Key(0), 0), nullptr);
  EXPECT_EQ(c->Get(Key(1), 0), nullptr);
  EXPECT_EQ(c->Get(Key(2), 0), e[2]);
  EXPECT_EQ(c->Get(Key(3), 0), big);
  EXPECT_EQ(c->GetOldest(), 2u);
  EXPECT_EQ(c->GetNext(), 4u);
  EXPECT_EQ(c->GetFreeCount(), 224u);
  // Each freed list went in front of the free list: the second's records
  // come first, then the first's.
  std::vector<long> taken = Range(300, 600), rest = Range(0, 200);
  taken.insert(taken.end(), rest.begin(), rest.end());
  EXPECT_EQ(List(*c, big->first), taken);
  std::vector<long> free = Range(200, 300), tail = Range(900, 1024);
  free.insert(free.end(), tail.begin(), tail.end());
  EXPECT_EQ(List(*c, c->GetFreeHead()), free);
  // A hole left by a collision is stepped over when the oldest goes.
  c->GetNew(Key(4), 0, 100);               // ring 4
  c->GetNew(Key(3) + 1, 0xFFFFFFFFu, 1);  // ring 5, evicting ring 3 from its slot
  EXPECT_EQ(c->Get(Key(3), 0), nullptr);
  EXPECT_EQ(c->GetFreeCount(), 623u);
  c->GetNew(Key(6), 0, 900);  // ring 6 needs only the oldest, ring 2
  EXPECT_EQ(c->Get(Key(2), 0), nullptr);
  EXPECT_NE(c->Get(Key(4), 0), nullptr);
  EXPECT_EQ(c->GetOldest(), 4u);
  EXPECT_EQ(c->GetFreeCount(), 23u);
}

TEST(ColTriangleCache_KTest, TheRingHandsOutEntriesInTurnEvictingTheOneItComesBackTo) {
  auto c = Flushed();
  for (uint32_t i = 0; i < 256; ++i) ASSERT_NE(c->GetNew(Key(i), 0, 1), nullptr);
  EXPECT_EQ(c->GetNext(), 0u);
  EXPECT_EQ(c->GetOldest(), 0u);
  c->GetNew(Key(256), 0, 1);
  EXPECT_EQ(c->Get(Key(0), 0), nullptr);
  EXPECT_NE(c->Get(Key(1), 0), nullptr);
  EXPECT_EQ(c->GetOldest(), 1u);
  EXPECT_EQ(c->GetFreeCount(), 1024u - 256u);
}

TEST(ColTriangleCache_KTest, MoreThanTheWholeCacheIsRefusedWithNothingChanged) {
  auto c = Flushed();
  Cache::Entry* kept = c->GetNew(Key(1), 0, 10);
  EXPECT_EQ(c->GetNew(Key(2), 0, 1025), nullptr);
  EXPECT_EQ(c->Get(Key(1), 0), kept);
  EXPECT_EQ(c->GetFreeCount(), 1014u);
  EXPECT_NE(c->GetNew(Key(2), 0, 1024), nullptr);  // the whole cache is fine
  EXPECT_EQ(c->Get(Key(1), 0), nullptr);
  EXPECT_EQ(c->GetFreeCount(), 0u);
}

CollisionFastTriangle_K Small() {
  // Around the origin in the plane y = 0, facing +y, radius about 1.
  CollisionFastTriangle_K t;
  t.Set(Vec4f(-1, 0, -1, 1), Vec4f(-1, 0, 1, 1), Vec4f(1, 0, -1, 1));
  return t;
}

TEST(SphereVsFastTriPenTest, PrefiltersByThePlaneTheBoundingSphereAndTheDisabledByte) {
  SetTriangleContactModeWord(&gData.ColMode);
  const CollisionFastTriangle_K tri = Small();
  CollisionFastTriangle_K off = tri;
  off.disabled = 1;
  struct Case {
    const char* what;
    Vec3f c;
    uint32_t mode;
    const CollisionFastTriangle_K* t;
    bool hit;
  };
  const Case cases[] = {
      {"over the face", {-0.3f, 0.3f, -0.3f}, 0, &tri, true},
      {"a radius in front", {-0.3f, 0.5f, -0.3f}, 0, &tri, false},
      {"sunk 0.55: pushed through the back", {-0.3f, -0.55f, -0.3f}, 0, &tri, true},
      {"sunk 0.55, mode 1: wholly behind", {-0.3f, -0.55f, -0.3f}, 1, &tri, false},
      {"in the plane, past the bounding sphere", {3, 0, 0}, 0, &tri, false},
      {"disabled", {-0.3f, 0.3f, -0.3f}, 0, &off, false},
  };
  for (const Case& k : cases) {
    gData.ColMode = k.mode;
    PENETRATION pen;
    EXPECT_EQ(SphereVsFastTriPen(Sphere_K(k.c, 0.5f), *k.t, pen, true), k.hit) << k.what;
    EXPECT_EQ(pen.depth, 0.0f) << k.what;  // test only
  }
  gData.ColMode = 0;
  // Not test-only, a centre in front is measured as one on or behind the
  // plane: to the face pushed 0.2 towards it.
  PENETRATION pen;
  ASSERT_TRUE(SphereVsFastTriPen(Sphere_K({-0.3f, 0.3f, -0.3f}, 0.5f), tri, pen, false));
  EXPECT_NEAR(pen.depth, 0.4f, 1e-5f);
}

}  // namespace

}  // namespace coltrianglecache_ktest
