#include "engine/geometry/MeshServices_K.h"

#include "engine/core/BaseObject_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SurfaceServices_K.h"

namespace {
const MeshServices_K* gInstalled = nullptr;
}  // namespace

long MeshServices_K::GetMaterialId(const Name_K&) const { return -1; }
BaseObject_KHdl MeshServices_K::GetAnimTarget(const BaseObject_KHdl&) const { return BaseObject_KHdl(); }
BaseObject_KHdl MeshServices_K::GetAnimOfMaterial(const BaseObject_KHdl&) const { return BaseObject_KHdl(); }
uint32_t MeshServices_K::GetCollisionFlag(const BaseObject_KHdl&) const { return 0; }
bool MeshServices_K::GetFadeView(const DrawInfo_K&, FadeView_K&) const { return false; }
void MeshServices_K::SetDrawAlpha(DrawInfo_K&, float) const {}
long MeshServices_K::GetLocalOmnis(const DrawInfo_K&, LocalOmni_K*, long) const { return 0; }
Vec3f MeshServices_K::GetLocalDown(DrawInfo_K&) const { return Vec3f(0, -1, 0); }

const MeshServices_K& MeshServices_K::Get() {
  static const MeshServices_K none;
  return gInstalled ? *gInstalled : none;
}

void MeshServices_K::Install(const MeshServices_K* services) { gInstalled = services; }

void MeshServices_K::ReportRefused(const char* kind, const BaseObject_K& object, const char* why) {
  const ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  const char* file = cm ? cm->GetLoadFileName() : "";
  SurfaceServices_K::Report("BigFile %s: %s %s: %s, dropped", file && *file ? file : "?", kind,
                            object.GetDebugName(), why);
}
