/*
 * Loads a world's sky box and runs the small scene inside it. Load reads the links and the warp
 * block, EndLoad resolves the links, AfterEndLoad picks the face materials, and LoadDone checks
 * the scene tree before Update first walks it. Update keeps a flat list of the scene's nodes,
 * rebuilt when the root is flagged as changed, and DrawScene draws from that list, so a change in
 * the tree shows only after the next Update. TestFaceVsFrustrum stands apart and reads just the
 * block's corners.
 */
#include "engine/scene/Warp_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/RecordCursor_K.h"
#include "engine/scene/HandleLinks_K.h"

const uint8_t Warp_K::Faces[Warp_K::kNbFaces][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {1, 2, 5, 6},
                                                     {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 3, 4, 7}};

namespace {

using handle_links_k::Resolve;
using handle_links_k::Mark;

constexpr uint32_t kHiddenEverywhere = 0x2;
constexpr uint32_t kDataDrawsItself = 0x100;
constexpr uint32_t kObjectDrawsItself = 0x20;
constexpr uint32_t kHiddenInViewport = 0x1000;

}  // namespace

BaseObject_K* Warp_K::NewObject() { return NewObjectOf<Warp_K>(); }

Warp_K* Warp_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Warp_K*>(gCore->ClassMgr->GetPtr(*this));
}

Warp_K::~Warp_K() {
  sceneNodes_.Flush();
  anims_.Flush();
}

void Warp_K::Load(void** cursor) {
  RecordCursor_K in(cursor);
  for (BaseObject_KHdl& f : faceLinks_) f = in.Link();
  root_ = in.Link();
  uint32_t n = 0;
  bool ok = in.Count(n, 4) && anims_.SetSize(static_cast<long>(n), false);
  for (uint32_t i = 0; ok && i < n; ++i) anims_[i] = in.Link();
  // The block is read into a local and copied only if the whole record holds, so a broken record
  // leaves block_ as it was.
  WarpBlock_K b;
  b.flags = in.U32();
  for (Vec3f& c : b.corners) c = in.V3();
  for (float& v : b.values) v = in.F32();
  if (ok && in.ok) {
    block_ = b;
    return;
  }
  ConsoleSink_K::PrintErrorString(0, "Warp_K %s: the warp record does not hold together, warp left empty", GetDebugName());
  for (BaseObject_KHdl& f : faceLinks_) f.SetNull();
  root_.SetNull();
  anims_.Flush();
}

void Warp_K::EndLoad() {
  ResourceObject_K::EndLoad();
  for (BaseObject_KHdl& f : faceLinks_) Resolve(f);
  Resolve(root_);
  for (long i = 0; i < anims_.GetSize(); ++i) Resolve(anims_[i]);
}

void Warp_K::AfterEndLoad() {
  // A face object is the material it lends the face; any other kind of
  // object leaves the face without one.
  for (int i = 0; i < kNbFaces; ++i) {
    BaseObject_K* o = gCore->ClassMgr && !faceLinks_[i].IsNull() ? gCore->ClassMgr->GetPtr(faceLinks_[i]) : nullptr;
    faceMaterials_[i] = dynamic_cast<Material_K*>(o) ? Material_KHdl(o->GetHandle()) : Material_KHdl();
  }
}

void Warp_K::LoadDone() {
  BitArray_K seen;
  Node_K::TreeFault_K fault;
  // The tree is checked before anything walks it. A refused root is set to null, which turns later
  // calls of Update into no-ops.
  if (!Node_K::CheckTree(root_.GetPtr(), true, seen, fault)) {
    Node_K::ReportTreeFault("Warp_K", this, fault);
    root_.SetNull();
    return;
  }
  // Both flags are raised so that the Update below relights the scene and builds the node list in
  // the same call.
  if (Node_K* root = root_.GetPtr()) root->EnableFlag(Node_K::NF_SON_CHANGED | Node_K::NF_LIGHTING_CHANGED);
  Update();
}

bool Warp_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (const BaseObject_KHdl& f : faceLinks_) Mark(f);
  for (long i = 0; i < anims_.GetSize(); ++i) Mark(anims_[i]);
  Mark(root_);
  return true;
}

void Warp_K::Draw(DrawInfo_K&) {}

BaseObject_K* Warp_K::GetUser3D(unsigned long) { return nullptr; }

void Warp_K::Update() {
  Node_K* root = root_.GetPtr();
  if (!root) return;
  if (root->GetFlag() & Node_K::NF_LIGHTING_CHANGED) {
    root->DisableFlag(Node_K::NF_LIGHTING_CHANGED);
    root->SetLighting(gCore->SystemDatas ? gCore->SystemDatas->GetDefaultLight() : nullptr, nullptr, false);
  }
  if (root->GetFlag() & Node_K::NF_SON_CHANGED) {
    root->Update();
    // The list is rebuilt from empty, so nodes that left the tree drop out of it.
    sceneNodes_.Empty();
    root->GetAllNodes(sceneNodes_);
  }
}

void Warp_K::UpdateAnims(float dt) {
  // Every animation gets its message step before the first one is updated, hence two loops instead
  // of one.
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->UpdateMessage(dt);
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->Update();
}

void Warp_K::ResetAnimFrames() {
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->ResetAnim();
}

bool Warp_K::TestFaceVsFrustrum(const Frustrum_K& frustum, const Mat4x4& cameraWorld, const Mat4x4& view,
                                long face) const {
  if (face < 0 || face >= kNbFaces) return false;
  const Vec3f eye = cameraWorld.GetRow3(3);
  // The frustum was built at the eye, so its near plane lies near past it.
  const Vec3f& nearNormal = frustum.GetNormal(FrustrumPlane_K::NEAR_PLANE);
  // Taking the eye's share out of the plane distance leaves the near distance alone. With normal
  // (0, 0, 1), the eye at z = 10 and a plane distance of 10.5, near is 0.5.
  const float near = frustum.GetDist(FrustrumPlane_K::NEAR_PLANE) - (nearNormal * eye);
  Vec3f p[4];
  // Corners are stored relative to the camera, so adding the eye keeps the box centred on it
  // wherever it moves. The view then brings them into camera space, where the side planes and near
  // are compared.
  for (int k = 0; k < 4; ++k) p[k] = view.TransformPoint(block_.corners[Faces[face][k]] + eye);
  // A face is rejected only when all four corners lie outside the same side plane. Corners outside
  // different planes prove nothing, as the face may still cross the view, so such a face passes.
  for (int plane = 0; plane < 4; ++plane) {
    const Vec3f& n = frustum.GetCameraNormal(plane);
    bool allOut = true;
    for (int k = 0; k < 4 && allOut; ++k) allOut = n * p[k] < 0.0f;
    if (allOut) return false;
  }
  bool allNear = true;
  for (int k = 0; k < 4 && allNear; ++k) allNear = p[k].z < near;
  return !allNear;
}

bool Warp_K::DrawsSceneNode(const Node_K& node, long viewport, long exclusionBit) {
  uint32_t skip = Node_K::NF_HIDDEN;
  // Bits 1 to 12 map to flags 0x100000 to 0x80000000; bit 3, for instance, gives 0x400000. Any
  // other value leaves only the hidden flag to test.
  if (exclusionBit > 0 && exclusionBit <= 12) skip |= 0x100000u << (exclusionBit - 1);
  if (node.GetFlag() & skip) return false;
  const Object_K* object = node.GetObject();
  if (!object) return false;
  const ObjectDatas_K* datas = node.GetObjectDatas();
  const uint32_t dataFlags = datas ? datas->GetFlags() : 0;
  // Viewport 2 tests 0x4000. A viewport outside 0 to 15 has no flag of its own, so only the flag
  // for hidden everywhere can then reject the data.
  const uint32_t hiddenHere = viewport >= 0 && viewport < 16 ? kHiddenInViewport << viewport : 0;
  if (dataFlags & (hiddenHere | kHiddenEverywhere)) return false;
  return (object->GetFlags() & kObjectDrawsItself) || (dataFlags & kDataDrawsItself);
}

void Warp_K::DrawScene(DrawInfo_K& info, long viewport, long exclusionBit) {
  if (!(block_.flags & WarpBlock_K::WF_NO_SCENE)) {
    for (long i = 0; i < sceneNodes_.GetSize(); ++i) {
      Node_K* n = sceneNodes_[i].GetPtr();
      if (!n || !DrawsSceneNode(*n, viewport, exclusionBit)) continue;
      Object_K* object = n->GetObject();
      ObjectDatas_K* datas = n->GetObjectDatas();
      // The node, light and fog are set anew for each node because both draw calls take them from
      // info. The object and its data may both draw, the object first.
      info.node = n;
      info.light = n->GetLight();
      info.fog = n->GetHFog();
      if (object->GetFlags() & kObjectDrawsItself) object->Draw(info, datas);
      if (datas && (datas->GetFlags() & kDataDrawsItself)) datas->Draw(info);
    }
  }
  // An object of the viewport's own drawn inside the box draws through the
  // renderer; none exists yet.
  GetUser3D(static_cast<unsigned long>(viewport));
}
