/*
 * Runs a level of detail: it loads the levels and the collision primitives, picks a level and a
 * fade for each draw, and answers collision queries. Load reads the record and files the animation
 * and sound tables with their managers, EndLoad resolves the links, and RemoveManagerRows takes
 * the tables out again. Draw leaves its choice in DrawInfo_K. The collision methods bring the
 * query into the node's space and test the object's own cylinders, boxes and spheres, and some
 * then ask level 0; a skinned object asked for its skin goes to level 0 alone. UpdateBSphere
 * builds the sphere that several of them reject against.
 */
#include "engine/scene/Lod_K.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/MovingSphere_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Node_K.h"

namespace {

unsigned long Room(const void* cursor) { return gCore->ClassMgr ? gCore->ClassMgr->LoadRoom(cursor) : ~0ul; }

// Copies the bits of a loaded word into a float, so 0x3F800000 becomes 1.0; memcpy does this
// without breaking the aliasing rules.
float F32(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Reads one manager table into the manager, or steps over it when the
// program has no such manager.
bool LoadRow(ClassNameResManager_K* mgr, const Name_K& cls, const Name_K& res, void** cursor) {
  if (mgr) return mgr->Load(cls, res, cursor);
  uint32_t n = 0;
  if (!gCore->ClassMgr->LoadU32(n, cursor)) return false;
  // Each entry is stepped over as 8 bytes. Dividing the room avoids an overflow in 8 * n: with 24
  // bytes left, at most 3 entries pass.
  if (n > Room(*cursor) / 8) return false;
  *cursor = static_cast<unsigned char*>(*cursor) + 8ul * n;
  return true;
}

// The smallest sphere holding both.
void Union(Sphere_K& a, const Sphere_K& b) {
  // A radius of zero or less means an empty sphere: it adds nothing, and a is replaced outright
  // when it is the empty one.
  if (b.radius <= 0.0f) return;
  if (a.radius <= 0.0f) {
    a = b;
    return;
  }
  const Vec3f v = b.center - a.center;
  const float d = Sqrt(v.GetNorm2());
  if (d + b.radius <= a.radius) return;
  if (d + a.radius <= b.radius) {
    a = b;
    return;
  }
  // d cannot be zero here, since of two concentric spheres one holds the other and has returned
  // above. Two spheres of radius 1 whose centres are 4 apart give r = 3, and the centre moves (3 -
  // 1) / 4 of the way, 2 units.
  const float r = (d + a.radius + b.radius) * 0.5f;
  a.center = a.center + v * ((r - a.radius) / d);
  a.radius = r;
}

Sphere_K BoxSphere(const Box_K& b) {
  const Vec3f h = b.GetHalf();
  return Sphere_K(b.GetCenter(), Sqrt(h.GetNorm2()));
}

Sphere_K CylindreSphere(const Cylindre_K& c) {
  // base is one end of the cylinder, so the centre lies half the height along the axis. The radius
  // reaches the rims: height 8 and radius 3 give sqrt(16 + 9) = 5. The axis must have unit length
  // for this to hold.
  const float half = c.height * 0.5f;
  return Sphere_K(c.base + c.axis * half, Sqrt(half * half + c.radius * c.radius));
}

inline bool Wants(uint32_t high, uint32_t kind) { return (high & kind) != 0; }

// The contact of a static sphere test as a result in local space.
void AddContact(ColSphereResultArray_K& results, const CollisionReport_K& rep, uint32_t kind, uint32_t flags,
                Object_K* object, long index) {
  ColSphereResult_K& c = results.AddNew();
  c.point = rep.point.Xyz();
  c.distance = rep.distance;
  c.normal = rep.normal.Xyz();
  c.node = nullptr;
  c.object = object;
  c.flags = ColMask(kind, flags);
  c.index = index;
}

Box_K BoxToWorld(const Box_K& b, const Mat4x4& M, float scale) {
  Box_K out = b;
  const Vec3f c = M.TransformPoint(b.GetCenter());
  for (int i = 0; i < 3; ++i) {
    Vec3f a = M.RotateVector(b.GetAxis(i));
    // The world matrix may scale the axes, so they are brought back to unit length; the scale goes
    // into row 3 alone, where a value of 3 at scale 2 becomes 6.
    a.Normalize();
    out.m[i][0] = a.x;
    out.m[i][1] = a.y;
    out.m[i][2] = a.z;
  }
  out.m[0][3] = c.x;
  out.m[1][3] = c.y;
  out.m[2][3] = c.z;
  for (int i = 0; i < 4; ++i) out.m[3][i] = b.m[3][i] * scale;
  return out;
}

}  // namespace

BaseObject_K* Lod_K::NewObject() { return NewObjectOf<Lod_K>(); }

Lod_K::Lod_K() {
  type_ = OBJ_TYPE_LOD;
  Clean();
}

Lod_K::~Lod_K() {
  RemoveManagerRows();
  delete tree_;
}

void Lod_K::RemoveManagerRows() {
  // Rows are found by the Name and rowResource_ they were filed under. The flags are cleared even
  // when a manager is gone, so a second call does nothing.
  if (animRow_ && gCore->AnimationMgr) gCore->AnimationMgr->RemoveClassId(Name, rowResource_);
  if (soundRow_ && gCore->SoundMgr) gCore->SoundMgr->RemoveClassId(Name, rowResource_);
  animRow_ = soundRow_ = false;
}

void Lod_K::Clean() {
  Object_K::Clean();
  spheres_.Flush();
  boxes_.Flush();
  cylinders_.Flush();
  SetSphereTree(nullptr);
  nearFade_ = 0.0f;
  farCut_ = 0.0f;
  levelFactor_ = 1.0f;
}

void Lod_K::SetSphereTree(SphereColNode_K* tree) {
  if (tree_ != tree) delete tree_;
  tree_ = tree;
}

void Lod_K::Load(void** cursor) {
  Object_K::Load(cursor);
  if (LoadRecord(cursor)) return;
  ConsoleSink_K::PrintErrorString(0, "Lod_K %s: bad record, dropped", GetDebugName());
  Clean();
  levels_.Flush();
  further_.SetNull();
  resourceLink_.SetNull();
}

bool Lod_K::LoadRecord(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return false;
  char me[48];
  std::snprintf(me, sizeof me, "Lod_K %s", GetDebugName());
  SphereColNode_K* tree = nullptr;
  if (!LoadSphereColNode(tree, cursor, me)) return false;
  SetSphereTree(tree);
  if (!LoadColPrimitives(spheres_, cursor, me) || !LoadColPrimitives(boxes_, cursor, me) ||
      !LoadColPrimitives(cylinders_, cursor, me))
    return false;
  // A mover sweeps its "DURL" sphere in steps of half its radius: a sphere
  // without extent cannot be swept.
  static const Name_K kMoverSphere("DURL");
  // Written as !(radius > 0) so that a NaN radius is refused as well as zero or a negative one.
  for (long i = 0; i < spheres_.GetSize(); ++i)
    if (spheres_[i].name == kMoverSphere && !(spheres_[i].sphere.radius > 0.0f)) {
      ConsoleSink_K::PrintErrorString(0, "%s: mover sphere DURL of radius %g refused", me,
                                      static_cast<double>(spheres_[i].sphere.radius));
      return false;
    }
  uint32_t d[3];
  for (uint32_t& v : d)
    if (!cm->LoadU32(v, cursor)) return false;
  nearFade_ = F32(d[0]);
  farCut_ = F32(d[1]);
  levelFactor_ = F32(d[2]);
  uint32_t n = 0;
  if (!cm->LoadU32(n, cursor)) return false;
  // The level links, the further link, at least the sound table's count and
  // the resource link must fit.
  const unsigned long room = Room(*cursor);
  // Testing room < 12 first keeps the unsigned subtraction from wrapping; with 32 bytes left, at
  // most (32 - 12) / 4 = 5 levels pass.
  if (room < 12 || n > (room - 12) / 4 || n > static_cast<uint32_t>(levels_.kMaxSize)) {
    ConsoleSink_K::PrintErrorString(0, "%s: %u level objects do not fit in the record", me, n);
    return false;
  }
  if (!levels_.SetSize(static_cast<long>(n), false)) return false;
  for (long i = 0; i < levels_.GetSize(); ++i) cm->LoadLink(levels_[i], cursor);
  cm->LoadLink(further_, cursor);
  // Rows from an earlier load must go while rowResource_ still holds the name they were filed
  // under.
  RemoveManagerRows();
  // Filed, as a skin's are, under the name of its handle's record: the name
  // the agents of its nodes look their animation and sound classes up with.
  rowResource_ = cm->GetRecName(Handle);
  // Only a skinned object's record holds an animation table. The flag must already be right when
  // this runs, as a wrong choice would shift every read after it.
  if (flags_ & OF_SKINNED) {
    if (!LoadRow(gCore->AnimationMgr, Name, rowResource_, cursor)) return false;
    // Set only after the table loaded and only when a manager took it, so the flag means there is
    // a row to update, mark and remove.
    animRow_ = gCore->AnimationMgr != nullptr;
  }
  if (!LoadRow(gCore->SoundMgr, Name, rowResource_, cursor)) return false;
  soundRow_ = gCore->SoundMgr != nullptr;
  return cm->LoadLink(resourceLink_, cursor);
}

void Lod_K::EndLoad() {
  Object_K::EndLoad();
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (!levels_[i].IsNull()) cm->UpdateLink(levels_[i]);
  if (!further_.IsNull()) cm->UpdateLink(further_);
  if (animRow_) gCore->AnimationMgr->UpdateLinks(Name, rowResource_);
  if (soundRow_) gCore->SoundMgr->UpdateLinks(Name, rowResource_);
  if (!resourceLink_.IsNull()) cm->UpdateLink(resourceLink_);
}

// Drawing and collision go down into the levels. The further link is a key
// (the player's names it the level of detail itself), never walked.
void Lod_K::VisitLinks(LinkVisitor_K& visitor) {
  Object_K::VisitLinks(visitor);
  for (long i = 0; i < levels_.GetSize(); ++i) visitor.Visit(levels_[i]);
}

bool Lod_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (Object_K* o = levels_[i].GetPtr()) o->MarkHandles();
  // further_ may name this object itself; then the false return of the base call above is all that
  // can end the recursion.
  if (Object_K* o = further_.GetPtr()) o->MarkHandles();
  if (animRow_ && gCore->AnimationMgr) gCore->AnimationMgr->MarkHandlesFromClass(Name, rowResource_);
  if (soundRow_ && gCore->SoundMgr) gCore->SoundMgr->MarkHandlesFromClass(Name, rowResource_);
  if (gCore->ClassMgr && !resourceLink_.IsNull())
    if (BaseObject_K* r = gCore->ClassMgr->GetPtr(resourceLink_)) r->MarkHandles();
  return true;
}

// --------------------------------------------------------------- drawing

long Lod_K::ChooseLevel(float distance, float scale, long levels) {
  if (levels <= 1) return 0;
  // Each doubling of distance over scale moves one level on. A ratio of 5 has the biased exponent
  // 129, so 129 - 126 = 3, which is cut to 2 when there are three levels; 0.7 gives 0. A zero
  // scale with a distance above zero gives infinity and so the last level.
  const float r = distance / scale;
  uint32_t bits;
  std::memcpy(&bits, &r, 4);
  // The biased exponent: for r >= 1, floor(log2 r) + 1 once 126 is taken off.
  long level = static_cast<long>((bits >> 23) & 0xFF) - 126;
  if (level < 1) level = 0;
  if (level > levels - 1) level = levels - 1;
  return level;
}

void Lod_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) {
  Node_K* node = info.node;
  if (!node) return;
  auto* lod = dynamic_cast<LodData_K*>(datas);
  const Vec3f pos = node->GetWorldTranslation();
  const float d = Sqrt((pos - info.cameraPos.Xyz()).GetNorm2());
  const float s = info.viewScale * node->GetWorldScale();
  const float k = info.fadeScale;
  const float m = info.levelScale;
  const float a = datas ? datas->GetDfltColor().a : 1.0f;
  const float F = fadeDist_;

  // With no far fade, no cut, no near fade and an opaque default colour, info.fade keeps the value
  // it came in with.
  if (!(F == 0.0f && farCut_ == 0.0f && a >= 1.0f && nearFade_ == 0.0f)) {
    // Past the cut the object vanishes at once. The cut is scaled by fadeScale only, not by the
    // view and node scale as the fade distances are.
    if (farCut_ != 0.0f && d > k * farCut_) {
      info.fade = 0.0f;
    } else {
      // The far fade runs over one unit past the scaled distance: with F = 10 and scales of 1, a
      // distance of 10.25 gives 0.75.
      const float far = F == 0.0f ? 1.0f : Clamp(1.0f - (d - F * s * k), 0.0f, 1.0f);
      if (far < 1.0f) {
        info.fade = far * a;
      } else {
        // The near fade is looked at only while the far one is full, and rises over one unit:
        // nearFade_ 5 at scale 1 and distance 5.5 gives 0.5.
        const float near = nearFade_ == 0.0f ? 1.0f : Clamp(d - s * nearFade_, 0.0f, 1.0f);
        info.fade = near * a;
      }
    }
  }

  const bool level0 = datas && (datas->GetFlags() & LodData_K::LDF_LEVEL0_ONLY);
  // The factors multiply the scale, so larger ones hold the lower levels for longer: doubling
  // levelFactor_ turns a ratio of 5 into 2.5 and level 3 into level 2.
  info.level = level0 ? 0 : ChooseLevel(d, m * levelFactor_ * s, levels_.GetSize());

  if (datas && (datas->GetFlags() & LodData_K::LDF_CLEAR_CONTEXT)) info.drawContext = nullptr;
  if (lod && lod->GetActorData()) lod->GetActorData()->Lightning(info);
}

// ------------------------------------------------------------- collision

bool Lod_K::Level0(ObjectDatas_K* datas, Object_K*& object, ObjectDatas_K*& levelDatas) const {
  // Needs a level 0 in both the object and its data. The data pointer may still come back null
  // with a true result; only the object is checked.
  auto* lod = dynamic_cast<LodData_K*>(datas);
  if (levels_.GetSize() == 0 || !lod || lod->GetLevels().GetSize() == 0) return false;
  object = levels_[0].GetPtr();
  levelDatas = lod->GetLevels()[0].GetPtr();
  return object != nullptr;
}

bool Lod_K::TouchesBSphere(const Sphere_K& local) const {
  const float r = local.radius + bSphere_.radius;
  // Compares squares to avoid a root. Spheres that merely touch do not count: radii 1 and 2 at
  // distance 3 give 9 < 9.
  return (local.center - bSphere_.center).GetNorm2() < r * r;
}

long Lod_K::GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                               ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) {
  const uint32_t high = ColMaskHigh(wanted);
  if (!node || !Wants(high, KIND_PRIMITIVES) || (datas && (datas->GetFlags() & LodData_K::LDF_NO_COLLISION)))
    return 0;
  Object_K* l0 = nullptr;
  ObjectDatas_K* d0 = nullptr;
  // A query that wants the skin leaves the primitives untested; level 0 gets the same node and the
  // query still in world space.
  if ((flags_ & OF_SKINNED) && Wants(high, KIND_SKINNED))
    return Level0(datas, l0, d0) ? l0->GetCollisionSphere(node, d0, sphere, results, wanted, excluded) : 0;
  Sphere_K local;
  node->GetLocal(sphere, local);
  if (!TouchesBSphere(local)) return 0;

  // The array may already hold the caller's earlier contacts; only those from first on are new and
  // still local.
  const long first = results.GetSize();
  if (Wants(high, KIND_CYLINDERS))
    for (long i = 0; i < cylinders_.GetSize(); ++i) {
      if (!ColFlagsPass(cylinders_[i].flags, wanted, excluded)) continue;
      CollisionReport_K rep;
      if (SphereVsCylindre(local, cylinders_[i].cyl, rep))
        AddContact(results, rep, KIND_SPHERES, cylinders_[i].flags, this, i);
    }
  if (Wants(high, KIND_BOXES))
    for (long i = 0; i < boxes_.GetSize(); ++i) {
      if (!ColFlagsPass(boxes_[i].flags, wanted, excluded)) continue;
      CollisionReport_K rep;
      if (SphereVsBox(local, boxes_[i].box, rep)) AddContact(results, rep, KIND_BOXES, boxes_[i].flags, this, i);
    }
  if (Wants(high, KIND_SPHERES))
    for (long i = 0; i < spheres_.GetSize(); ++i) {
      if (!ColFlagsPass(spheres_[i].flags, wanted, excluded)) continue;
      CollisionReport_K rep;
      if (SphereVsSphere(local, spheres_[i].sphere, rep))
        AddContact(results, rep, KIND_SPHERES, spheres_[i].flags, this, i);
    }
  bool any = UpdateLocalCollisionSphereSA(results, first, node);
  // The call stands before the || so that level 0 is asked even when a primitive was already hit.
  if (Level0(datas, l0, d0)) any = l0->GetCollisionSphere(node, d0, sphere, results, wanted, excluded) != 0 || any;
  return any ? 1 : 0;
}

long Lod_K::GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                              uint64_t wanted, uint64_t excluded) {
  const uint32_t high = ColMaskHigh(wanted);
  if (!node || !Wants(high, KIND_LINES) || (datas && (datas->GetFlags() & LodData_K::LDF_NO_COLLISION))) return 0;
  Object_K* l0 = nullptr;
  ObjectDatas_K* d0 = nullptr;
  if ((flags_ & OF_SKINNED) && Wants(high, KIND_SKINNED))
    return Level0(datas, l0, d0) ? l0->GetCollisionLines(node, d0, segment, result, wanted, excluded) : 0;
  if (!SegmentVsSphere(segment, node->GetWorldSphere())) return 0;
  Segment_K local;
  node->GetLocal(segment, local);

  // One report passes through all the tests. note() stamps index and flags only after a hit, so
  // they belong to the primitive that last reported one.
  CollisionReport_K rep;
  auto note = [&](long i, uint32_t kind, uint32_t flags) {
    rep.index = i;
    rep.flags = ColMask(kind, flags);
  };
  if (Wants(high, KIND_CYLINDERS))
    for (long i = 0; i < cylinders_.GetSize(); ++i)
      if (ColFlagsPass(cylinders_[i].flags, wanted, excluded) && SegmentVsCylindre(local, cylinders_[i].cyl, rep))
        note(i, KIND_CYLINDERS, cylinders_[i].flags);
  if (Wants(high, KIND_BOXES))
    for (long i = 0; i < boxes_.GetSize(); ++i) {
      if (!ColFlagsPass(boxes_[i].flags, wanted, excluded)) continue;
      if (SegmentVsBox(local, boxes_[i].box, rep)) note(i, KIND_BOXES, boxes_[i].flags);
    }
  if (Wants(high, KIND_SPHERES))
    for (long i = 0; i < spheres_.GetSize(); ++i)
      if (ColFlagsPass(spheres_[i].flags, wanted, excluded) && SegmentVsSphere(local, spheres_[i].sphere, rep))
        note(i, KIND_SPHERES, spheres_[i].flags);
  // SetFromLocal has its own say in whether the hit is stored, so a primitive hit alone does not
  // make the method return 1.
  bool stored = rep.IsIntersect() && result.SetFromLocal(rep, node, this, datas);
  if (Level0(datas, l0, d0))
    stored = l0->GetCollisionLines(node, d0, segment, result, wanted, excluded) != 0 || stored;
  return stored ? 1 : 0;
}

long Lod_K::GetCollisionMovingSphere(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                     ColLineResult_K& result, uint64_t wanted, uint64_t excluded) {
  const uint32_t high = ColMaskHigh(wanted);
  if (!node || !Wants(high, KIND_PRIMITIVES) || (datas && (datas->GetFlags() & LodData_K::LDF_NO_COLLISION)))
    return 0;
  Object_K* l0 = nullptr;
  ObjectDatas_K* d0 = nullptr;
  if ((flags_ & OF_SKINNED) && Wants(high, KIND_SKINNED))
    return Level0(datas, l0, d0) ? l0->GetCollisionMovingSphere(node, d0, capsule, result, wanted, excluded) : 0;
  Capsule_K local;
  node->GetLocal(capsule, local);
  // Rejects in local space against bSphere_. A primitive reaching outside that sphere can be
  // missed, so UpdateBSphere must follow a change of primitives.
  if (!SphereVsCapsule(bSphere_, local)) return 0;

  CollisionReport_K rep;
  auto note = [&](long i, uint32_t kind, uint32_t flags) {
    rep.index = i;
    rep.flags = ColMask(kind, flags);
  };
  if (Wants(high, KIND_CYLINDERS))
    for (long i = 0; i < cylinders_.GetSize(); ++i)
      if (ColFlagsPass(cylinders_[i].flags, wanted, excluded) &&
          MovingSphereVsCylindre(local, cylinders_[i].cyl, rep))
        note(i, KIND_CYLINDERS, cylinders_[i].flags);
  if (Wants(high, KIND_BOXES))
    for (long i = 0; i < boxes_.GetSize(); ++i)
      if (ColFlagsPass(boxes_[i].flags, wanted, excluded) && MovingSphereVsBox(local, boxes_[i].box, rep))
        note(i, KIND_BOXES, boxes_[i].flags);
  if (Wants(high, KIND_SPHERES))
    for (long i = 0; i < spheres_.GetSize(); ++i)
      if (ColFlagsPass(spheres_[i].flags, wanted, excluded) && MovingSphereVsSphere(local, spheres_[i].sphere, rep))
        note(i, KIND_SPHERES, spheres_[i].flags);
  bool stored = rep.IsIntersect() && result.SetFromLocal(rep, node, this, datas);
  if (Level0(datas, l0, d0))
    stored = l0->GetCollisionMovingSphere(node, d0, capsule, result, wanted, excluded) != 0 || stored;
  return stored ? 1 : 0;
}

long Lod_K::GetCollisions(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, const Vec3f& direction,
                          float length, ColLineResult_K* results, long capacity, uint64_t wanted,
                          uint64_t excluded) {
  // This query is switched on by a bit in the low half of the mask, and it tests the object's own
  // primitives only, without asking level 0.
  if (!node || !results || capacity <= 0 || !(ColMaskLow(wanted) & kCollisionsBit)) return 0;
  const uint32_t high = ColMaskHigh(wanted);
  Capsule_K local;
  node->GetLocal(Capsule_K(sphere.center, direction, length, sphere.radius), local);
  // Every primitive hit, nearest first; only the nearest fit in the results.
  DynArray_K<CollisionReport_K, 8, 0, 0, 4> hits;
  auto test = [&](bool hit, CollisionReport_K& rep, long i, uint32_t kind, uint32_t flags) {
    if (!hit) return;
    rep.index = i;
    rep.flags = ColMask(kind, flags);
    hits.Add(rep);
  };
  if (Wants(high, KIND_CYLINDERS))
    for (long i = 0; i < cylinders_.GetSize(); ++i) {
      if (!ColFlagsPass(cylinders_[i].flags, wanted, excluded)) continue;
      // A fresh report for each primitive keeps every hit; the shared one in
      // GetCollisionMovingSphere can hold only a single hit.
      CollisionReport_K rep;
      test(MovingSphereVsCylindre(local, cylinders_[i].cyl, rep), rep, i, KIND_CYLINDERS, cylinders_[i].flags);
    }
  if (Wants(high, KIND_BOXES))
    for (long i = 0; i < boxes_.GetSize(); ++i) {
      if (!ColFlagsPass(boxes_[i].flags, wanted, excluded)) continue;
      CollisionReport_K rep;
      test(MovingSphereVsBox(local, boxes_[i].box, rep), rep, i, KIND_BOXES, boxes_[i].flags);
    }
  if (Wants(high, KIND_SPHERES))
    for (long i = 0; i < spheres_.GetSize(); ++i) {
      if (!ColFlagsPass(spheres_[i].flags, wanted, excluded)) continue;
      CollisionReport_K rep;
      test(MovingSphereVsSphere(local, spheres_[i].sphere, rep), rep, i, KIND_SPHERES, spheres_[i].flags);
    }
  CollisionReport_K* h = hits.GetArrayPtr();
  // Hits at equal distance keep the order they were tested in: cylinders, boxes, then spheres.
  std::stable_sort(h, h + hits.GetSize(),
                   [](const CollisionReport_K& a, const CollisionReport_K& b) { return a.distance < b.distance; });
  const long n = std::min(capacity, hits.GetSize());
  for (long i = 0; i < n; ++i) {
    results[i] = ColLineResult_K();
    results[i].SetFromLocal(h[i], node, this, datas);
  }
  hits.Flush();
  return n;
}

long Lod_K::GetCollisionBoxes(Node_K* node, ObjectDatas_K*, const Sphere_K& sphere, BoxFlagArray_K& out,
                              uint64_t wanted, uint64_t excluded) {
  if (!node) return 0;
  Sphere_K local;
  node->GetLocal(sphere, local);
  if (!TouchesBSphere(local)) return 0;
  long added = 0;
  for (long i = 0; i < boxes_.GetSize(); ++i) {
    if (!ColFlagsPass(boxes_[i].flags, wanted, excluded) || !SphereVsBox(local, boxes_[i].box)) continue;
    BoxFlag_K listed;
    listed.box = BoxToWorld(boxes_[i].box, node->GetWorldMatrix(), node->GetWorldScale());
    listed.flags = boxes_[i].flags;
    // Add gives a negative value when the entry was not taken, so the count holds only boxes
    // really listed.
    if (out.Add(listed) >= 0) ++added;
  }
  return added;
}

long Lod_K::GetCollisionSpheres(Node_K* node, ObjectDatas_K*, const Sphere_K& sphere, SphereFlagArray_K& out,
                                uint64_t wanted, uint64_t excluded) {
  if (!node) return 0;
  Sphere_K local;
  node->GetLocal(sphere, local);
  if (!TouchesBSphere(local)) return 0;
  long added = 0;
  for (long i = 0; i < spheres_.GetSize(); ++i) {
    const Sphere_K& s = spheres_[i].sphere;
    const float r = s.radius + local.radius;
    // Spheres that just touch are listed here, since only a distance above the sum of the radii
    // rejects them; TouchesBSphere is stricter.
    if (!ColFlagsPass(spheres_[i].flags, wanted, excluded) || (s.center - local.center).GetNorm2() > r * r)
      continue;
    if (out.Add(SphereFlag_K{node->GetWorldMatrix() * s, spheres_[i].flags}) >= 0) ++added;
  }
  return added;
}

// ------------------------------------------------------------ iteration

namespace {

// The next item from the cursor on that matches, moving the cursor past it;
// null (cursor unchanged) when none is left or the cursor is spent.
template <class A, class Match>
auto NextItem(A& items, long& cursor, Match match) -> decltype(&items[0]) {
  if (cursor < 0) return nullptr;
  for (long i = cursor; i < items.GetSize(); ++i)
    if (match(items[i])) {
      // Points past the match, so the next call goes on from there: a match at index 2 leaves 3.
      // Start a walk with cursor 0; a negative cursor finds nothing.
      cursor = i + 1;
      return &items[i];
    }
  return nullptr;
}

}  // namespace

SphereCol_K* Lod_K::ItSphere(long& cursor, const Name_K& name) {
  return NextItem(spheres_, cursor, [&](const SphereCol_K& s) { return s.name.id == name.id; });
}

BoxCol_K* Lod_K::ItBox(long& cursor, const Name_K& name) {
  return NextItem(boxes_, cursor, [&](const BoxCol_K& b) { return b.name.id == name.id; });
}

SphereCol_K* Lod_K::ItSphere(long& cursor, unsigned long wanted, unsigned long excluded) {
  // One wanted bit is enough and one excluded bit rules the sphere out; a wanted mask of 0 matches
  // nothing.
  return NextItem(spheres_, cursor,
                  [&](const SphereCol_K& s) { return (s.flags & wanted) && !(s.flags & excluded); });
}

BoxCol_K* Lod_K::ItBox(long& cursor, unsigned long wanted, unsigned long excluded) {
  return NextItem(boxes_, cursor, [&](const BoxCol_K& b) { return (b.flags & wanted) && !(b.flags & excluded); });
}

// --------------------------------------------------------------- volumes

void Lod_K::UpdateBSphere(const ObjectDatas_KHdl&) {
  // Radius 0 marks an empty sphere for Union, so the first real volume replaces it and the origin
  // is not drawn in. With no volume at all, bSphere_ ends with radius 0.
  Sphere_K s({0, 0, 0}, 0);
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (Object_K* o = levels_[i].GetPtr()) Union(s, o->GetBSphere());
  for (long i = 0; i < spheres_.GetSize(); ++i) Union(s, spheres_[i].sphere);
  for (long i = 0; i < boxes_.GetSize(); ++i) Union(s, BoxSphere(boxes_[i].box));
  for (long i = 0; i < cylinders_.GetSize(); ++i) Union(s, CylindreSphere(cylinders_[i].cyl));
  bSphere_ = s;
}

bool Lod_K::GetWorldShadowSphere(Node_K* node, Sphere_K& out) {
  if (!tree_ || !node) return false;
  const Mat4x4& world = node->GetWorldMatrix();
  // A root carried by a bone follows the bone, in the skeleton of the node's
  // data (or of its first level's); without that bone it stays on the node.
  if (tree_->bone >= 0) {
    ObjectDatas_K* datas = node->GetObjectDatas();
    auto* skel = dynamic_cast<Skel_K*>(datas);
    if (auto* lodDatas = dynamic_cast<LodData_K*>(datas); !skel && lodDatas && lodDatas->GetLevels().GetSize() > 0)
      skel = dynamic_cast<Skel_K*>(lodDatas->GetLevels()[0].GetPtr());
    if (const BoneNode_K* bone = skel ? skel->GetBoneNode(tree_->bone) : nullptr) {
      Mat4x4 m;
      // The bone's matrix is joined with the node's world matrix, so the sphere is taken from bone
      // space to the world in one step.
      ConcatMat4x4(world, *bone->GetWorldMatrixPtr(), m);
      out = m * tree_->sphere;
      return true;
    }
  }
  out = world * tree_->sphere;
  return true;
}
