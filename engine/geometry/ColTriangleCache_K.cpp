/*
 * Caches lists of prepared triangles under key pairs, and prefilters triangles against a sphere.
 * Flush sets up the three tables; Get and GetNew answer null until all have their full sizes.
 * GetNew hands out entries round a ring and cuts their records from one shared free list, to which
 * Evict gives them back.
 */
#include "engine/geometry/ColTriangleCache_K.h"

void ColTriangleCache_K::Flush() {
  triangles_.SetSize(kNbTriangles, false);
  hash_.SetSize(kNbHash, false);
  entries_.SetSize(kNbEntries, false);
  hashMask_ = kNbHash - 1;
  ringMask_ = kNbEntries - 1;
  oldest_ = next_ = 0;
  if (!Ready()) {
    freeCount_ = 0;
    freeHead_ = -1;
    return;
  }
  for (long i = 0; i < kNbHash; ++i) hash_[i] = kNoEntry;
  for (long i = 0; i < kNbTriangles; ++i) {
    triangles_[i] = Record{};
    triangles_[i].next = i + 1 < kNbTriangles ? static_cast<int32_t>(i + 1) : -1;
  }
  for (long i = 0; i < kNbEntries; ++i) entries_[i] = Entry{0, 0, -1};
  freeCount_ = kNbTriangles;
  freeHead_ = 0;
}

bool ColTriangleCache_K::Ready() const {
  return triangles_.GetSize() == kNbTriangles && hash_.GetSize() == kNbHash && entries_.GetSize() == kNbEntries;
}

ColTriangleCache_K::Entry* ColTriangleCache_K::Get(uint32_t key1, uint32_t key2) {
  if (!Ready()) return nullptr;
  const uint16_t slot = hash_[Hash(key1, key2)];
  if (slot == kNoEntry) return nullptr;
  Entry& e = entries_[slot];
  // The keys are compared because different pairs can share a hash slot: (4, 16) and (8, 12) both
  // give 20 >> 2 = 5.
  return e.key1 == key1 && e.key2 == key2 && e.first != -1 ? &e : nullptr;
}

void ColTriangleCache_K::Evict(uint32_t index) {
  Entry& e = entries_[index];
  if (e.first == -1) return;
  uint16_t& slot = hash_[Hash(e.key1, e.key2)];
  if (slot == index) slot = kNoEntry;
  // The entry's list goes in front of the free list.
  long last = e.first, length = 1;
  while (triangles_[last].next != -1 && length < kNbTriangles) {
    last = triangles_[last].next;
    ++length;
  }
  triangles_[last].next = freeHead_;
  freeHead_ = e.first;
  freeCount_ += static_cast<uint32_t>(length);
  e.first = -1;
  // The oldest mark skips entries that are already empty and stops at next_ at the latest, so the
  // loop ends even when the whole ring is empty.
  if (index == oldest_) {
    do {
      oldest_ = (oldest_ + 1) & ringMask_;
    } while (oldest_ != next_ && entries_[oldest_].first == -1);
  }
}

ColTriangleCache_K::Entry* ColTriangleCache_K::GetNew(uint32_t key1, uint32_t key2, uint32_t count) {
  // More than the whole cache could never be met: the oldest would be
  // evicted for ever.
  if (!Ready() || count > kNbTriangles) return nullptr;
  uint16_t& slot = hash_[Hash(key1, key2)];
  if (slot != kNoEntry) Evict(slot);
  Evict(next_);
  const uint32_t index = next_;
  slot = static_cast<uint16_t>(index);
  next_ = (next_ + 1) & ringMask_;
  Entry& e = entries_[index];
  e.key1 = key1;
  e.key2 = key2;
  e.first = -1;
  // Every list lies between the oldest and the next entry, so evicting from
  // the oldest frees all the records before the ring comes round.
  for (long guard = 0; freeCount_ < count && guard <= 2 * kNbEntries; ++guard) {
    if (entries_[oldest_].first != -1)
      Evict(oldest_);
    else
      oldest_ = (oldest_ + 1) & ringMask_;
  }
  // With a count of 0 the entry keeps first at -1, so Get does not answer for it.
  if (freeCount_ < count || count == 0) return &e;
  e.first = freeHead_;
  long last = freeHead_;
  // Cuts the run from the front of the free list: for a count of 3 and a list of 7, 8, 9, 12, the
  // entry gets 7, 8 and 9 and the free list then starts at 12.
  for (uint32_t i = 1; i < count; ++i) last = triangles_[last].next;
  freeHead_ = triangles_[last].next;
  triangles_[last].next = -1;
  freeCount_ -= count;
  return &e;
}

ColTriangleCache_K::Record* ColTriangleCache_K::GetTri(long i) {
  return i >= 0 && i < triangles_.GetSize() ? &triangles_[i] : nullptr;
}

bool SphereVsFastTriPen(const Sphere_K& sphere, const CollisionFastTriangle_K& tri, PENETRATION& pen, bool testOnly) {
  const Vec3f& c = sphere.center;
  const float r = sphere.radius;
  const float d = tri.unitNormal.Xyz() * c - tri.planeDist;
  // d is the signed distance of the centre from the plane. For a radius of 1, a centre at d = 1 is
  // refused here, and one at d = -1 only in contact mode 1 below.
  if (d >= r) return false;
  if (GetTriangleContactMode() == 1 && d <= -r) return false;
  const float reach = tri.radius + r;
  if ((c - tri.centroid.Xyz()).GetNorm2() > reach * reach) return false;
  if (tri.disabled) return false;
  return CompSphereVsFastTriPen(sphere, tri, pen, testOnly, 0.0f);
}
