/*
 * Answers geometry's questions by forwarding each one to a manager in gData, to a material or
 * animation resolved from its handle, or to the node passed in. The class adds no fields, so one
 * const instance registered by Install serves every caller. Managers are read from gData at call
 * time, so Install may run before they exist. Queries that take a Node_K pointer and call through
 * it do so without a test, so those callers must pass a live node.
 */
#include "engine/program/ProgramMeshServices_K.h"

#include "engine/animation/AnimationManager_K.h"
#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/scene/Node_K.h"

long ProgramMeshServices_K::GetMaterialId(const Name_K& name) const {
  return gData.AnimationMgr ? gData.AnimationMgr->GetMaterialByName(name) : -1;
}

// An animation handle that doesn't resolve and an animation without a valid material both give an
// empty handle, so the caller needs only one test.
BaseObject_KHdl ProgramMeshServices_K::GetAnimTarget(const BaseObject_KHdl& materialAnim) const {
  const MaterialAnim_K* anim = MaterialAnim_KHdl(materialAnim).GetPtr();
  if (!anim || !anim->GetMaterial().IsValid()) return BaseObject_KHdl();
  return anim->GetMaterial();
}

BaseObject_KHdl ProgramMeshServices_K::GetAnimOfMaterial(const BaseObject_KHdl& material) const {
  return gData.MaterialMgr ? gData.MaterialMgr->GetMaterialAnimFromMaterial(Material_KHdl(material))
                           : BaseObject_KHdl();
}

uint32_t ProgramMeshServices_K::GetCollisionFlag(const BaseObject_KHdl& material) const {
  const Material_K* m = Material_KHdl(material).GetPtr();
  return m ? *m->GetCollisionFlag() : 0;
}

// The vector product d * d is a dot product, so its root is the distance from camera to node: an
// offset of (3, 0, 4) gives 25, then 5. Without a node, out is left unwritten.
bool ProgramMeshServices_K::GetFadeView(const DrawInfo_K& info, FadeView_K& out) const {
  const Node_K* node = info.node;
  if (!node) return false;
  const Vec3f d = node->GetWorldTranslation() - info.cameraPos.Xyz();
  out.distance = Sqrt(d * d);
  out.scale = info.viewScale * node->GetWorldScale();
  out.factor = info.fadeScale;
  return true;
}

void ProgramMeshServices_K::SetDrawAlpha(DrawInfo_K& info, float alpha) const { info.factor = alpha; }

long ProgramMeshServices_K::GetLocalOmnis(const DrawInfo_K& info, LocalOmni_K* out, long room) const {
  // The count is cut to the caller's room, then to the record's array size, and a negative result
  // becomes 0. With 3 lights and room for 2, two entries are written and 2 is returned.
  long n = info.nbOmnis < room ? info.nbOmnis : room;
  if (n > DrawInfo_K::kMaxOmnis) n = DrawInfo_K::kMaxOmnis;
  if (n < 0) n = 0;
  for (long i = 0; i < n; ++i) {
    out[i].position = info.omnis[i].localPos;
    out[i].start2 = info.omnis[i].start2;
    out[i].attenuation = info.omnis[i].attenuation;
  }
  return n;
}

// World down is turned into the node's space by the inverse of its world rotation. With no node
// the two spaces are taken as the same.
Vec3f ProgramMeshServices_K::GetLocalDown(DrawInfo_K& info) const {
  const Vec3f down(0, -1, 0);
  return info.node ? info.node->GetInverseMatRotInWorld().Apply(down) : down;
}

const Mat4x4& ProgramMeshServices_K::GetWorldMatrix(Node_K* node) const { return node->GetWorldMatrix(); }
const Mat3x3& ProgramMeshServices_K::GetWorldRotation(Node_K* node) const { return node->GetMatRotInWorld(); }
float ProgramMeshServices_K::GetWorldScale(Node_K* node) const { return node->GetWorldScale(); }
const Mat4x4& ProgramMeshServices_K::GetInverseWorldMatrix(Node_K* node) const {
  return node->GetInverseWorldMatrix();
}
Sphere_K ProgramMeshServices_K::GetWorldSphere(Node_K* node) const { return node->GetWorldSphere(); }
uint32_t ProgramMeshServices_K::GetHandleWord(Node_K* node) const {
  return HandleToU32(node->GetHandle());
}
Object_K* ProgramMeshServices_K::GetObject(Node_K* node) const { return node->GetObject(); }
void ProgramMeshServices_K::GetLocal(Node_K* node, const Sphere_K& in, Sphere_K& out) const {
  node->GetLocal(in, out);
}
void ProgramMeshServices_K::GetLocal(Node_K* node, const Segment_K& in, Segment_K& out) const {
  node->GetLocal(in, out);
}
ColTriangleCache_K* ProgramMeshServices_K::GetColTriangleCache() const { return gData.ColTriangleCache; }
ClassNameResManager_K* ProgramMeshServices_K::GetAnimationMgr() const { return gData.AnimationMgr; }
ClassNameResManager_K* ProgramMeshServices_K::GetSoundMgr() const { return gData.SoundMgr; }

void ProgramMeshServices_K::Install() {
  static const ProgramMeshServices_K services;
  MeshServices_K::Install(&services);
}

// This conversion to the base class needs the full Node_K definition, which the header lacks.
SpatialNode_K* ProgramMeshServices_K::GetSpatial(Node_K* node) const { return node; }
