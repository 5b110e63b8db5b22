/*
 * Sets up an omni light and picks the ones that light a drawn object. Load fills the fields from
 * the record, EndLoad turns the stored link into a material animation, and UpdateObject rebuilds
 * the projection from the node's placement and the current angle and reach. SubOmnis tests in
 * world space and SetOmnis in the node's own space, but both filter by flags, then by touch, and
 * share Narrow to cut the list to three. InFrustrum then derives one omni's range and spot terms
 * for lighting.
 */
#include "engine/scene/Omni_K.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {
// The projection's depth range; the far plane is the omni's reach.
constexpr float kProjectionNear = 0.1f;
// A projection angle outside this range would give an infinite or reversed
// perspective; it is held inside.
constexpr float kMinAngle = 0.001f;
constexpr float kMaxAngle = 3.14f;

// The test is strict: radii 1 and 2 with centres 3 apart give 9 < 9, so spheres that only meet do
// not count.
bool Touches(const Sphere_K& a, const Vec3f& c, float r) {
  const float dx = a.center.x - c.x, dy = a.center.y - c.y, dz = a.center.z - c.z;
  const float reach = a.radius + r;
  return dx * dx + dy * dy + dz * dz < reach * reach;
}

// Whether the sphere (c, r) reaches into the oriented box.
bool Touches(const Box_K& box, const Vec3f& c, float r) {
  const Vec3f d = c - box.GetCenter();
  const Vec3f half = box.GetHalf();
  const float h[3] = {half.x, half.y, half.z};
  // Sums the squared distance by which c lies beyond each pair of faces; an axis on which c is
  // between the faces adds nothing, so a centre inside gives 0.
  float out2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const Vec3f a = box.GetAxis(i);
    const float len = std::sqrt(a.GetNorm2());
    // An axis of no length would divide by zero below, so it adds no distance.
    if (len <= 0.0f) continue;
    const float excess = std::fabs((d * a) / len) - h[i];
    if (excess > 0.0f) out2 += excess * excess;
  }
  return out2 < r * r;
}

// Narrows the listed omnis to at most three: the first kind, then the second,
// then the rest.
long Narrow(const DrawInfo_K& info, const long* listed, long n, long out[Omni_K::kMaxPerObject]) {
  // Three or fewer keep the draw's order, whatever their flags.
  if (n <= Omni_K::kMaxPerObject) {
    for (long i = 0; i < n; ++i) out[i] = listed[i];
    return n;
  }
  long kept = 0;
  // The three conditions exclude one another, so no omni is taken twice. With flags none, none,
  // OMNI_SECOND, OMNI_FIRST at indices 0 to 3, out becomes 3, 2, 0.
  auto pass = [&](auto wanted) {
    for (long i = 0; i < n && kept < Omni_K::kMaxPerObject; ++i)
      if (wanted(info.omnis[listed[i]].flags)) out[kept++] = listed[i];
  };
  pass([](uint32_t f) { return (f & Omni_K::OMNI_FIRST) != 0; });
  pass([](uint32_t f) { return !(f & Omni_K::OMNI_FIRST) && (f & Omni_K::OMNI_SECOND); });
  pass([](uint32_t f) { return !(f & (Omni_K::OMNI_FIRST | Omni_K::OMNI_SECOND)); });
  return kept;
}

bool Wanted(const DrawOmni_K& o, uint32_t include, uint32_t exclude) {
  return (o.flags & include) && !(o.flags & exclude);
}

// A null vector comes back unchanged instead of being divided by zero.
Vec3f Normalised(const Vec3f& v) {
  const float n = std::sqrt(v.GetNorm2());
  return n > 0.0f ? v / n : v;
}
}  // namespace

BaseObject_K* Omni_K::NewObject() { return NewObjectOf<Omni_K>(); }

Omni_K::Omni_K() {
  type_ = OBJ_TYPE_OMNI;
  // Together the three steps leave bit 3 and OMNI_ON set, bit 4 and bits 9 to 19 clear, and the
  // other bits as the base constructor left them.
  flags_ &= 0xFFE801E7u;
  flags_ |= 0x100008u;
  flags_ &= 0xFFF001EFu;
  bSphere_ = Sphere_K(Vec3f(0, 0, 0), 1.0f);
  projection.SetIdentity();
  if (gCore->SystemDatas) SetMaterialAnim(gCore->SystemDatas->GetDefaultMaterialAnim());
}

void Omni_K::EndLoad() {
  Object_K::EndLoad();
  // The record keeps the animation's name id; a name that is not loaded
  // leaves the default.
  BaseObject_KHdl link;
  link.SetWord(materialAnimLink);
  // Without a stored id or a class manager the link is made null, which SetMaterialAnim replaces
  // by the default.
  if (materialAnimLink && gCore->ClassMgr) gCore->ClassMgr->UpdateLink(link);
  else link.SetNull();
  SetMaterialAnim(link);
}

void Omni_K::AfterEndLoad() {
  Object_K::AfterEndLoad();
  // material_ is a copy taken from the animation, so it is taken again here in case the
  // animation's own has changed since EndLoad.
  SetMaterialAnim(materialAnim_);
}

bool Omni_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  if (gCore->ClassMgr && !materialAnim_.IsNull()) gCore->ClassMgr->MarkHandles(materialAnim_);
  return true;
}

void Omni_K::SetMaterialAnim(const MaterialAnim_KHdl& anim) {
  materialAnim_ = anim;
  if (!materialAnim_.GetPtr())
    materialAnim_ = gCore->SystemDatas ? gCore->SystemDatas->GetDefaultMaterialAnim() : MaterialAnim_KHdl();
  MaterialAnim_K* a = materialAnim_.GetPtr();
  material_ = a ? a->GetMaterial() : Material_KHdl();
}

void Omni_K::UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) {
  Node_K* node = spatial ? spatial->AsNode() : nullptr;
  Object_K::UpdateObject(node, datas);
  if (!node) return;
  // Look from the node along its negative z axis (left-handed view).
  const Mat4x4& world = node->GetWorldMatrix();
  const Vec3f eye = node->GetWorldTranslation();
  const Vec3f f = Normalised(-world.GetRow3(2));
  Vec3f up(0, 1, 0);
  // Looking almost straight up or down, the cross product with the y axis would nearly vanish and
  // leave no usable right vector, so the x axis stands in.
  if (std::fabs(f * up) > 0.999f) up = Vec3f(1, 0, 0);
  const Vec3f r = Normalised(up ^ f);
  const Vec3f u = f ^ r;
  Mat4x4 view;
  // Vectors multiply from the left here: the axes stand in the columns and the translation in row
  // 3.
  view.SetRow(0, r.x, u.x, f.x, 0);
  view.SetRow(1, r.y, u.y, f.y, 0);
  view.SetRow(2, r.z, u.z, f.z, 0);
  view.SetRow(3, -(r * eye), -(u * eye), -(f * eye), 1);
  // Perspective of the projection angle, depth from the near plane to the reach.
  const float a = std::clamp(angle, kMinAngle, kMaxAngle);
  // An angle of a quarter turn gives tan(45 degrees) = 1, hence a scale of 1.
  const float scale = 1.0f / std::tan(a * 0.5f);
  // The far plane stays at 0.2 or beyond, so zf - zn cannot reach zero however short the reach is.
  const float zf = std::max(end, kProjectionNear * 2.0f), zn = kProjectionNear;
  Mat4x4 persp;
  persp.SetRow(0, scale, 0, 0, 0);
  persp.SetRow(1, 0, scale, 0, 0);
  persp.SetRow(2, 0, 0, zf / (zf - zn), 1);
  persp.SetRow(3, 0, 0, -zn * zf / (zf - zn), 0);
  // Into texture coordinates: x and y from [-w, w] to [0, w], y downwards.
  Mat4x4 tex;
  tex.SetRow(0, 0.5f, 0, 0, 0);
  tex.SetRow(1, 0, -0.5f, 0, 0);
  tex.SetRow(2, 0, 0, 1, 0);
  tex.SetRow(3, 0.5f, 0.5f, 0, 1);
  Mat4x4 vp, full;
  Mat4x4_Mul(vp, view, persp);
  Mat4x4_Mul(full, vp, tex);
  // Stored transposed, unlike the row-vector matrices it is built from.
  full.Transp(projection);
}

void Omni_K::Load(void** cursor) {
  Object_K::Load(cursor);
  RecordCursor_K in(cursor);
  // Checked once for all the reads below: 64 bytes of matrix, 52 of other fields and 4 of link
  // make 120.
  if (!in.Has(kRecordSize + 4)) {
    ConsoleSink_K::PrintErrorString(0, "Omni_K %s: the omni record is shorter than %lu bytes", GetDebugName(),
                                kRecordSize + 4);
    return;
  }
  for (auto& row : projection.m)
    for (float& f : row) f = in.F32();
  color = in.V3();
  intensity = in.F32();
  // Read to keep the cursor in step; Changed overwrites it at the end of the load.
  effective = in.V3();
  start = in.F32();
  angle = in.F32();
  kept = in.V3();
  end = in.F32();
  materialAnimLink = in.U32();
  bSphere_.radius = end;
  Changed();
}

void Omni_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void Omni_K::Changed() {
  // Only the colour is limited, not the product: colour (2, 0.5, 1) at intensity 3 gives (3, 1.5,
  // 3).
  effective = Vec3f(std::min(color.x, 1.0f) * intensity, std::min(color.y, 1.0f) * intensity,
                    std::min(color.z, 1.0f) * intensity);
}

// The projection keeps the old reach until the next UpdateObject.
void Omni_K::SetEnd(float distance) {
  end = distance;
  bSphere_.radius = distance;
}

long Omni_K::SubOmnis(const Sphere_K& sphere, const DrawInfo_K& info, uint32_t include, uint32_t exclude,
                      long out[kMaxPerObject]) {
  long listed[DrawInfo_K::kMaxOmnis];
  long n = 0;
  // The cap keeps listed, which has kMaxOmnis entries, from overflowing.
  const long count = std::min(info.nbOmnis, DrawInfo_K::kMaxOmnis);
  for (long i = 0; i < count; ++i) {
    const DrawOmni_K& o = info.omnis[i];
    if (Wanted(o, include, exclude) && Touches(sphere, o.center, o.radius)) listed[n++] = i;
  }
  return Narrow(info, listed, n, out);
}

long Omni_K::SetOmnis(const Box_K& box, DrawInfo_K& info, bool local, uint32_t include, uint32_t exclude,
                      long out[kMaxPerObject]) {
  if (!local) {
    ExceptionFonc_K("bLocalValue==(Bool) (0==0)", "Omni_K", __LINE__, "");
    return 0;
  }
  Node_K* node = info.node;
  if (!node) return 0;
  const Mat4x4& inv = node->GetInverseWorldMatrix();
  const float invScale = node->GetInvWorldScale();
  long listed[DrawInfo_K::kMaxOmnis];
  long n = 0;
  const long count = std::min(info.nbOmnis, DrawInfo_K::kMaxOmnis);
  for (long i = 0; i < count; ++i) {
    const DrawOmni_K& o = info.omnis[i];
    // The radius must shrink or grow with the centre's change of space: at an inverse scale of 0.5
    // a radius of 10 becomes 5.
    if (Wanted(o, include, exclude) && Touches(box, inv.TransformPoint(o.center), o.radius * invScale))
      listed[n++] = i;
  }
  return Narrow(info, listed, n, out);
}

void Omni_K::InFrustrum(const DrawInfo_K& info, const Sphere_K& sphere, Node_K* node, Omni_K* omni,
                        OmniFrust_K& out, uint8_t flag) {
  out.sphere = sphere;
  out.node = node;
  out.omni = omni;
  out.flag = flag;
  // Without a node or an omni only the four fields above are written; the rest of out keeps its
  // earlier contents.
  if (!node || !omni) return;
  const Mat4x4& world = node->GetWorldMatrix();
  out.position = node->GetWorldTranslation();
  const float range = omni->kept.z * node->GetWorldScale();
  // Kept squared, so it compares with a squared distance: kept.z of 10 at node scale 2 gives 400.
  out.range2 = range * range;
  if (omni->GetFlags() & OMNI_SPOT) {
    const float sn = std::sin(omni->angle), cs = std::cos(omni->angle);
    out.sin2 = sn * sn;
    out.cos2 = cs * cs;
    // A spot of no angle lights nothing rather than dividing by zero.
    out.invSin = sn != 0.0f ? 1.0f / sn : 0.0f;
    Vec3f dir = world.GetRow3(2) * -1.0f;
    // The spot's axis follows the draw into view space when the draw's flag asks for it.
    if (info.flags & DrawInfo_K::DI_VIEW_SPACE) dir = info.viewMatrix.RotateVector(dir);
    out.direction = dir;
  } else {
    out.sin2 = out.cos2 = 0.0f;
    out.invSin = 0.0f;
    out.direction = Vec3f(0, 0, 0);
  }
}
