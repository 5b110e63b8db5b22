/*
 * Draws the nodes under a root as a small scene with its own camera and lights, inside a window of
 * a viewport. SetRoot stores the root, but Draw walks the list that GetAllNodes builds, so
 * GetAllNodes must be called after SetRoot and again whenever the subtree gains nodes.
 * GetInGameVpDrawParams works out the window's pixels and projection, which have to be set on the
 * renderer before Draw runs. Draw lends the window's camera to the viewport and gives the old one
 * back at the end. The manipulator at the bottom turns the root of such a scene through a handle.
 */
#include "engine/platform/InGameObjects_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Omni_K.h"

namespace {
constexpr float kFourThirds = 4.0f / 3.0f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kTurnSeconds = 6.0f;
}  // namespace

BaseObject_K* InGameObjects_K::NewObject() { return NewObjectOf<InGameObjects_K>(); }

// Leaves the viewport's list before the object goes away; without a renderer that step is skipped
// and just the node list is freed.
InGameObjects_K::~InGameObjects_K() {
  if (gCore->MainRdr && IsActive()) {
    VpUnRegister();
    Deactivate();
  }
  nodes_.Flush();
}

// Without a class manager no camera is made, and Draw then returns at once until SetCamera
// supplies one.
void InGameObjects_K::Init() {
  if (ClassManager_K* cm = gCore->ClassMgr) {
    cameraNode_ = cm->NewObject(Name_K("Node_K"), Name_K("InGameCameraNode"));
    camera_ = cm->NewObject(Name_K("Camera_K"), Name_K("InGameCamera"));
    Node_K* node = cameraNode_.GetPtr();
    if (Camera_K* cam = camera_.GetPtr()) {
      if (node) {
        node->SetObject(cam);
        node->Changed();
      }
      cam->SetNearClip(0.1f);
      cam->SetFarClip(20.0f);
    }
  }
  ManipulatorDraw_K::Init();
  SetGroup(ag_scene_draw);
}

// The order matters to Draw: slot 0 is read as the ambient light, slots 1 to 3 as point lights.
void InGameObjects_K::SetLights(Node_KHdl& ambient, Node_KHdl& light1, Node_KHdl& light2, Node_KHdl& light3) {
  lights_[0] = ambient, lights_[1] = light1, lights_[2] = light2, lights_[3] = light3;
}

void InGameObjects_K::SetRoot(Node_KHdl& root) {
  root_ = root;
  if (Node_K* n = root_.GetPtr()) {
    n->SetTranslation(Vec3f(0, 0, 0));
    n->SetRotation(Quat(0, 0, 0, 1));
    n->SetScale(1.0f);
    n->Changed();
  }
}

// The list is emptied first, so a null root leaves nothing to draw.
void InGameObjects_K::GetAllNodes() {
  nodes_.Empty();
  if (Node_K* n = root_.GetPtr()) n->GetAllNodes(nodes_);
}

// The three camera setters write straight to the camera and keep no copy: a value given before a
// camera exists is lost.
void InGameObjects_K::SetNearClip(float v) {
  if (Camera_K* c = camera_.GetPtr()) c->SetNearClip(v);
}
void InGameObjects_K::SetFarClip(float v) {
  if (Camera_K* c = camera_.GetPtr()) c->SetFarClip(v);
}
void InGameObjects_K::SetFov(float v) {
  if (Camera_K* c = camera_.GetPtr()) c->SetFov(v);
}

void InGameObjects_K::SetPosAndSize(float x, float y, float width, float height) {
  area_[0] = x, area_[1] = y, area_[2] = width, area_[3] = height;
}

void InGameObjects_K::ActivateDatas() {
  if (IsActive()) return;
  VpRegister();
  Activate();
}

// An active set keeps its viewport; to move it, deactivate it first. The index is set before
// registering, which goes by it.
void InGameObjects_K::ActivateDatas(long viewport) {
  if (IsActive()) return;
  SetViewportIndex(viewport);
  ActivateDatas();
}

void InGameObjects_K::DeactivateDatas() {
  if (!IsActive()) return;
  VpUnRegister();
  Deactivate();
}

// On false the outputs are left untouched. With the default area, a 640 x 480 viewport at 0, 0
// gives x 64, y 48, w 192 and h 144, hence aspect_ = (192 / 144) / (4 / 3) = 1.
bool InGameObjects_K::GetInGameVpDrawParams(const Viewport_K* vp, long& x, long& y, long& w, long& h, float& a,
                                            float& b, float& c, float& d) {
  if (!vp) return false;
  const float l = area_[0], t = area_[1], fw = area_[2], fh = area_[3];
  // Written so that a NaN fails too.
  if (!(l >= 0.0f && t >= 0.0f && l + fw <= 1.0f && t + fh <= 1.0f)) return false;
  long vx, vy, vw, vh;
  vp->GetPosAndSize(vx, vy, vw, vh);
  x = vx + static_cast<long>(l * static_cast<float>(vw));
  y = vy + static_cast<long>(t * static_cast<float>(vh));
  w = static_cast<long>(fw * static_cast<float>(vw));
  h = static_cast<long>(fh * static_cast<float>(vh));
  // A window smaller than a pixel still gets one, which also keeps the division by fh2 below away
  // from zero.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  const Camera_K* cam = camera_.GetPtr();
  fov_ = cam ? cam->GetFov() : Camera_K::kDefaultFov;
  tangent_ = O_Tan(0.5f * fov_);
  const float tg = tangent_;
  const float fw2 = static_cast<float>(w), fh2 = static_cast<float>(h);
  aspect_ = (fw2 / fh2) / kFourThirds;
  const float r = Renderer_K::GetScreenRatio() / (Renderer_K::PixelRatio > 0.0f ? Renderer_K::PixelRatio : 1.0f);
  const float s = fw2 / (2.0f * tg);
  // A square window takes the second branch. For 100 x 100, aspect_ is 0.75, so a is 1.5 * tg and
  // b is 0.75 * tg * r.
  if (w > h) {
    b = tg / kFourThirds;
    c = s / (aspect_ * r);
    d = s / aspect_;
    a = r * tg * aspect_;
  } else {
    b = tg * r / kFourThirds;
    c = (s / 2.0f) / aspect_;
    d = (s / 2.0f) * r / aspect_;
    a = 2.0f * tg * aspect_;
  }
  projection_[0] = a, projection_[1] = b, projection_[2] = c, projection_[3] = d;
  return true;
}

void InGameObjects_K::Draw(const Viewport_K* vp) {
  Renderer_K* r = gCore->MainRdr;
  Camera_K* cam = camera_.GetPtr();
  Node_K* camNode = cameraNode_.GetPtr();
  // Every early return stands before the camera swap, so no path leaves the viewport with the
  // borrowed camera.
  if (!r || !vp || !cam || !IsActive()) return;
  auto* view = const_cast<Viewport_K*>(vp);
  // The window is seen through its own camera: what reads the viewport's
  // camera while the nodes draw (distances, frustum) must see this one.
  // (A viewport whose node carries no camera keeps it: giving it back would
  // report it again each frame.)
  const BaseObject_KHdl previousCamera = view->GetCamera();
  const bool swap = camNode && (vp->GetCameraObject() || !Node_KHdl(previousCamera).GetPtr());
  if (swap) {
    // The camera node is brought up to date before the viewport takes it, since the frustum is
    // then rebuilt from it.
    camNode->Changed();
    camNode->Update();
    view->SetCamera(cameraNode_);
    view->UpdateFrustrum();
  }
  DrawInfo_K info;
  info.viewport = view;
  info.viewportIndex = GetViewportIndex();
  info.camera = cam;
  info.cameraNode = camNode;
  info.viewMatrix = cam->GetInverseViewMatrix(gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0);
  long x, y, w, h;
  vp->GetPosAndSize(x, y, w, h);
  info.x = static_cast<float>(x), info.y = static_cast<float>(y);
  info.width = static_cast<float>(w), info.height = static_cast<float>(h);
  info.flags = 0;
  // The set's own ambient light, else the system's.
  info.light = nullptr;
  if (const Node_K* amb = lights_[0].GetPtr()) info.light = dynamic_cast<LightData_K*>(amb->GetObjectDatas());
  if (!info.light && gCore->SystemDatas) info.light = gCore->SystemDatas->GetDefaultLight();
  // Its three point lights light every node of the window; each draw picks
  // among them by its own bounds.
  info.nbOmnis = 0;
  // Slots without a point light are skipped without leaving a gap, so info.omnis is filled from 0
  // to nbOmnis - 1.
  for (long i = 1; i < 4 && info.nbOmnis < DrawInfo_K::kMaxOmnis; ++i) {
    Node_K* ln = lights_[i].GetPtr();
    Omni_K* omni = ln ? dynamic_cast<Omni_K*>(ln->GetObject()) : nullptr;
    if (!omni) continue;
    DrawOmni_K& out = info.omnis[info.nbOmnis++];
    out.omni = omni;
    out.node = ln;
    out.center = ln->GetWorldTranslation();
    out.radius = omni->end * ln->GetWorldScale();
    out.flags = omni->GetFlags();
  }
  // One hide bit per viewport from bit 12 up, plus bit 1 for all of them: viewport 2 gives 0x4000
  // | 2 = 0x4002. The & 15 keeps the shift inside 32 bits.
  const uint32_t hideMask = (0x1000u << (GetViewportIndex() & 15)) | 2u;
  // The root is updated before the loop reads world matrices, so a rotation set since the last
  // frame counts in this one.
  if (Node_K* root = root_.GetPtr()) root->Update();
  for (long i = 0; i < nodes_.GetSize(); ++i) {
    Node_K* n = nodes_[i].GetPtr();
    Object_K* o = n ? n->GetObject() : nullptr;
    if (!o || (n->GetFlag() & Node_K::NF_HIDDEN)) continue;
    if (const ObjectDatas_K* od = n->GetObjectDatas(); od && (od->GetFlags() & hideMask)) continue;
    info.node = n;
    info.factor = 1.0f;
    // The node's sphere, as placed by its world matrix, in the window's view.
    const Sphere_K sphere = n->GetWorldMatrix() * o->GetBSphere();
    info.modelView = info.viewMatrix * n->GetWorldMatrix();
    info.clipSphere.center = info.viewMatrix.TransformPoint(sphere.center);
    info.clipSphere.radius = sphere.radius;
    info.clipFlags = DrawInfo_K::CLIP_ANY;
    // The lights are brought into the node's local space, ranges included, so this is redone for
    // each node. With start 1, end 3 and scale 1, start2 is 1 and attenuation 1 / (9 - 1) = 0.125;
    // equal ranges give 0 instead of a division by zero.
    for (long k = 0; k < info.nbOmnis; ++k) {
      DrawOmni_K& l = info.omnis[k];
      l.localPos = n->GetInverseWorldMatrix().TransformPoint(l.center);
      const float scale = l.node->GetWorldScale() * n->GetInvWorldScale();
      const float start = l.omni->start * scale, end = l.omni->end * scale;
      l.start2 = start * start;
      l.attenuation = end * end > start * start ? 1.0f / (end * end - start * start) : 0.0f;
    }
    r->DrawObject(info, o, n->GetObjectDatas());
  }
  // Runs once after all the nodes and before the old camera returns, because it still draws with
  // this window's info.
  r->DrawTransparent(info);
  if (swap) {
    view->SetCamera(previousCamera);
    view->UpdateFrustrum();
  }
}

// Passes on the handles this class holds; a handle member added later needs its line here as well.
bool InGameObjects_K::MarkHandles() {
  if (!ManipulatorDraw_K::MarkHandles()) return false;
  if (ClassManager_K* cm = gCore->ClassMgr) {
    if (!root_.IsNull()) cm->MarkHandles(root_);
    for (const Node_KHdl& l : lights_)
      if (!l.IsNull()) cm->MarkHandles(l);
    if (!cameraNode_.IsNull()) cm->MarkHandles(cameraNode_);
    if (!camera_.IsNull()) cm->MarkHandles(camera_);
    for (long i = 0; i < nodes_.GetSize(); ++i)
      if (!nodes_[i].IsNull()) cm->MarkHandles(nodes_[i]);
  }
  return true;
}

BaseObject_K* InGameObjectsManipulator_K::NewObject() { return NewObjectOf<InGameObjectsManipulator_K>(); }

// Sets the current angle, then advances it, so the first update shows angle 0. A quaternion takes
// the half angle: a quarter turn gives (0, 0.707, 0, 0.707). While the target or its root is
// missing, the angle stands still.
void InGameObjectsManipulator_K::Update(float dt) {
  auto* objects = dynamic_cast<InGameObjects_K*>(gCore->ClassMgr ? gCore->ClassMgr->GetPtr(target_) : nullptr);
  Node_K* root = objects ? objects->GetRoot().GetPtr() : nullptr;
  if (!root) return;
  Vec2f sc;
  O_SinCos(sc, 0.5f * rot_);
  root->SetRotation(Quat(0, sc.x, 0, sc.y));
  root->Changed();
  rot_ += kTwoPi * dt / kTurnSeconds;
  // One subtraction is enough as long as dt stays within the 6 seconds of a turn.
  if (rot_ > kTwoPi) rot_ -= kTwoPi;
}
