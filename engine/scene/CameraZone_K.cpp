/*
 * Loads camera triggers that belong to the zones of a spline map, and turns the triggers of one
 * zone into a camera. A caller first gets copies of a zone's triggers from GetCameraZoneData, then
 * passes them to GetCameraZoneInterpol, which either places one fixed camera or blends the
 * triggers by their distance to the followed point. Load checks the numbers that link triggers,
 * zones, edges and corners, and the queries lean on that. Marks set through EnableTriggerFlag
 * change later queries until Reset.
 */
#include "engine/scene/CameraZone_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/RecordCursor_K.h"
#include "engine/scene/UpTurn_K.h"

namespace {

using up_turn_k::TurnAboutUp;

constexpr float kFovWiden = 0.0872665f;  // 5 degrees
constexpr float kQuarterTurn = 1.570796f;
// Below this ground distance a reference point counts as lying on the followed point.
constexpr float kOnPoint = 1e-6f;

float GroundDistance(const Vec3f& a, const Vec3f& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return Sqrt(dx * dx + dz * dz);
}

// The horizontal unit vector from a to b; zero when they share a ground point.
Vec3f GroundDir(const Vec3f& from, const Vec3f& to) {
  Vec3f d(to.x - from.x, 0.0f, to.z - from.z);
  return d.Normalize();
}

}  // namespace

BaseObject_K* CameraZone_K::NewObject() { return NewObjectOf<CameraZone_K>(); }

CameraZone_K::CameraZone_K() { type_ = OBJ_TYPE_CAMERAZONE; }

void CameraZone_K::EmptyTriggers() {
  // The three arrays refer to each other by number, so they are emptied together.
  triggers_.SetSize(0, false);
  zoneTriggers_.SetSize(0, false);
  triggerIndices_.SetSize(0, false);
}

void CameraZone_K::Clean() {
  SplineZone_K::Clean();
  EmptyTriggers();
}

void CameraZone_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void CameraZone_K::Load(void** cursor) {
  EmptyTriggers();
  SplineZone_K::Load(cursor);
  RecordCursor_K in(cursor);
  // Drops the map along with the triggers, so that no half-loaded zone remains. Setting ok again
  // lets Skip move the cursor over the rest of the record; a Room of ~0ul is taken as no known
  // end, and nothing is skipped.
  auto refuse = [&](const char* why) {
    ConsoleSink_K::PrintErrorString(0, "CameraZone_K %s: camera zone record refused (%s)", GetDebugName(), why);
    Empty();
    EmptyTriggers();
    in.ok = true;
    in.Skip(in.Room() == ~0ul ? 0 : in.Room());
  };
  // A refused zone map has taken the whole record with it.
  if (zones_.GetSize() == 0 && in.Room() == 0) return refuse("no zone map");

  uint32_t n = 0;
  if (!in.Count(n, Trigger_K::kRecordSize) || n > static_cast<uint32_t>(triggers_.kMaxSize))
    return refuse("trigger count beyond the record");
  if (!triggers_.SetSize(n, false)) return refuse("no memory");
  for (uint32_t i = 0; i < n; ++i) {
    Trigger_K& t = triggers_[i];
    // The reads follow the record's order and add up to its 68 bytes: 24 for six floats, 20 for
    // the extras, 8 for four short numbers, 4 for the length and 12 for the direction.
    t.angle = in.F32();
    t.fov = in.F32();
    t.height = in.F32();
    t.distance = in.F32();
    t.spare = in.F32();
    t.farClip = in.F32();
    for (float& e : t.extra) e = in.F32();
    t.flags = in.U16();
    t.rail = in.U16();
    t.target = in.U16();
    t.third = in.U16();
    t.railLength = in.F32();
    t.railDir = in.V3();
    if (t.rail >= edges_.GetSize()) return refuse("a trigger's rail names no edge of the map");
    if (t.target >= corners_.GetSize()) return refuse("a trigger's target names no corner of the map");
  }

  uint32_t m = 0;
  if (!in.Count(m, 4)) return refuse("zone list count beyond the record");
  // GetCameraZoneData uses one zone number for both the map and these lists, so their sizes must
  // agree.
  if (m != static_cast<uint32_t>(zones_.GetSize())) return refuse("the zone lists do not match the map's zones");
  if (!zoneTriggers_.SetSize(m, false)) return refuse("no memory");
  for (uint32_t i = 0; i < m; ++i) {
    zoneTriggers_[i].count = in.U16();
    zoneTriggers_[i].first = in.U16();
  }

  uint32_t k = 0;
  if (!in.Count(k, 2) || k > static_cast<uint32_t>(triggerIndices_.kMaxSize))
    return refuse("trigger number count beyond the record");
  if (!triggerIndices_.SetSize(k, false)) return refuse("no memory");
  for (uint32_t i = 0; i < k; ++i) {
    triggerIndices_[i] = in.U16();
    if (triggerIndices_[i] >= n) return refuse("a zone names a trigger that does not exist");
  }
  if (!in.ok) return refuse("record too short");
  // With 10 trigger numbers, a list with first 8 and count 3 is refused, as 11 > 10.
  // GetCameraZoneData reads the numbers without a further check.
  for (uint32_t i = 0; i < m; ++i)
    if (static_cast<uint32_t>(zoneTriggers_[i].first) + zoneTriggers_[i].count > k)
      return refuse("a zone's triggers lie outside the trigger numbers");
}

void CameraZone_K::Reset() {
  // Only the run-time marks go: flags 0x4004 become 0x0004.
  for (long i = 0; i < triggers_.GetSize(); ++i) triggers_[i].flags &= static_cast<uint16_t>(~Trigger_K::TF_MARKS);
}

uint16_t CameraZone_K::GetTriggerFlag(long trigger) const {
  if (trigger < 0 || trigger >= triggers_.GetSize()) return 0;
  return triggers_[trigger].flags;
}

void CameraZone_K::EnableTriggerFlag(long trigger, unsigned short bits) {
  if (trigger < 0 || trigger >= triggers_.GetSize()) return;
  triggers_[trigger].flags = static_cast<uint16_t>(triggers_[trigger].flags | bits);
}

bool CameraZone_K::GetCameraZoneData(const Vec3f& pos, CameraZoneData_K& data) {
  long zone = 0;
  // A map of one or two zones is not searched: zone 0's list serves for whatever position is
  // asked.
  if (zones_.GetSize() > 2 && !GetZone(pos, zone)) return false;
  if (zone >= zoneTriggers_.GetSize()) return false;
  const ZoneTriggers_K& list = zoneTriggers_[zone];
  if (list.count == 0 || list.count > CameraZoneData_K::kMaxTriggers) return false;
  data.index = zone;
  data.nbTriggers = list.count;
  for (long i = 0; i < list.count; ++i) {
    const uint16_t id = triggerIndices_[list.first + i];
    data.triggerIds[i] = id;
    // These are copies, so a mark set afterwards shows only in the next query.
    data.triggers[i] = triggers_[id];
  }
  data.zone = GetHandle();
  return true;
}

bool CameraZone_K::GetCameraZoneInterpol(const Vec3f& pos, const Vec3f& lookAt, const CameraZoneData_K& data,
                                         CameraZoneInterpolData_K& out) {
  if (data.nbTriggers < 1 || data.nbTriggers > CameraZoneData_K::kMaxTriggers) return false;
  return zones_.GetSize() > 2 ? Interpol(pos, lookAt, data, out) : NoInterpol(pos, data, out);
}

bool CameraZone_K::NoInterpol(const Vec3f&, const CameraZoneData_K& data, CameraZoneInterpolData_K& out) {
  // Flag 0 makes the camera engine take the target at once, without easing or blending.
  out.flag = 0;
  if (zones_.GetSize() != 2 || data.nbTriggers < 1) return false;
  long triangle = -1;
  for (long z = 0; z < 2 && triangle < 0; ++z)
    if (zones_[z].nbEdges == 3) triangle = z;
  if (triangle < 0) return false;
  const Trigger_K& t = data.triggers[0];
  if (t.rail >= edges_.GetSize() || t.target >= corners_.GetSize()) return false;
  // The camera stands at an end of the first trigger's rail: its second
  // corner for a fixed trigger, its first otherwise. That end must be a
  // corner of the triangle.
  const CornerSpline& rail = edges_[t.rail];
  const uint16_t corner = (t.flags & Trigger_K::TF_FIXED) ? rail.second : rail.first;
  const SplineZone& z = zones_[triangle];
  bool onTriangle = false;
  for (long j = 0; j < z.nbEdges; ++j) {
    // firstEdge counts into edgeList_, whose entries are the edge numbers.
    const CornerSpline& e = edges_[edgeList_[z.firstEdge + j]];
    onTriangle |= e.first == corner || e.second == corner;
  }
  if (!onTriangle) return false;
  out.position = corners_[corner];
  out.target = corners_[t.target];
  out.fov = t.fov + kFovWiden;
  out.farClip = t.farClip;
  for (int i = 0; i < Trigger_K::kNbExtra; ++i) out.extra[i] = t.extra[i];
  out.height = out.position.y - out.target.y;
  out.distance = GroundDistance(out.position, out.target);
  return true;
}

bool CameraZone_K::Interpol(const Vec3f& pos, const Vec3f& lookAt, const CameraZoneData_K& data,
                            CameraZoneInterpolData_K& out) {
  const long n = data.nbTriggers;
  if (n < 1 || n > CameraZoneData_K::kMaxTriggers) return false;
  float d[CameraZoneData_K::kMaxTriggers] = {};
  for (long i = 0; i < n; ++i) {
    const Trigger_K& t = data.triggers[i];
    if (t.rail >= edges_.GetSize() || t.target >= corners_.GetSize()) return false;
    const Vec3f& start = corners_[edges_[t.rail].first];
    const Vec3f& end = corners_[edges_[t.rail].second];
    // Projects the followed point on the rail, and the next line clamps it to the rail's ends. For
    // a rail from (0,0,0) along (1,0,0) with length 10, the point (4,0,3) gives along 4 and a
    // distance of 3.
    const float along = (pos.x - start.x) * t.railDir.x + (pos.z - start.z) * t.railDir.z;
    Vec3f ref = along <= 0.0f ? start : (along > t.railLength ? end : start + t.railDir * along);
    ref.y = 0.0f;
    d[i] = GroundDistance(pos, ref);
  }

  // Weights. A reference point on the followed point would weigh without
  // bound: the triggers lying on it share the whole weight equally, which is
  // the limit of the weighting as their distances go to 0.
  float w[CameraZoneData_K::kMaxTriggers] = {};
  long onPoint = 0;
  for (long i = 0; i < n; ++i) onPoint += d[i] < kOnPoint;
  if (n == 1) {
    w[0] = 1.0f;
  } else if (onPoint > 0) {
    for (long i = 0; i < n; ++i) w[i] = d[i] < kOnPoint ? 1.0f / static_cast<float>(onPoint) : 0.0f;
  } else if (n == 2) {
    const float sum = d[0] + d[1];
    // Each weight uses the other's distance, so the nearer trigger counts more: distances 1 and 3
    // give 0.75 and 0.25.
    w[0] = d[1] / sum;
    w[1] = d[0] / sum;
  } else {
    float sum = 0.0f;
    for (long i = 0; i < n; ++i) sum += 1.0f / d[i];
    // Distances 1, 2 and 4 have inverses that sum to 1.75, giving weights of about 0.57, 0.29 and
    // 0.14.
    for (long i = 0; i < n; ++i) w[i] = (1.0f / d[i]) / sum;
  }

  // Plain triggers give a direction along the rail, at a right angle to the camera's offset. Fixed
  // and focus directions get a quarter turn to match, so that all can be summed and turned back
  // together below.
  const Quat quarter = TurnAboutUp(kQuarterTurn);
  Vec3f dir(0, 0, 0);
  float height = 0, distance = 0, fov = 0, farClip = 0;
  float extra[Trigger_K::kNbExtra] = {};
  for (long i = 0; i < n; ++i) {
    const Trigger_K& t = data.triggers[i];
    const Vec3f& target = corners_[t.target];
    Vec3f di;
    float hi = t.height, disti = t.distance;
    // Fixed wins over focus. Once marked off, a fixed trigger falls back to focus if it has that
    // flag, else to its plain settings.
    if ((t.flags & Trigger_K::TF_FIXED) && !(t.flags & Trigger_K::TF_FIXED_OFF)) {
      di = quarter * GroundDir(lookAt, target);
      hi = target.y - pos.y;
      disti = GroundDistance(pos, target);
    } else if ((t.flags & Trigger_K::TF_FOCUS) && !(t.flags & Trigger_K::TF_FOCUS_OFF)) {
      di = quarter * GroundDir(target, pos);
    } else {
      di = TurnAboutUp(t.angle) * t.railDir;
    }
    // Summing vectors instead of angles avoids the wrap: headings of 350 and 10 degrees blend to
    // 0, not 180.
    dir += di * w[i];
    height += hi * w[i];
    distance += disti * w[i];
    fov += t.fov * w[i];
    farClip += t.farClip * w[i];
    for (int e = 0; e < Trigger_K::kNbExtra; ++e) extra[e] += t.extra[e] * w[i];
  }
  dir.Normalize();

  // Turns the blended direction back into the camera's offset: dir (1,0,0) with distance 6 gives
  // (0,0,6).
  const Vec3f offset = TurnAboutUp(O_Atan2(-dir.z, dir.x)) * Vec3f(0.0f, 0.0f, distance);
  out.flag = 1;
  // The ground position starts from the followed point, but the height from the look-at point.
  out.position = Vec3f(pos.x + offset.x, lookAt.y + offset.y + height, pos.z + offset.z);
  out.target = lookAt;
  out.fov = fov + kFovWiden;
  out.farClip = farClip;
  for (int e = 0; e < Trigger_K::kNbExtra; ++e) out.extra[e] = extra[e];
  out.height = height;
  out.distance = distance;
  return true;
}

CameraZone_K* CameraZone_KHdl::GetPtr() const {
  // An object of another class also gives null, through the cast.
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<CameraZone_K*>(gCore->ClassMgr->GetPtr(*this));
}
