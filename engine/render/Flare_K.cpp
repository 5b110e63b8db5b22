/*
 * Loads a flare's elements, links them to their materials and works out how the flare is seen from
 * the camera. Load reads the elements with unresolved links, EndLoad resolves the material
 * animations, and AfterEndLoad takes the materials from them, so the three must run in that order.
 * GetFlareParams then supplies the values for drawing.
 */
#include "engine/render/Flare_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/RecordCursor_K.h"

BaseObject_K* Flare_K::NewObject() { return NewObjectOf<Flare_K>(); }

Flare_K::Flare_K() {
  type_ = OBJ_TYPE_FLARE;
  flags_ |= 0x4C;
}

Flare_K::~Flare_K() { elements_.Flush(); }

void Flare_K::Load(void** cursor) {
  Object_K::Load(cursor);
  RecordCursor_K in(cursor);
  enabled_ = in.U8();
  uint32_t n = 0;
  if (!in.Count(n, FlareElement_K::kRecordSize) || !elements_.SetSize(static_cast<long>(n), false)) {
    ConsoleSink_K::PrintErrorString(0, "Flare_K %s: the element count is beyond the record; the flare has no elements",
                                GetDebugRscName());
    elements_.SetSize(0, false);
    // Steps over the rest of the record, so that the next reader does not start in the middle of
    // it. When Room gives ~0ul the cursor stays where it is.
    const unsigned long left = in.Room();
    if (left != ~0ul) *cursor = static_cast<unsigned char*>(*cursor) + left;
    return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    FlareElement_K& e = elements_[i];
    e = FlareElement_K();
    for (float& c : e.color) c = in.F32();
    e.size = in.F32();
    e.position = in.F32();
    for (Vec2f& uv : e.uv) {
      uv.x = in.F32();
      uv.y = in.F32();
    }
    e.MaterialAnim = in.Link();
  }
}

void Flare_K::EndLoad() {
  Object_K::EndLoad();
  for (long i = 0; i < elements_.GetSize(); ++i) {
    if (gCore->ClassMgr)
      gCore->ClassMgr->UpdateLink(elements_[i].MaterialAnim);
    else
      elements_[i].MaterialAnim.SetNull();
  }
}

void Flare_K::AfterEndLoad() {
  long missing = 0;
  for (long i = 0; i < elements_.GetSize(); ++i) {
    const MaterialAnim_K* a = elements_[i].MaterialAnim.GetPtr();
    elements_[i].Material = a ? a->GetMaterial() : Material_KHdl();
    if (!elements_[i].Material.IsValid()) ++missing;
  }
  // Such an element is not drawn.
  if (missing)
    ConsoleSink_K::PrintErrorString(0, "Flare_K %s: %ld of its %ld elements name no material animation that drives a material",
                                GetDebugRscName(), missing, elements_.GetSize());
}

void Flare_K::Clean() {
  Object_K::Clean();
  elements_.SetSize(0, true);
}

bool Flare_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  if (!gCore->ClassMgr) return true;
  for (long i = 0; i < elements_.GetSize(); ++i)
    if (!elements_[i].MaterialAnim.IsNull()) gCore->ClassMgr->MarkHandles(elements_[i].MaterialAnim);
  return true;
}

void Flare_K::GetFarPos(const Vec3f& point, float far, Vec3f& out) {
  const float len = point.GetNorm();
  if (len == 0.0f) {
    out = point;
    return;
  }
  const Vec3f d = point * RSqrt(point.GetNorm2());
  // Stops at the plane z = far, or at the point itself if that is nearer. For (0, 3, 4) and far 2,
  // the direction is (0, 0.6, 0.8), t is 2.5 and the result (0, 1.5, 2). A point not in front of
  // the camera comes back at its own distance.
  float t = d.z > 0.0f ? far / d.z : len;
  if (t > len) t = len;
  out = d * t;
}

// Outputs are filled as the tests go on, so they are complete only when 1 is returned.
long Flare_K::GetFlareParams(DrawInfo_K& info, Vec4f& position, Vec4f& direction, float& facing, float& scale,
                             float& invDepth) {
  const Node_K* node = info.node;
  if (!node) return 0;
  const Vec3f p = info.viewMatrix.TransformPoint(node->GetWorldTranslation());
  position = Vec4f(p.x, p.y, p.z, 1.0f);
  if (p.z <= 1.0f) return 0;
  const Vec3f d = p * RSqrt(p.GetNorm2());
  direction = Vec4f(d.x, d.y, d.z, position.w);
  Vec3f n = node->GetWorldMatrix().GetRow3(2);
  n.Normalize();
  // Positive when the node's third axis points against the camera's direction. With the two
  // exactly opposed and the light at (0, 3, 4) in camera space, it is 0.8.
  const float f = -(info.cameraDir.Xyz() * n) * direction.z;
  if (f <= 1e-6f) return 0;
  invDepth = 1.0f / p.z;
  facing = Clamp(f, 0.0f, 1.0f);
  scale = node->GetWorldScale();
  if (scale < 0.0f) return 0;
  return 1;
}
