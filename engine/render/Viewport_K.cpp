/*
 * Derives projection values and a world-space frustum from a camera node, and runs the drawing
 * passes of one view. UpdateFrustrum has to run with a camera and a non-empty rectangle before
 * Draw, which copies the stored values into the DrawInfo_K and does not compute them. World,
 * camera and manipulators are held as handles and resolved at each use, so one that no longer
 * resolves is passed over. SetPosAndSize changes only the rectangle and its centre; the projection
 * values keep their old state until the next UpdateFrustrum.
 */
#include "engine/render/Viewport_K.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"

namespace {

// The reference aspect: a 640 by 480 rectangle gives Ratio 1.
constexpr float kFourThirds = 4.0f / 3.0f;

// A failed check is reported and the value used all the same.
void Check(bool ok, const char* expression, long line) {
  if (!ok) ExceptionFonc_K(expression, "Viewport_K", line, "");
}

Vec3f MinOf(const Vec3f& a, const Vec3f& b) {
  return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
Vec3f MaxOf(const Vec3f& a, const Vec3f& b) {
  return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

long GroupOf(const ManipulatorDraw_K* m) { return m ? static_cast<long>(m->GetGroup()) : 0; }

}  // namespace

void Viewport_K::SetPosAndSize(long x, long y, long w, long h) {
  x_ = x;
  y_ = y;
  w_ = w;
  h_ = h;
  // Halved as a float, so an odd width keeps its half pixel: x 320 and w 321 give 480.5.
  HCenter = static_cast<float>(x) + 0.5f * static_cast<float>(w);
  VCenter = static_cast<float>(y) + 0.5f * static_cast<float>(h);
}

float Viewport_K::GetHCenter() const {
  Check(HCenter > 0.f, "HCenter>0.f", __LINE__);
  return HCenter;
}

float Viewport_K::GetVCenter() const {
  Check(VCenter > 0.f, "VCenter>0.f", __LINE__);
  return VCenter;
}

void Viewport_K::SetWorld(const BaseObject_KHdl& world) {
  world_ = world;
  // Cleared first, so a handle that does not resolve leaves null and not the former world's data.
  worldDrawData_ = nullptr;
  if (const World_K* w = World_KHdl(world).GetPtr()) worldDrawData_ = w->GetDrawData();
}

void Viewport_K::SetCamera(const BaseObject_KHdl& cameraNode) {
  camera_ = cameraNode;
  if (const Node_K* node = Node_KHdl(cameraNode).GetPtr()) {
    const Object_K* o = node->GetObject();
    // The object's handle must lead back to the same object before its type is read; the order of
    // the tests matters, as each relies on the ones before it.
    const bool valid = o && gCore->ClassMgr && gCore->ClassMgr->GetPtr(o->GetHandle()) == o &&
                       o->GetType() == OBJ_TYPE_CAMERA && dynamic_cast<const Camera_K*>(o);
    if (!valid) ExceptionFonc_K("FALSE", "Viewport_K", __LINE__, "Non Valid Node Camera");
  }
  if (matrixSlot_ == kNoMatrixSlot && gCore->MatrixBuffer) {
    const unsigned short slot = gCore->MatrixBuffer->GetNewMatrix();
    // Slot 0 counts as a failure: matrixSlot_ stays at kNoMatrixSlot and the next SetCamera asks
    // again. Once taken, the slot is kept through later camera changes.
    if (slot != 0) {
      matrixSlot_ = slot;
      // Both entries of the slot are set, since the buffer's current entry may be either.
      for (short e = 0; e < 2; ++e)
        if (Mat4x4* m = gCore->MatrixBuffer->GetMatrix(slot, e)) m->SetIdentity();
    }
  }
}

Camera_K* Viewport_K::GetCameraObject() const {
  Node_K* node = Node_KHdl(camera_).GetPtr();
  return node ? dynamic_cast<Camera_K*>(node->GetObject()) : nullptr;
}

Mat4x4 Viewport_K::GetMatrixInv() const {
  Mat4x4 m;
  m.SetIdentity();
  if (const Camera_K* cam = GetCameraObject())
    m = cam->GetInverseViewMatrix(gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0);
  return m;
}

void Viewport_K::UpdateFrustrum() {
  Camera_K* cam = GetCameraObject();
  Node_K* node = Node_KHdl(camera_).GetPtr();
  // Without a rectangle there is no aspect to project with.
  if (!cam || !node || w_ <= 0 || h_ <= 0) return;
  const float w = static_cast<float>(w_), h = static_cast<float>(h_);
  const float n = cam->GetNearClip(), f = cam->GetFarClip();

  Tang = O_Tan(cam->GetFov() * 0.5f);
  InvDTang = O_Tan(cam->GetFovEdition() * 0.5f) / Tang;
  // 640 by 480 gives 1, 320 by 480 gives 0.5. With Tang 1, DFov is then 320 or 160, half the width
  // over the tangent.
  Ratio = (w / h) / kFourThirds;
  DFov = w / (2.0f * Tang);
  const float xScale = renderer_ ? renderer_->GetXScaleFactor() : kFourThirds;
  const float s = Renderer_K::ScreenRatio / xScale;
  // The guard frustum's tangents are the view's times 4000 / w in both branches below: at w = 640
  // it opens 6.25 times as wide.
  const float g = 4000.0f * Tang / w;
  float gh, gv;
  // Wide and tall rectangles scale differently. With Tang 1 and s 1, 640 by 480 gives HRatio 1,
  // VRatio 0.75 and HSize 320. In the other branch 320 by 480, with Ratio 0.5, also gives HRatio 1
  // and VRatio 0.75, but HSize 160.
  if (w > h) {
    HRatio = s * Tang * Ratio;
    VRatio = Tang / kFourThirds;
    HSize = DFov / (Ratio * s);
    VSize = DFov / Ratio;
    gh = s * g * Ratio;
    gv = g / kFourThirds;
  } else {
    HRatio = 2.0f * Tang * Ratio;
    VRatio = Tang / (kFourThirds / s);
    HSize = 0.5f * DFov / Ratio;
    VSize = 0.5f * DFov / (Ratio / s);
    gh = 2.0f * g * Ratio;
    gv = g / (kFourThirds / s);
  }

  const Mat4x4& M = node->GetWorldMatrix();
  CameraFrame_K& frame = cam->GetFrame();
  frame.world = M;
  const Vec3f position = M.GetRow3(3);
  cam->SetEye(position);
  const Vec3f dir = cam->GetDir();
  // The double cross product leaves the part of VEC3F_UP that is perpendicular to dir.
  Vec3f up = (dir ^ VEC3F_UP) ^ dir;
  frame.up = up.Normalize();

  cam->GetFrustrum().BuildFrustrum(M, position, HRatio, VRatio, n, f);
  cam->GetOccludedFrustrumPlanes().BuildFrustrum(M, position, gh, gv, n, f);
  cam->SetOccludedFarClip(f);
  for (int i = 0; i < 4; ++i) planeNormals[i] = cam->GetFrustrum().GetNormal(i);

  // Corners at depth 1 in camera space, going round from (-x, +y). Scaled by n they become frame
  // corners 0 to 3, by f corners 4 to 7, so corner i + 4 lies on the same edge as i.
  const Vec3f corner[4] = {{-HRatio, VRatio, 1}, {-HRatio, -VRatio, 1}, {HRatio, -VRatio, 1}, {HRatio, VRatio, 1}};
  for (int i = 0; i < 4; ++i) {
    const Vec3f d = M.RotateVector(corner[i]);
    frame.corners[i] = position + d * n;
    frame.corners[i + 4] = position + d * f;
  }
  // Corners 4 and 7 end the far plane's +y edge, 5 and 6 its -y edge.
  frame.farHalfWidth[0] = 0.5f * (frame.corners[4] - frame.corners[7]).GetNorm();
  frame.farHalfWidth[1] = 0.5f * (frame.corners[5] - frame.corners[6]).GetNorm();
  frame.far = f;

  // Seeded with a real corner, not zero, so that the box does not take in the world origin.
  Vec3f lo = frame.corners[0], hi = frame.corners[0];
  for (const Vec3f& c : frame.corners) {
    lo = MinOf(lo, c);
    hi = MaxOf(hi, c);
  }
  const Vec3f centre = (lo + hi) * 0.5f;
  // The sphere is centred on the box, and its squared radius reaches the farthest corner, so it
  // holds all eight.
  float r2 = 0.0f;
  for (const Vec3f& c : frame.corners) r2 = std::fmax(r2, (c - centre).GetNorm2());
  frustumMin = frame.boxMin = lo;
  frustumMax = frame.boxMax = hi;
  frame.boxCenter = centre;
  frame.radius2 = r2;
  frame.rectMin = Vec2f(lo.x, lo.z);
  frame.rectMax = Vec2f(hi.x, hi.z);
}

void Viewport_K::Draw(DrawInfo_K& di) {
  di.viewport = this;
  di.x = static_cast<float>(x_);
  di.y = static_cast<float>(y_);
  di.width = static_cast<float>(w_);
  di.height = static_cast<float>(h_);
  World_K* world = World_KHdl(world_).GetPtr();
  Node_K* node = Node_KHdl(camera_).GetPtr();
  Camera_K* cam = GetCameraObject();
  Renderer_K* r = renderer_;
  di.flags = DrawInfo_K::DI_SCENE;
  if (world && cam) {
    // A negative distance means that none was chosen.
    if (di.lodPatchDist < 0.0f) di.lodPatchDist = cam->GetFarClip();
    di.camera = cam;
    di.cameraNode = node;
    di.cameraPos = Vec4f(node->GetWorldTranslation());
    di.cameraDir = Vec4f(cam->GetDir());
    di.viewMatrix = cam->GetInverseViewMatrix(gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0);
    // The fields start at -1, so these checks report a Draw that comes before any successful
    // UpdateFrustrum.
    Check(Tang >= 0.f, "Tang>=0.f", __LINE__);
    di.Tang = Tang;
    Check(InvDTang >= 0.f, "InvDTang>=0.f", __LINE__);
    di.InvDTang = InvDTang;
    Check(DFov >= 0.f, "DFov>=0.f", __LINE__);
    di.DFov = DFov;
    Check(Ratio > 0.f, "Ratio>0.f", __LINE__);
    di.Ratio = Ratio;
    Check(HRatio > 0.f, "HRatio>0.f", __LINE__);
    di.HRatio = HRatio;
    Check(VRatio > 0.f, "VRatio>0.f", __LINE__);
    di.VRatio = VRatio;
    // The level-of-detail choice scales its distances by the field of view.
    di.viewScale = Tang > 0.0f ? 1.0f / Tang : 1.0f;
    di.exclusionBit = world->GetExclusionBit();
    di.worldWord2 = world->GetDrawWord();
    if (r) r->SetViewMatrix(true);
    const auto& sceneDraws = world->GetSceneDraws();
    for (long i = 0; i < sceneDraws.GetSize(); ++i)
      if (ManipulatorSceneDraw_K* m = sceneDraws[i].GetPtr())
        if (m->IsActive()) m->BeforeDraw(di);
    world->Draw(di);
    if (r) r->SetViewMatrix(false);
    for (long i = 0; i < sceneDraws.GetSize(); ++i)
      if (ManipulatorSceneDraw_K* m = sceneDraws[i].GetPtr())
        if (m->IsActive()) m->Draw(di);
    if (r) r->SetViewMatrix(true);
    // Set again because the draws above received di by reference and may have changed it.
    di.flags = DrawInfo_K::DI_SCENE;
  }
  if (r) {
    r->DrawTransparent(di);
    r->DrawPostRenderEffects(di);
  }
  di.flags = 0;
  if (r) r->SetViewMatrix(false);
  const long atStart = nbManips_;
  // A manipulator may unregister itself or others while it draws. Once the count falls below its
  // starting value the loop ends, and the rest wait for the next Draw.
  for (long i = 0; i < nbManips_ && nbManips_ >= atStart; ++i) {
    ManipulatorDraw_K* m = manips_[i].GetPtr();
    if (!m) continue;
    m->Draw(di);
    if (r) r->DrawTransparent(di);
  }
}

void Viewport_K::RegisterManip(const ManipulatorDraw_KHdl& h) {
  for (long i = 0; i < nbManips_; ++i)
    if (manips_[i] == h) return;
  const ManipulatorDraw_K* manip = h.GetPtr();
  if (!manip) return;
  const long p = GroupOf(manip);
  long kept = 0;
  // Handles that no longer resolve are squeezed out first, so they neither use up places nor count
  // as group 0 in the search below.
  for (long i = 0; i < nbManips_; ++i)
    if (manips_[i].GetPtr()) manips_[kept++] = manips_[i];
  for (long i = kept; i < nbManips_; ++i) manips_[i] = ManipulatorDraw_KHdl();
  nbManips_ = kept;
  // Stops at the first group not below p, so a newcomer goes ahead of its equals: group 3 added to
  // 1, 3, 5 takes index 1.
  long k = 0;
  while (k < nbManips_ && p > GroupOf(manips_[k].GetPtr())) ++k;
  if (k == nbManips_) {
    if (nbManips_ == kMaxManips)
      manips_[kMaxManips - 1] = h;
    else
      manips_[nbManips_++] = h;
  } else if (nbManips_ < kMaxManips) {
    // Shifts from the end down, so that no handle is overwritten before it is copied.
    for (long i = nbManips_; i > k; --i) manips_[i] = manips_[i - 1];
    manips_[k] = h;
    ++nbManips_;
  }
}

void Viewport_K::UnregisterManip(const ManipulatorDraw_KHdl& h) {
  for (long i = 0; i < nbManips_; ++i) {
    if (!(manips_[i] == h)) continue;
    for (long j = i + 1; j < nbManips_; ++j) manips_[j - 1] = manips_[j];
    manips_[--nbManips_] = ManipulatorDraw_KHdl();
    return;
  }
}

void Viewport_K::FitOnObject(Name_K name) {
  Camera_K* cam = GetCameraObject();
  Node_K* camNode = Node_KHdl(camera_).GetPtr();
  World_K* world = World_KHdl(world_).GetPtr();
  if (!cam || !camNode || !world) return;
  Node_K* target = world->GetNodeByName(name).GetPtr();
  if (!target) target = world->GetNodeByObjectName(name).GetPtr();
  if (!target) return;
  const Sphere_K& s = target->GetWorldSphere();
  // The direction is taken before SetTarget replaces the old target. With d = (0, 0, 1), a sphere
  // at the origin and radius 2, the camera lands at z = -4.5.
  Vec3f d = cam->GetTarget() - camNode->GetWorldTranslation();
  d.Normalize();
  cam->SetTarget(s.center);
  camNode->SetFromWorldTrans(s.center - d * (s.radius + 2.5f));
}
