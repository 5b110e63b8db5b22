// The world's collision queries: gather candidates from the collision grid
// into a zone, keep the ones still collidable, and put each object the same
// question; the world combines the answers but tests no geometry itself.
#include "engine/geometry/Object_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"

namespace {

constexpr unsigned long kCollidable = Node_K::NF_COLLIDABLE;
constexpr unsigned long kHidden = Node_K::NF_HIDDEN;

bool StopAtFirst(uint64_t wanted) { return (ColMaskHigh(wanted) & COLHI_STOP_AT_FIRST) != 0; }
bool MergeSpheres(uint64_t wanted) { return (ColMaskHigh(wanted) & COLHI_MERGE_SPHERES) != 0; }

// Whether the entry's node is asked now: collidable at the time of the visit,
// and, when the query reads it, listed as meeting the zone's circle.
bool Asked(const SeadZoneData_K& d, bool useValid) {
  if (!d.node || !d.object) return false;
  if (!(d.node->GetFlag() & kCollidable)) return false;
  // With useValid false, entries whose valid mark is clear are asked as well.
  return !useValid || d.valid != 0;
}

// The ground rectangle a sphere covers as it travels from start along dir.
void SweptRect(const Vec3f& start, const Vec3f& dir, float distance, float radius, Vec2f& min, Vec2f& max) {
  // The y of min and max holds world z. The radius widens the path at both ends: from x = 5 along
  // -1 for 10 with radius 1, end.x is -5 and the range is -6 to 6.
  const Vec3f end = start + dir * distance;
  if (dir.x >= 0) {
    min.x = start.x - radius;
    max.x = end.x + radius;
  } else {
    min.x = end.x - radius;
    max.x = start.x + radius;
  }
  if (dir.z >= 0) {
    min.y = start.z - radius;
    max.y = end.z + radius;
  } else {
    min.y = end.z - radius;
    max.y = start.z + radius;
  }
}

// A zone of the whole-world size on the caller's stack, flushed on leaving.
struct WorldQueryZone {
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone;
  explicit WorldQueryZone(World_K& world)
      : zone(entries, World_K::kQueryZoneSize, kCollidable, world.GetQueryExcludedFlags()) {
    // Mark bit 2 unless a caller's zone holds it; then the other one, so the
    // two zones never clear each other's marks.
    zone.SetWorld(&world);
  }
  // The flush runs on every way out of a query, so callers need no cleanup of their own.
  ~WorldQueryZone() { zone.Flush(); }
};

}  // namespace

unsigned long World_K::GetQueryExcludedFlags() const {
  unsigned long f = kHidden;
  // The same mapping as in the warp's node test: exclusion bit 1 adds 0x100000, bit 12 adds
  // 0x80000000, and 0 adds nothing.
  if (exclusionBit_ > 0 && exclusionBit_ <= 12) f |= 0x100000ul << (exclusionBit_ - 1);
  return f;
}

void World_K::GetCollisionZone(SeadZone_K& zone, const Vec2f& min, const Vec2f& max, unsigned long required,
                               unsigned long excluded) {
  zone.SetZone(min, max);
  // The caller's excluded flags are added to the world's own, so hidden nodes stay out whatever
  // the caller passes.
  collisionGrid_.SetZone(zone, required, excluded | GetQueryExcludedFlags());
}

bool World_K::GetCollisionLines(SeadZone_K& zone, const Segment_K& segment, ColLineResult_K& result,
                                uint64_t wanted, uint64_t excluded) {
  zone.ValidSegment(collisionGrid_, segment);
  // Only found is cleared. The same result then passes through each object in turn, so an object
  // sees what the earlier ones left in it.
  result.found = 0;
  const bool stop = StopAtFirst(wanted);
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, true)) continue;
    d.object->GetCollisionLines(d.node, d.datas, segment, result, wanted, excluded);
    // The first hit in zone order ends the search, and it need not be the nearest one.
    if (stop && result.found) break;
  }
  return result.found != 0;
}

bool World_K::GetCollisionLines(const Segment_K& segment, ColLineResult_K& result, uint64_t wanted,
                                uint64_t excluded) {
  WorldQueryZone q(*this);
  return GetCollisionLines(q.zone, segment, result, wanted, excluded);
}

bool World_K::GetCollisionSphere(SeadZone_K& zone, const Sphere_K& sphere, ColSphereResultArray_K& out,
                                 uint64_t wanted, uint64_t excluded) {
  const float r = sphere.radius;
  zone.ValidZone(collisionGrid_, Vec2f(sphere.center.x - r, sphere.center.z - r),
                 Vec2f(sphere.center.x + r, sphere.center.z + r));
  out.Empty();
  const bool merge = MergeSpheres(wanted);
  const bool stop = StopAtFirst(wanted);
  ColSphereResultArray_K raw;
  // When merging, contacts are gathered in raw and FilterSphereResult fills out from them;
  // otherwise the objects write straight to out.
  ColSphereResultArray_K& into = merge ? raw : out;
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, true)) continue;
    d.object->GetCollisionSphere(d.node, d.datas, sphere, into, wanted, excluded);
    // If both options are set, only the contacts of the first object that answers reach the merge.
    if (stop && into.GetSize() > 0) break;
  }
  if (merge) FilterSphereResult(sphere, raw, out);
  return out.GetSize() > 0;
}

bool World_K::GetCollisionSphere(const Sphere_K& sphere, ColSphereResultArray_K& out, uint64_t wanted,
                                 uint64_t excluded) {
  WorldQueryZone q(*this);
  return GetCollisionSphere(q.zone, sphere, out, wanted, excluded);
}

bool World_K::GetCollisionMovingSphere(SeadZone_K& zone, const Capsule_K& capsule, ColLineResult_K& result,
                                       uint64_t wanted, uint64_t excluded) {
  Vec2f min, max;
  SweptRect(capsule.origin, capsule.direction, capsule.length, capsule.radius, min, max);
  zone.ValidZone(collisionGrid_, min, max);
  // Unlike the line and sphere queries, this one does not read the stop-at-first bit: all the
  // candidates that pass Asked are put the question.
  result.found = 0;
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, true)) continue;
    d.object->GetCollisionMovingSphere(d.node, d.datas, capsule, result, wanted, excluded);
  }
  return result.found != 0;
}

bool World_K::GetClingLines(SeadZone_K& zone, const Segment_K& segment, ClingLineResult_K& result) {
  // The zone is a square reaching the full length to each side of the origin, whatever the
  // segment's direction. A length of 3 gives a square 6 wide.
  const float h = segment.length;
  zone.ValidZone(collisionGrid_, Vec2f(segment.origin.x - h, segment.origin.z - h),
                 Vec2f(segment.origin.x + h, segment.origin.z + h));
  result.found = 0;
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, false)) continue;
    d.object->GetClingLines(d.node, d.datas, segment, result);
  }
  return result.found != 0;
}

long World_K::GetCollisions(SeadZone_K& zone, const Sphere_K& sphere, const Vec3f& direction, float distance,
                            ColLineResult_K* results, long max, uint64_t wanted, uint64_t excluded) {
  if (!results || max <= 0) return 0;
  Vec2f lo, hi;
  SweptRect(sphere.center, direction, distance, sphere.radius, lo, hi);
  zone.ValidZone(collisionGrid_, lo, hi);
  long total = 0;
  for (long i = 0; i < zone.GetCount() && total < max; ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, false)) continue;
    // Each object writes behind the results already there and is told the room left. The count it
    // returns is clamped too: with max 8, total 6 and an answer of 5, total rises by 2 to 8 and
    // the loop ends.
    const long n = d.object->GetCollisions(d.node, d.datas, sphere, direction, distance, results + total,
                                           max - total, wanted, excluded);
    // An object never takes more room than it was given.
    if (n > 0) total += n < max - total ? n : max - total;
  }
  return total;
}

long World_K::GetCollisions(const Sphere_K& sphere, const Vec3f& direction, float distance,
                            ColLineResult_K* results, long max, uint64_t wanted, uint64_t excluded) {
  WorldQueryZone q(*this);
  return GetCollisions(q.zone, sphere, direction, distance, results, max, wanted, excluded);
}

void World_K::FilterSphereResult(const Sphere_K& sphere, ColSphereResultArray_K& raw, ColSphereResultArray_K& out) {
  // Since out is emptied before raw is read, the two must be different arrays. The contents of raw
  // are used up: its distances are overwritten as depths and then reduced pass by pass.
  out.Empty();
  const long n = raw.GetSize();
  // Distances become penetration depths.
  for (long i = 0; i < n; ++i) raw[i].distance = sphere.radius - raw[i].distance;
  // One-sided surfaces count only from the side their normal faces.
  for (long i = 0; i < n; ++i) {
    ColSphereResult_K& c = raw[i];
    // A positive product means the normal points away from the sphere's centre, which is thus
    // behind the surface. A depth of 0 gives the contact no weight in the passes below.
    if ((ColMaskLow(c.flags) & 0xC00) && (c.point - sphere.center) * c.normal > 0) c.distance = 0;
  }
  // Each pass takes the deepest remaining contact as direction and folds the contacts facing its
  // way into one result, so at most ten come out. With radius 1 and two contacts of equal unit
  // normal at distances 0.7 and 0.8, the depths are 0.3 and 0.2, and one pass uses up both.
  for (int pass = 0; pass < 10; ++pass) {
    long deepest = -1;
    for (long i = 0; i < n; ++i)
      if (raw[i].distance > 0 && (deepest < 0 || raw[i].distance > raw[deepest].distance)) deepest = i;
    // With no depth left V is zero, so the length test below ends the passes.
    const Vec3f V = deepest < 0 ? Vec3f(0, 0, 0) : raw[deepest].normal * raw[deepest].distance;
    const float L = Sqrt(V * V);
    if (L < 0.000001f) break;
    const Vec3f D = V * (1.0f / L);
    Vec3f pointSum(0, 0, 0), normalSum(0, 0, 0);
    float weightSum = 0, heaviest = 0;
    Node_K* node = nullptr;
    uint64_t flags = 0;
    for (long i = 0; i < n; ++i) {
      ColSphereResult_K& c = raw[i];
      // The weight is the part of the depth that lies along D. A unit normal at 60 degrees to D
      // with depth 0.2 gives 0.1 and keeps 0.1 for a later pass; one at a right angle gives
      // nothing and waits whole.
      const float w = c.distance * (D * c.normal);
      if (w <= 0) continue;
      pointSum += c.point * w;
      // This uses the depth before the reduction below, so the order of the two lines matters.
      normalSum += c.normal * (w * c.distance);
      weightSum += w;
      c.distance -= w;
      // A merged contact can name only one node and one set of flags, so it takes those of the
      // contact with the largest weight.
      if (w > heaviest) {
        heaviest = w;
        node = c.node;
        flags = c.flags;
      }
    }
    if (weightSum <= 0.000001f) continue;
    ColSphereResult_K& m = out.AddNew();
    m.point = pointSum * (1.0f / weightSum);
    Vec3f normal = normalSum * (1.0f / weightSum);
    // The summed normals were scaled by depth, so the length of their weighted mean is the merged
    // depth. For depths 0.3 and 0.2 that is (0.09 + 0.04) / 0.5 = 0.26.
    const float len = Sqrt(normal * normal);
    m.normal = len > 0 ? normal * (1.0f / len) : normal;
    m.distance = len;
    m.node = node;
    m.flags = flags | ColMask(COLHI_MERGE_SPHERES, 0);
    m.object = nullptr;
    m.index = 0;
  }
  // Depths turn back into distances from the centre, the form the objects delivered: 0.26 at
  // radius 1 becomes 0.74.
  for (long i = 0; i < out.GetSize(); ++i) out[i].distance = sphere.radius - out[i].distance;
}
