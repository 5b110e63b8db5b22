/*
 * Supplies neutral answers for the services a mesh asks of higher layers, and the one switch that
 * replaces them. Get returns the installed object or, failing that, a plain base-class instance,
 * so callers need no null test. The defaults agree with each other: identity matrices, a scale of
 * 1 and unchanged shapes make world and local space the same.
 */
#include "engine/geometry/MeshServices_K.h"

#include "engine/core/BaseObject_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/SurfaceServices_K.h"

namespace {
// Borrowed, not owned: the installed object has to stay alive until another one, or null, is
// installed.
const MeshServices_K* gInstalled = nullptr;

// Built on first use and then kept, because the matrix getters hand out references that must stay
// valid.
const Mat4x4& Identity4() {
  static const Mat4x4 m = [] {
    Mat4x4 i;
    i.SetIdentity();
    return i;
  }();
  return m;
}

const Mat3x3& Identity3() {
  static const Mat3x3 m = [] {
    Mat3x3 i;
    i.SetIdentity();
    return i;
  }();
  return m;
}
}  // namespace

// Mesh_K stores this answer in an unsigned strip field, where -1 becomes 0xFFFFFFFF.
long MeshServices_K::GetMaterialId(const Name_K&) const { return -1; }
BaseObject_KHdl MeshServices_K::GetAnimTarget(const BaseObject_KHdl&) const { return BaseObject_KHdl(); }
BaseObject_KHdl MeshServices_K::GetAnimOfMaterial(const BaseObject_KHdl&) const { return BaseObject_KHdl(); }
uint32_t MeshServices_K::GetCollisionFlag(const BaseObject_KHdl&) const { return 0; }
bool MeshServices_K::GetFadeView(const DrawInfo_K&, FadeView_K&) const { return false; }
void MeshServices_K::SetDrawAlpha(DrawInfo_K&, float) const {}
long MeshServices_K::GetLocalOmnis(const DrawInfo_K&, LocalOmni_K*, long) const { return 0; }
Vec3f MeshServices_K::GetLocalDown(DrawInfo_K&) const { return Vec3f(0, -1, 0); }
const Mat4x4& MeshServices_K::GetWorldMatrix(Node_K*) const { return Identity4(); }
const Mat3x3& MeshServices_K::GetWorldRotation(Node_K*) const { return Identity3(); }
float MeshServices_K::GetWorldScale(Node_K*) const { return 1.0f; }
const Mat4x4& MeshServices_K::GetInverseWorldMatrix(Node_K*) const { return Identity4(); }
Sphere_K MeshServices_K::GetWorldSphere(Node_K*) const { return Sphere_K({0, 0, 0}, -1.0f); }
uint32_t MeshServices_K::GetHandleWord(Node_K*) const { return 0; }
Object_K* MeshServices_K::GetObject(Node_K*) const { return nullptr; }
SpatialNode_K* MeshServices_K::GetSpatial(Node_K*) const { return nullptr; }
void MeshServices_K::GetLocal(Node_K*, const Sphere_K& in, Sphere_K& out) const { out = in; }
void MeshServices_K::GetLocal(Node_K*, const Segment_K& in, Segment_K& out) const { out = in; }
ColTriangleCache_K* MeshServices_K::GetColTriangleCache() const { return nullptr; }
ClassNameResManager_K* MeshServices_K::GetAnimationMgr() const { return nullptr; }
ClassNameResManager_K* MeshServices_K::GetSoundMgr() const { return nullptr; }

const MeshServices_K& MeshServices_K::Get() {
  static const MeshServices_K none;
  return gInstalled ? *gInstalled : none;
}

void MeshServices_K::Install(const MeshServices_K* services) { gInstalled = services; }

void MeshServices_K::ReportRefused(const char* kind, const BaseObject_K& object, const char* why) {
  const ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  // Without a class manager the name is empty, and a null or empty name is printed as a question
  // mark.
  const char* file = cm ? cm->GetLoadFileName() : "";
  SurfaceServices_K::Report("BigFile %s: %s %s: %s, dropped", file && *file ? file : "?", kind,
                            object.GetDebugName(), why);
}
