/*
 * Keeps a static list of the carriable objects and lets creature movers find them, take them up
 * and let them go. RegisterWithGame reads the node's keyword lines, lists the object and stores
 * its start place and grab sphere. CollisionWithPlayer walks that list and leaves the first object
 * within reach in the mover's pendingCarryObject. CarryObject links mover and object both ways,
 * and StopCarryObject throws or hides the object before it cuts both links.
 */
#include "game/objects/agents/IT_Carrying.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/ExtScript_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/StateHelpers.h"

ObjectList_G<IT_Carrying> IT_Carrying::instances;

namespace {

constexpr float kTiny = 0.000001f;
constexpr uint64_t kThrownFlag = MoverHigh(0x40);

// A keyword's number: false when the word is no finite number.
bool Number(const char* word, float& out) {
  // strtof leaves end at the word's start when it reads no number. Trailing characters are
  // accepted, so "2.5m" gives 2.5, while "inf" and "nan" are refused. On failure out is untouched,
  // which is how a setting keeps its default.
  char* end = nullptr;
  const float v = std::strtof(word, &end);
  if (end == word || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

IT_Carrying::IT_Carrying() { agentFlags |= kKindCarrying; }

// The list holds plain pointers, so a dying object has to leave it. Remove does nothing for one
// that was never listed, such as the temporary of InitClass.
IT_Carrying::~IT_Carrying() { instances.Remove(this); }

void IT_Carrying::RegisterWithGame(Game_KHdl& game) {
  Throwable_K::RegisterWithGame(game);
  // A second registration stops here, so the settings, the start place and the grab sphere stay
  // those of the first.
  if (instances.IndexOf(this) >= 0) return;
  Node_K* node = GetNode().GetPtr();
  if (!node) return;
  // The result is not needed: an object with a bad keyword line is still listed, with the default
  // for that value.
  ReadSettings(*node);
  instances.Add(this);
  startPos = node->GetWorldTranslation();
  startRot = node->GetRotInWorld();
  // The grab sphere is the node's bounding sphere, kept in the node's space.
  const Sphere_K world = node->GetWorldSphere();
  if (world.radius > 0.0f) {
    node->GetLocal(world, actionSphere);
    // Only the centre stays in the node's space; the radius is put back to its world size, as
    // GetActionSphere does not scale it by the node.
    actionSphere.radius = world.radius;
  } else {
    // A radius of 0 makes CollisionWithPlayer pass the object over, so it stays listed but cannot
    // be grabbed.
    actionSphere = Sphere_K(VEC3F_NULL, 0.0f);
  }
}

bool IT_Carrying::ReadSettings(Node_K& node) {
  // Everything goes back to its default first, so reading again does not mix with earlier
  // settings, and a node without text counts as good.
  objectFlags = 0;
  batonValue = chiliValue = explosionRadius = 0.0f;
  radiusScale = flyCoefGravity = 1.0f;
  UserDefine_K* text = node.GetUserDefine();
  if (!text) return true;
  bool good = true;
  const auto bad = [&](const char* keyword, const char* word) {
    ConsoleSink_K::PrintErrorString(0, "Carriable %s: %s \"%s\" is no number: the default is kept",
                                    node.GetDebugName(), keyword, word);
    good = false;
  };
  char line[1024];
  char w[5][kExtWordSize];
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    // One byte is kept for the closing zero, so at most 1023 characters of a line are read.
    const unsigned long size = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, l, size);
    line[size] = 0;
    EXT_InterpLine(line, w[0], w[1], w[2], w[3], w[4]);
    const auto is = [&w](const char* keyword) { return strcasecmp(w[0], keyword) == 0; };
    if (is("HIDE")) {
      objectFlags |= HIDE;
    } else if (is("FLY")) {
      objectFlags |= FLY;
    } else if (is("SMALL")) {
      objectFlags |= SMALL;
    } else if (is("SHIELD")) {
      objectFlags |= SHIELD;
    } else if (is("BATON")) {
      objectFlags |= BATON;
      // A stick without a length reaches nothing.
      if (*w[1] && !Number(w[1], batonValue)) bad("BATON", w[1]);
    } else if (is("CHILI")) {
      objectFlags |= CHILI;
      if (*w[1] && !Number(w[1], chiliValue)) bad("CHILI", w[1]);
      if (*w[2] && !Number(w[2], explosionRadius)) bad("CHILI", w[2]);
    } else if (is("COEFRAYON")) {
      // A missing number is reported here, while BATON and CHILI accept an empty word and keep 0.
      if (!Number(w[1], radiusScale)) bad("COEFRAYON", w[1]);
    } else if (is("FLYCOEFGRAVITY")) {
      if (!Number(w[1], flyCoefGravity)) bad("FLYCOEFGRAVITY", w[1]);
    }
  }
  return good;
}

long IT_Carrying::GetAgentCount() { return static_cast<long>(instances.GetSize()); }

IT_Carrying* IT_Carrying::GetIndAgent(unsigned long index) { return instances.Get(index); }

// The carried objects' second reset comes with their whole reset (back to
// their start, let go by their carrier): until then the game's own reset is
// theirs.
void IT_Carrying::ResetAll() {}

// Compares squared distances, which order the same way as distances and need no root. At equal
// distance the one listed first wins; carried and hidden objects count too.
IT_Carrying* IT_Carrying::GetNearestCarrying(const Vec3f& pos) {
  IT_Carrying* best = nullptr;
  float bestDistance = 0.0f;
  for (IT_Carrying* o : instances) {
    Node_K* n = o->GetNode().GetPtr();
    if (!n) continue;
    const float d = (n->GetWorldTranslation() - pos).GetNorm2();
    if (!best || d < bestDistance) {
      best = o;
      bestDistance = d;
    }
  }
  return best;
}

// Either link is enough: the carrier known to the object's own mover, or the handle CarryObject
// stored here.
bool IT_Carrying::IsCarried() {
  auto* mover = dynamic_cast<ObjectThrow_K*>(GetObjectMove().GetPtr());
  return (mover && mover->GetCarrier().GetPtr()) || ResolveHandle_K(carrier) != nullptr;
}

Sphere_K IT_Carrying::GetActionSphere() {
  Node_K* n = GetNode().GetPtr();
  if (!n) return Sphere_K(VEC3F_NULL, 0.0f);
  // For example, a stored radius of 0.4 with a COEFRAYON of 2 gives a grab radius of 0.8.
  return Sphere_K(n->GetWorldMatrix().TransformPoint(actionSphere.center), actionSphere.radius * radiusScale);
}

long IT_Carrying::CollisionWithPlayer(const Vec3f&, CreaturesMove_G* mover) {
  if (instances.GetSize() == 0 || !mover) return 2;
  // The test starts at half the creature's height above its frame position.
  const Vec3f p = mover->framePos + VEC3F_UP * (0.5f * StatePersoHeight(mover));
  const float reach = mover->Tunable(41);
  if (!std::isfinite(reach)) return 2;
  for (IT_Carrying* o : instances) {
    Node_K* n = o->GetNode().GetPtr();
    if (!n || !(n->GetFlag() & Node_K::NF_COLLIDABLE) || (n->GetFlag() & Node_K::NF_HIDDEN) || o->IsCarried())
      continue;
    // Standing on a carriable ends the whole search, not just this object's turn; one listed
    // earlier may already have been caught.
    if (mover->groundHitNode.GetPtr() == n) return 2;
    const Sphere_K sphere = o->GetActionSphere();
    if (!(sphere.radius > 0.0f)) continue;
    Vec3f d = sphere.center - p;
    // The segment is level and points at the sphere's centre, so a height difference has to be
    // covered by the sphere's radius. With a reach of 1, a sphere of radius 0.5 whose centre is
    // 1.4 away at the same height is caught, as the segment ends 0.4 from it.
    d.y = 0.0f;
    Segment_K segment;
    if (d.GetNorm2() > 0.001f * 0.001f) {
      segment = Segment_K(p, d * (1.0f / d.GetNorm()), reach);
    } else {
      // Straight above or below: along the whole way, scaled by the reach.
      const Vec3f way = sphere.center - p;
      const float l = way.GetNorm();
      if (!(l > kTiny)) {
        mover->pendingCarryObject = o->GetHandle();
        return 0;
      }
      segment = Segment_K(p, way * (1.0f / l), l * reach);
    }
    if (!SegmentVsSphere(segment, sphere)) continue;
    mover->pendingCarryObject = o->GetHandle();
    return 0;
  }
  return 2;
}

void IT_Carrying::CarryObject(CreaturesMove_G* mover) {
  if (!mover) return;
  // Without an ObjectThrow_K mover nothing is linked, so the two sides cannot disagree.
  auto* own = dynamic_cast<ObjectThrow_K*>(GetObjectMove().GetPtr());
  if (!own) return;
  mover->SetCarrying(ObjectThrow_KHdl(own->GetHandle()));
  carrier = mover->GetHandle();
  // A carried stick's node does not collide; StopCarryObject turns that back on.
  if (objectFlags & BATON)
    if (Node_K* n = GetNode().GetPtr()) n->SpatialNode_K::DisableFlag(Node_K::NF_COLLIDABLE);
}

void IT_Carrying::StopCarryObject(bool strongThrow, bool hide, float force) {
  if (objectFlags & FLY) hide = true;
  // This comes before HideToRespawn, which turns collision off again; the other way round, a
  // hidden stick would collide.
  if (objectFlags & BATON)
    if (Node_K* n = GetNode().GetPtr()) n->SpatialNode_K::EnableFlag(Node_K::NF_COLLIDABLE);
  auto* by = dynamic_cast<LodMove_K*>(ResolveHandle_K(carrier));
  // When the carrier is gone there is nobody to throw from: only the handle is cleared, and the
  // object is not hidden even if hide is set.
  if (!by) {
    carrier = BaseObject_KHdl();
    return;
  }
  auto* own = dynamic_cast<ObjectThrow_K*>(GetObjectMove().GetPtr());
  ObjectMoveData_K data;
  data.Reset();
  data.gravity = -5.0f;
  data.frictionFactor = 0.0f;
  data.throwSpeed[0] = data.throwSpeed[1] = 0.65f;
  // The strong throw is pitched by -45 degrees (in radians), the other one is level.
  const float pitch = strongThrow ? -0.7853982f : 0.0f;
  data.throwAngle[0] = data.throwAngle[1] = pitch;
  // A force of 0 or more also raises the throw speed from 0.65 to 1.2; a negative one leaves both
  // values alone.
  if (force >= 0.0f) {
    data.spareD = force;
    data.throwSpeed[0] = data.throwSpeed[1] = 1.2f;
  }
  // The throw needs the mover's link to this object, so the links are cut only at the end. A mover
  // that has since taken another object keeps it.
  if (own && by->GetCarrying().GetPtr() == own) by->ThrowCarrying(&data, -1);
  if (hide) HideToRespawn(objectFlags & FLY, objectFlags & FLY);
  // Woken, should the game have put it to sleep while it was carried, and
  // kept awake from now: the flight starts at once (its behaviour, which
  // ends it, sees the throw only in the next pass of the agents).
  Restore();
  if (own && !hide && own->HasFlag(kThrownFlag)) {
    classFlags |= AF_IN_FLIGHT;
    own->Activate();
  }
  if (by->GetCarrying().GetPtr() == own) by->SetCarrying(ObjectThrow_KHdl());
  carrier = BaseObject_KHdl();
}

void IT_Carrying::HideToRespawn(bool, bool) {
  Node_K* n = GetNode().GetPtr();
  if (!n) return;
  n->SpatialNode_K::DisableFlag(Node_K::NF_COLLIDABLE);
  n->Hide(false);
}

bool IT_Carrying::GetMagnetPoint(Vec3f&) { return false; }
void IT_Carrying::Explode() {}

ABC_CategoryList IT_Carrying::categories;
BaseObject_K* IT_Carrying::NewObject() { return NewObjectOf<IT_Carrying>(); }
void IT_Carrying::InitClass() {
  Throwable_K::InitClass();
  // The class is declared on a temporary instance, which is never listed.
  IT_Carrying declared;
}

void IT_Carrying::FlushInstances() { instances.Flush(); }
