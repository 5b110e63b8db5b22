/*
 * Keeps an actor's lighting and shadow values up to date between frames. SetLightingData moves
 * light.values from the linked light to the one that now applies, and relinks when the blend ends;
 * Lightning then picks the shared light or this private copy for drawing. SetShadowData stores a
 * ground hit and its receiver, while UpdateShadow can be called alone to refit the size and local
 * point to the stored ground point.
 */
#include "engine/scene/ActorData_K.h"

#include "engine/render/SystemDatas_K.h"
#include "engine/core/CoreGlobals_K.h"

#include <cmath>

#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/Node_K.h"

namespace {

constexpr uint32_t kShadowCaster = 0x8000000;

// The direction a light shines on the actor from: from its position for a
// point-directed light, else its own direction.
Vec3f LightDirection(const LightData_K& l, const Vec3f& actorPos) {
  if (!(l.lightFlags & LightData_K::LF_POINT_DIRECTION)) return l.values.direction;
  const Vec3f v = l.position - actorPos;
  // The vector points from the actor to the light: a light 4 above gives (0, 1, 0). When both
  // nearly coincide there is no direction to normalise, so a fixed one is used.
  const float n = Sqrt(v.GetNorm2());
  return n < 1e-6f ? Vec3f(0, -1, 0) : v / n;
}

Quat Slerp(const Quat& a, Quat b, float s) {
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (c < 0.0f) {  // the shorter way round
    b = Quat(-b.x, -b.y, -b.z, -b.w);
    c = -c;
  }
  // Rounding can push the dot product just past 1, where acos gives NaN.
  c = Clamp(c, -1.0f, 1.0f);
  float ka = 1.0f - s, kb = s;
  const float theta = std::acos(c);
  const float sn = std::sin(theta);
  // Nearly equal rotations would divide by a sine close to zero, so the plain weights 1 - s and s
  // are kept and the result is normalised instead.
  const bool linear = c >= 1.0f || sn < 1e-6f;
  if (!linear) {
    ka = std::sin(ka * theta) / sn;
    kb = std::sin(kb * theta) / sn;
  }
  Quat q(a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb);
  if (linear) q.Normalize();
  return q;
}

Color Lerp(const Color& a, const Color& b, float s) {
  return {a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s, a.a + (b.a - a.a) * s};
}

void CopyLight(LightValues_K& to, const LightValues_K& from) {
  to.direction = from.direction;
  to.color = from.color;
  to.ambient = from.ambient;
}

}  // namespace

void ActorData_K::SetLightingData(Node_K* actor, Node_K* from, float dt) {
  if (!actor || (light.lightFlags & LightData_K::LF_LINK_LOCKED)) return;
  LightData_K* next = from ? from->GetLight() : nullptr;
  if (!next) next = (gCore->SystemDatas ? gCore->SystemDatas->GetDefaultLight() : nullptr);
  // Fog follows the source node at once and is set even when no light is found.
  actor->SetHFog(from ? from->GetHFog() : nullptr);
  if (!next) return;
  LightData_K* current = linked.GetPtr();
  // The first light is taken over whole, as there is nothing to blend from.
  if (!current) {
    linked = next->GetHandle();
    actor->SetLight(next);
    CopyLight(light.values, next->values);
    blendTime = 0.0f;
    return;
  }
  if (current == next && actor->GetLight() == next) return;
  // A blendTime of 0 means no blend is running, so the node gets its new light on the first step,
  // while linked stays on the old one until the end.
  if (blendTime == 0.0f) actor->SetLight(next);
  blendTime += dt;
  if (blendTime >= kBlendTime) {
    linked = next->GetHandle();
    CopyLight(light.values, next->values);
    blendTime = 0.0f;
    return;
  }
  // With dt = 0.05 the first step gives s = 0.25; a step of kBlendTime or more has already
  // returned above with the new values.
  const float s = blendTime / kBlendTime;
  const Vec3f pos = actor->GetWorldTranslation();
  const Quat qa(VEC3F_FRONT, LightDirection(*current, pos));
  const Quat qb(VEC3F_FRONT, LightDirection(*next, pos));
  light.values.direction = Slerp(qa, qb, s) * Vec3f(0, 0, 1);
  light.values.color = Lerp(current->values.color, next->values.color, s);
  light.values.ambient = Lerp(current->values.ambient, next->values.ambient, s);
}

void ActorData_K::Lightning(DrawInfo_K& info) {
  if (info.flags & DrawInfo_K::DI_NO_LIGHTING) return;
  LightData_K* l = linked.GetPtr();
  if (!l) {
    if (!info.light) info.light = (gCore->SystemDatas ? gCore->SystemDatas->GetDefaultLight() : nullptr);
    return;
  }
  // During a blend the node already carries the new light while linked is the old one, so the two
  // differ and the blended copy is used.
  if (info.light != l) {
    info.light = &light;
    return;
  }
  if (!(l->lightFlags & LightData_K::LF_POINT_DIRECTION)) return;
  // A point-directed light has a different direction at each node, so it is worked out in the
  // private copy and the shared light stays unchanged.
  info.light = &light;
  const Vec3f pos = info.node ? info.node->GetWorldTranslation() : Vec3f(0, 0, 0);
  const Vec3f v = l->position - pos;
  const float n = Sqrt(v.GetNorm2());
  light.values.direction = n < 1e-6f ? Vec3f(0, -1, 0) : v / n;
}

void ActorData_K::UpdateShadow(Node_K* node, const Vec3f& pos, float size) {
  const float h = Clamp(pos.y - worldPoint.y, 0.0f, kShadowFade);
  // For size 2, height 1 gives 1.6, while height 4 gives 0.4 and is raised to 1. The lower limit
  // of half the size is reached at height 2.5.
  radius = Clamp(size * (1.0f - h / kShadowFade), 0.5f * size, size);
  if (node) localPoint = node->GetInverseWorldMatrix().TransformPoint(worldPoint);
}

void ActorData_K::SetShadowData(Node_K* node, const Vec3f& pos, const ColLineResult_K& ground, float size) {
  // Must be set before UpdateShadow, which measures the height from it.
  worldPoint = ground.point.Xyz();
  UpdateShadow(node, pos, size);
  if (node) node->EnableFlag(kShadowCaster);
  // The receiver is what the ground probe hit, with the primitive it hit.
  receivers.Flush();
  // The old receivers are already gone here, so a probe that hit no node leaves the list empty.
  if (!ground.node) return;
  const long i = receivers.Add(ShadowReceiver_K());
  if (i < 0) return;
  ShadowReceiver_K& r = receivers[i];
  r.hdl[0] = ground.node->GetHandle();
  if (ground.object) r.hdl[1] = ground.object->GetHandle();
  if (ground.objectDatas) r.hdl[2] = ground.objectDatas->GetHandle();
  r.indices.Add(ground.index);
}
