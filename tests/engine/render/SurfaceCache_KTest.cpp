#include "engine/render/SurfaceCache_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/GfxTestUtil.h"
#include "tests/support/ProgramFixture.h"

namespace surfacecache_ktest {

namespace {

// An owner of a row of patch slots, as a surface keeps them.
struct Owner : SurfaceCacheOwner_K {
  explicit Owner(long n) : slots(n, SurfaceCache_K::kNoEntry) {}
  void ClearCacheSlot(unsigned short patch) override { slots.at(patch) = SurfaceCache_K::kNoEntry; }
  std::vector<unsigned short> slots;
};

class SurfaceCache_KTest : public HostFixture {
 protected:
  // Asks for an entry for patch i; the result of GetEntry.
  long Take(Owner& o, long i, long level = 3) {
    SurfaceCacheGCEntry_K* e = nullptr;
    const long r = cache.GetEntry(&o, o.slots[i], static_cast<unsigned short>(i), level, &e);
    if (r >= 0) {
      EXPECT_NE(e, nullptr);
      EXPECT_EQ(e->GetNbVertices(), (level + 1) * (level + 1));
    }
    return r;
  }
  SurfaceCache_K cache;
};

TEST_F(SurfaceCache_KTest, EntriesComeInOrderAndASecondBankStartsAt128) {
  Owner o(130);
  EXPECT_EQ(Take(o, 0), 1);
  EXPECT_EQ(o.slots[0], 0);
  EXPECT_EQ(cache.GetNbBanks(), 1);
  EXPECT_EQ(cache.GetTotal(), 128);
  for (long i = 1; i < 129; ++i) ASSERT_EQ(Take(o, i), 1);
  EXPECT_EQ(o.slots[127], 127);
  EXPECT_EQ(o.slots[128], 128) << "the 129th concurrent entry";
  EXPECT_EQ(cache.GetNbBanks(), 2);
  EXPECT_EQ(cache.GetTotal(), 256);
  const CacheStateFrame_K* s = cache.GetState(128);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->slot, 128);
  EXPECT_EQ(s->owner, &o);
}

TEST_F(SurfaceCache_KTest, APatchDrawnEveryFrameKeepsItsEntryAndOneLeftThreeUpdatesLosesIt) {
  Owner o(2);
  ASSERT_EQ(Take(o, 0), 1);
  ASSERT_EQ(Take(o, 1), 1);
  const unsigned short kept = o.slots[0];
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_EQ(Take(o, 0), 0) << "already filled, frame " << frame;
    EXPECT_EQ(o.slots[0], kept);
    cache.Age();
    // Patch 1 is not drawn: two updates leave it, the third frees it.
    EXPECT_EQ(o.slots[1] != SurfaceCache_K::kNoEntry, frame < 2) << frame;
  }
  EXPECT_EQ(Take(o, 1), 1) << "its next draw fills a new entry";
}

TEST_F(SurfaceCache_KTest, EmptyBanksAreReleasedFromTheEndAndTheFirstOnlyWhenAlone) {
  Owner o(200);
  for (long i = 0; i < 200; ++i) ASSERT_EQ(Take(o, i), 1);
  ASSERT_EQ(cache.GetNbBanks(), 2);
  // Keep only the first bank's patch 0 drawn: the second bank empties.
  for (int frame = 0; frame < 3; ++frame) {
    Take(o, 0);
    cache.Age();
  }
  EXPECT_EQ(cache.GetNbBanks(), 1) << "the empty last bank went at that update";
  EXPECT_EQ(cache.GetTotal(), 128);
  EXPECT_NE(o.slots[0], SurfaceCache_K::kNoEntry);
  for (int frame = 0; frame < 3; ++frame) cache.Age();
  EXPECT_EQ(cache.GetNbBanks(), 0);
  EXPECT_EQ(cache.GetTotal(), 0);

  // An empty first bank stays while a later one is in use.
  for (long i = 0; i < 129; ++i) ASSERT_EQ(Take(o, i), 1);
  for (long i = 0; i < 128; ++i) cache.FreeEntry(o.slots[i]);
  for (long i = 0; i < 128; ++i) EXPECT_EQ(o.slots[i], SurfaceCache_K::kNoEntry);
  Take(o, 128);
  cache.Age();
  EXPECT_EQ(cache.GetNbBanks(), 2);
}

TEST_F(SurfaceCache_KTest, ANewEntryTakesTheFirstBankWithRoomHoweverItsRoomCameBack) {
  Owner o(400);
  for (long i = 0; i < 300; ++i) ASSERT_EQ(Take(o, i), 1);
  ASSERT_EQ(cache.GetNbBanks(), 3);
  // Room comes back in the second bank by ageing (patch 200 is the only one
  // left undrawn) and in the first by a freed entry.
  for (int frame = 0; frame < 3; ++frame) {
    for (long i = 0; i < 300; ++i)
      if (i != 200) Take(o, i);
    cache.Age();
  }
  ASSERT_EQ(o.slots[200], SurfaceCache_K::kNoEntry);
  const unsigned short early = o.slots[5];
  cache.FreeEntry(early);
  ASSERT_EQ(Take(o, 300), 1);
  EXPECT_EQ(o.slots[300], early) << "the first bank's room first";
  ASSERT_EQ(Take(o, 301), 1);
  EXPECT_EQ(o.slots[301], 200) << "then the second bank's";
  ASSERT_EQ(Take(o, 302), 1);
  EXPECT_GE(o.slots[302], 256) << "then the third bank";
  // Every slot still names its own patch's entry.
  for (long i = 0; i <= 302; ++i) {
    if (o.slots[i] == SurfaceCache_K::kNoEntry) continue;
    const CacheStateFrame_K* st = cache.GetState(o.slots[i]);
    ASSERT_NE(st, nullptr) << i;
    EXPECT_EQ(st->slot, i);
  }
  // Released from the end and grown again, the banks are found anew.
  for (int frame = 0; frame < 3; ++frame) {
    Take(o, 0);
    cache.Age();
  }
  ASSERT_EQ(cache.GetNbBanks(), 1);
  for (long i = 1; i < 200; ++i) ASSERT_EQ(Take(o, i), 1);
  EXPECT_EQ(cache.GetNbBanks(), 2);
  EXPECT_EQ(cache.GetState(o.slots[199])->slot, 199);
  EXPECT_EQ(cache.GetState(256), nullptr) << "beyond the banks";
}

TEST_F(SurfaceCache_KTest, TheCacheRefusesA512thBank) {
  Owner o(SurfaceCache_K::kMaxBanks * SurfaceCache_K::kBankSize + 1);
  for (long i = 0; i < SurfaceCache_K::kMaxBanks * SurfaceCache_K::kBankSize; ++i) ASSERT_EQ(Take(o, i, 1), 1);
  EXPECT_EQ(cache.GetTotal(), 65408);
  EXPECT_EQ(Take(o, static_cast<long>(o.slots.size()) - 1, 1), -1);
  EXPECT_EQ(o.slots.back(), SurfaceCache_K::kNoEntry);
  EXPECT_EQ(cache.GetTotal(), 65408) << "the total does not wrap";
}

// The strip of an (n + 1)² grid, as the list must hold it: five equal index
// bytes per vertex, each row's vertex before the next row's, so that the
// triangles turn clockwise seen from the side the patch's collision faces
// look to.
std::vector<long> Strip(long n) {
  std::vector<long> s;
  for (long r = 0; r < n; ++r) {
    long i = r * (n + 1);
    for (long c = 0; c <= n; ++c, ++i) {
      s.push_back(i);
      s.push_back(i + n + 1);
    }
    --i;
    if (r != n - 1) {
      s.push_back(i + n + 1);
      s.push_back(i + 1);
    }
  }
  return s;
}

TEST_F(SurfaceCache_KTest, TheSharedListsHoldOneStripOfFiveIndexBytesPerVertex) {
  auto device = gfxtest::OpenDevice(host::gfx::Kind::Recording);
  ASSERT_NE(device, nullptr);
  cache.Reset();
  struct Case {
    long n, vertices;
  };
  for (const Case c : {Case{3, 28}, Case{8, 158}}) {
    const DisplayList_K& list = SurfaceCacheGCEntry_K::ListOf(c.n);
    ASSERT_GT(list.GetCurSize(), 0) << c.n;
    const uint8_t* b = list.GetData();
    EXPECT_EQ(b[0], 0x98) << "a strip in format 0";
    EXPECT_EQ((b[1] << 8) | b[2], c.vertices);
    const std::vector<long> expect = Strip(c.n);
    ASSERT_EQ(static_cast<long>(expect.size()), c.vertices);
    long most = 0;
    for (long v = 0; v < c.vertices; ++v) {
      for (int k = 0; k < 5; ++k) ASSERT_EQ(b[3 + 5 * v + k], expect[v]) << "n " << c.n << " vertex " << v;
      most = std::max(most, expect[v]);
    }
    EXPECT_EQ(most, (c.n + 1) * (c.n + 1) - 1);
    for (long k = 3 + 5 * c.vertices; k < list.GetCurSize(); ++k) EXPECT_EQ(b[k], 0) << "padding";
    EXPECT_LE(list.GetCurSize(), list.GetSize());
  }
  DisplayList_K big;
  SurfaceCache_K::BuildDisplayList(big, 15);
  EXPECT_EQ(big.GetCurSize(), 0) << "indices past 255 are refused";
}

}  // namespace

}  // namespace surfacecache_ktest
