/*
 * Loads and checks a voxel grid of patch numbers, then answers sphere and segment queries against
 * it. Both queries turn their shape into the grid's frame, scale it to voxel units and hand voxel
 * numbers to Visit, which appends each patch number the first time it is met. The queries share
 * seen_ and indexList_: seen bits are set while a query gathers and cleared from the list at its
 * end, so the next query starts with a clear set. Visit leans on the range checks made in Load, so
 * these must stay at least as strict as its indexing.
 */
#include "engine/geometry/SeadIndex_K.h"

#include <cmath>

#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/SurfaceServices_K.h"

namespace {

constexpr uint32_t kMaxElements = 262143;

float Axis(const Vec3f& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }
float Axis(const Vec4f& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// v limited to [0, limit]; a value that is not a number goes to 0.
float Limit(float v, float limit) {
  // The negated test is what catches NaN, for which any ordered comparison is false.
  if (!(v > 0.0f)) return 0.0f;
  return v > limit ? limit : v;
}

}  // namespace

SeadIndex_K::SeadIndex_K() {
  for (Vec4f& r : reserved_) r = Vec4f(0, 0, 0, 0);
  rotation_.SetIdentity();
  half_ = limit_ = centre_ = reservedVector_ = perUnit_ = Vec4f(0, 0, 0, 0);
}

void SeadIndex_K::Empty() {
  voxels_.Flush();
  patches_.Flush();
  seen_.Flush();
  indexList_.Flush();
  yStride_ = xCount_ = yCount_ = zCount_ = 0;
  indexCount_ = 0;
}

bool SeadIndex_K::Load(BoundedCursor_K& in, const char*& why) {
  Empty();
  const auto refuse = [&](const char* reason) {
    why = reason;
    Empty();
    return false;
  };
  const uint32_t v = in.Count(4, kMaxElements);
  if (!in.ok || !voxels_.SetSize(static_cast<long>(v), false)) return refuse("voxel count beyond the record");
  for (uint32_t i = 0; i < v; ++i) {
    voxels_[i].first = in.S16();
    voxels_[i].count = in.S16();
  }
  const uint32_t p = in.Count(2, kMaxElements);
  if (!in.ok || !patches_.SetSize(static_cast<long>(p), false))
    return refuse("patch-number count beyond the record");
  for (uint32_t i = 0; i < p; ++i) patches_[i] = in.S16();
  // 208 bytes are three vectors (48), the matrix (64), five vectors (80) and four integers (16);
  // the extra 4 hold the patch total. One test covers all the reads below.
  if (!in.Has(kBlockSize + 4)) return refuse("index block beyond the record");
  for (Vec4f& r : reserved_) r = in.V4();
  for (auto& row : rotation_.m)
    for (float& f : row) f = in.F32();
  half_ = in.V4();
  limit_ = in.V4();
  centre_ = in.V4();
  reservedVector_ = in.V4();
  perUnit_ = in.V4();
  yStride_ = in.S32();
  xCount_ = in.S32();
  yCount_ = in.S32();
  zCount_ = in.S32();
  const uint32_t total = in.U32();

  const int32_t counts[3] = {xCount_, yCount_, zCount_};
  for (int32_t c : counts)
    if (c < 1 || c > static_cast<int32_t>(kMaxElements)) return refuse("a voxel count below 1 or too large");
  // Each count is below 2^18, so the product stays below 2^54 and cannot overflow.
  const long long product = static_cast<long long>(xCount_) * yCount_ * zCount_;
  if (product != static_cast<long long>(v)) return refuse("voxel count differs from the grid's");
  // A grid of 4 x 3 x 5 voxels has a y stride of 4 * 5 = 20, and voxel (1, 2, 3) is number 1 + 3 *
  // 4 + 2 * 20 = 53.
  if (static_cast<long long>(yStride_) != static_cast<long long>(xCount_) * zCount_)
    return refuse("y stride differs from the grid's");
  for (int a = 0; a < 3; ++a) {
    const float l = Axis(limit_, a);
    // RayCast truncates clamped coordinates to voxel numbers, so a limit equal to the count would
    // give a voxel past the end. NaN fails the first test.
    if (!(l >= 0.0f) || !(l < static_cast<float>(counts[a]))) return refuse("coordinate limit outside the grid");
  }
  for (uint32_t i = 0; i < v; ++i) {
    const SeadVoxel_K& x = voxels_[i];
    // Visit reads the whole range without checking it again.
    if (x.first < 0 || x.count < 0 || static_cast<uint32_t>(x.first) + static_cast<uint32_t>(x.count) > p)
      return refuse("a voxel's range passes the patch list");
  }
  if (total > kMaxElements) return refuse("patch total too large");
  for (uint32_t i = 0; i < p; ++i)
    if (patches_[i] < 0 || static_cast<uint32_t>(patches_[i]) >= total)
      return refuse("a patch number outside the patch total");
  // One bit and one list slot per patch number: as a query lists a number at most once, the list
  // cannot overflow.
  if (!seen_.SetSize(static_cast<long>(total)) || !indexList_.SetSize(static_cast<long>(total), false))
    return refuse("no memory for the result list");
  seen_.ClearAllBits();
  return true;
}

bool SeadIndex_K::Load(void** cursor) {
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const char* why = "";
  return Load(in, why);
}

void SeadIndex_K::Visit(long voxel) {
  if (voxel < 0 || voxel >= voxels_.GetSize()) return;
  const SeadVoxel_K& v = voxels_[voxel];
  const int16_t* p = patches_.GetArrayPtr() + v.first;
  uint32_t* seen = seen_.GetWords();
  int16_t* out = indexList_.GetArrayPtr();
  for (long i = 0; i < v.count; ++i) {
    const int16_t n = p[i];
    // The upper bits pick the 32-bit word and the lower five the bit: patch 70 is bit 6 of word 2.
    uint32_t& word = seen[n >> 5];
    const uint32_t bit = 1u << (n & 31);
    if (word & bit) continue;
    word |= bit;
    out[indexCount_++] = n;
  }
}

// Undoes only the bits this query set, so the cost follows the result and not the patch total. It
// needs indexCount_ and the list as the query left them.
void SeadIndex_K::ClearSeen() {
  uint32_t* seen = seen_.GetWords();
  const int16_t* list = indexList_.GetArrayPtr();
  for (long i = 0; i < indexCount_; ++i) seen[list[i] >> 5] &= ~(1u << (list[i] & 31));
}

// The sphere is treated as its bounding cube in the grid's frame, so voxels near the cube's
// corners are listed even if the sphere misses them. With half size 10, 0.5 voxels per unit,
// centre 3 and radius 2, low is 5.5 and high 8.5: voxels 5, 6 and 7 are visited.
void SeadIndex_K::SetZone(const Sphere_K& sphere) {
  indexCount_ = 0;
  if (voxels_.GetSize() == 0) return;
  const Vec3f c = rotation_.RotateVector(sphere.center - centre_.Xyz());
  const float r = sphere.radius;
  const int32_t counts[3] = {xCount_, yCount_, zCount_};
  int32_t first[3], after[3];
  for (int a = 0; a < 3; ++a) {
    const float low = (Axis(c, a) - r + Axis(half_, a)) * Axis(perUnit_, a);
    const float high = (Axis(c, a) + r + Axis(half_, a)) * Axis(perUnit_, a) + 1.0f;
    // Truncated toward zero: the reach ends below 0, or starts past the grid.
    if (!(high > -1.0f) || !(low < static_cast<float>(counts[a]))) return;
    // NaN and far-off values have returned above, so the casts stay in range. A high between -1
    // and 1 truncates to 0 and leaves the loops empty.
    first[a] = low > 0.0f ? static_cast<int32_t>(low) : 0;
    after[a] = high < static_cast<float>(counts[a]) ? static_cast<int32_t>(high) : counts[a];
  }
  for (int32_t i = first[0]; i < after[0]; ++i)
    for (int32_t k = first[2]; k < after[2]; ++k)
      for (int32_t j = first[1]; j < after[1]; ++j) Visit(i + static_cast<long>(k) * xCount_ + static_cast<long>(j) * yStride_);
  if (indexCount_) ClearSeen();
}

bool SeadIndex_K::RayCasted(const Segment_K& segment, Segment_K& local) const {
  const Vec3f o = rotation_.RotateVector(segment.origin - centre_.Xyz());
  const Vec3f u = rotation_.RotateVector(segment.direction);
  const float L = segment.length;
  for (int a = 0; a < 3; ++a) {
    const float h = Axis(half_, a);
    // An origin on or past the face it heads for, or past the positive face when it runs parallel,
    // cannot enter the box.
    if (Axis(u, a) < 0.0f ? Axis(o, a) <= -h : Axis(o, a) >= h) return false;
  }
  float t0 = 0.0f, t1 = 0.0f;
  for (int a = 0; a < 3; ++a) {
    const float oa = Axis(o, a), ua = Axis(u, a), h = Axis(half_, a);
    if (ua == 0.0f) {
      if (oa <= -h || oa >= h) return false;
      if (a == 0) {
        // A parallel axis sets no bound; the wide range lets the later axes narrow it.
        t0 = -1e10f;
        t1 = 1e10f;
      }
      continue;
    }
    // Travel to the two faces of this axis. With half size 10, origin -20 and direction 1 the
    // segment is inside from 10 to 30; a length of 25 then gives a piece 15 long.
    const float ta = (h - oa) / ua, tb = (-h - oa) / ua;
    const float lo = ta < tb ? ta : tb, hi = ta < tb ? tb : ta;
    if (a == 0) {
      t0 = lo;
      t1 = hi;
    } else {
      if (lo > t0) t0 = lo;
      if (hi < t1) t1 = hi;
    }
    if (t1 < t0 || t1 < 0.0f || L < t0) return false;
  }
  Vec3f origin = o;
  if (t0 >= 0.0f)
    origin += u * t0;
  else
    t0 = 0.0f;
  const float end = t1 < L ? t1 : L;
  local = Segment_K(origin, u, end - t0);
  return true;
}

bool SeadIndex_K::RayCast(const Segment_K& segment) {
  Segment_K s;
  if (voxels_.GetSize() == 0 || !RayCasted(segment, s)) return false;
  Vec4i start{0, 0, 0, 0}, difference{0, 0, 0, 0};
  Vec4f fraction(0, 0, 0, 0), extent(0, 0, 0, 0);
  int32_t* sv[3] = {&start.x, &start.y, &start.z};
  int32_t* dv[3] = {&difference.x, &difference.y, &difference.z};
  float* fv[3] = {&fraction.x, &fraction.y, &fraction.z};
  float* ev[3] = {&extent.x, &extent.y, &extent.z};
  for (int a = 0; a < 3; ++a) {
    const float pu = Axis(perUnit_, a), limit = Axis(limit_, a);
    const float from = (Axis(s.origin, a) + Axis(half_, a)) * pu;
    *ev[a] = Axis(s.direction, a) * (s.length * pu);
    // Both ends are clamped, as rounding in the clip can put them slightly outside. From 2.5 with
    // extent 4 and a limit above 6.5, the start voxel is 2, the fraction 0.5 and the difference 4.
    const float first = Limit(from, limit), last = Limit(from + *ev[a], limit);
    *sv[a] = static_cast<int32_t>(first);
    *dv[a] = static_cast<int32_t>(last) - *sv[a];
    *fv[a] = first - static_cast<float>(*sv[a]);
  }
  VoxelTrace(start, fraction, difference, extent);
  return true;
}

void SeadIndex_K::VoxelTrace(const Vec4i& start, const Vec4f& fraction, const Vec4i& difference,
                             const Vec4f& extent) {
  indexCount_ = 0;
  // In x, y, z order: y has the largest stride, since z is numbered before it.
  const long stride[3] = {1, yStride_, xCount_};
  const int32_t d[3] = {difference.x, difference.y, difference.z};
  float f[3] = {fraction.x, fraction.y, fraction.z};
  const float e[3] = {extent.x, extent.y, extent.z};
  long left[3], n = 0;
  int dir[3];
  float inv[3];
  for (int a = 0; a < 3; ++a) {
    left[a] = d[a] < 0 ? -static_cast<long>(d[a]) : d[a];
    dir[a] = d[a] < 0 ? -1 : 1;
    inv[a] = left[a] && e[a] != 0.0f ? 1.0f / e[a] : 0.0f;
    n += left[a];
  }
  long voxel = start.x + static_cast<long>(start.z) * xCount_ + static_cast<long>(start.y) * yStride_;
  // Each step crosses the nearest voxel boundary. Axes that reach theirs at
  // the same moment step together, the segment passing along the voxels'
  // common edge or corner: the voxels that meet there are listed on the way,
  // so that none that the segment may touch is missed. An axis that has made
  // all its steps no longer moves, so the walk ends on the end voxel.
  while (n > 0) {
    Visit(voxel);
    float t[3] = {0, 0, 0};
    float nearest = 0.0f;
    bool any = false;
    for (int a = 0; a < 3; ++a) {
      if (!left[a]) continue;
      // Share of the whole extent left to the next boundary, measured from the current position:
      // fraction 0.5 and extent 4 give 0.125. Going down, both factors are negative or zero, so
      // the result is not negative.
      t[a] = ((dir[a] > 0 ? 1.0f : 0.0f) - f[a]) * inv[a];
      if (!any || t[a] < nearest) nearest = t[a];
      any = true;
    }
    int tied[3], m = 0;
    for (int a = 0; a < 3; ++a)
      if (left[a] && t[a] == nearest) tied[m++] = a;
    // The neighbours on the way: one axis stepped alone, then (for three
    // axes at once) two of them.
    if (m > 1)
      for (int k = 0; k < m; ++k) Visit(voxel + dir[tied[k]] * stride[tied[k]]);
    if (m == 3)
      for (int k = 0; k < 3; ++k) {
        const int a = tied[k], b = tied[(k + 1) % 3];
        Visit(voxel + dir[a] * stride[a] + dir[b] * stride[b]);
      }
    for (int a = 0; a < 3; ++a) {
      if (!left[a]) continue;
      if (t[a] == nearest) {
        voxel += dir[a] * stride[a];
        --left[a];
        --n;
        // Entering a voxel from below starts at its 0 side, from above at its 1 side. Setting this
        // exactly keeps rounding from building up.
        f[a] = dir[a] > 0 ? 0.0f : 1.0f;
      } else {
        f[a] += nearest * e[a];
      }
    }
  }
  // The loop visits a voxel before leaving it, so the last one is visited here; it is also the
  // only one when start and end coincide.
  Visit(voxel);
  if (indexCount_) ClearSeen();
}
