/*
 * Keeps the pointer to the installed services and gives empty answers while there is none. Get
 * looks at that pointer on each call, so an Install takes effect at the next one. Report formats a
 * line and sends it to whichever implementation Get returns.
 */
#include "engine/geometry/SurfaceServices_K.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/Exception_K.h"

namespace {
const SurfaceServices_K* gInstalled = nullptr;
}  // namespace

ClassManager_K* SurfaceServices_K::GetClassMgr() const { return nullptr; }
void SurfaceServices_K::PrintError(const char* text) const {
  ExceptionFonc_K("", "SurfaceServices_K", __LINE__, text);
}
long SurfaceServices_K::GetMeshId(const Name_K&) const { return -1; }
ColSurfaceCache_K* SurfaceServices_K::GetColSurfaceCache() const { return nullptr; }
ColTriangleCache_K* SurfaceServices_K::GetColTriangleCache() const { return nullptr; }
bool SurfaceServices_K::GetNodeFrame(Node_K*, SurfaceNodeFrame_K&) const { return false; }
Material_K* SurfaceServices_K::GetTargetMaterial(const BaseObject_KHdl&) const { return nullptr; }
uint32_t SurfaceServices_K::GetCollisionFlag(const Material_K*) const { return 0; }
bool SurfaceServices_K::GetMapScroll(const BaseObject_KHdl&, Vec2f&) const { return false; }

const SurfaceServices_K& SurfaceServices_K::Get() {
  static const SurfaceServices_K none;
  return gInstalled ? *gInstalled : none;
}

// The pointer is kept, not a copy: the object must outlive its installation.
void SurfaceServices_K::Install(const SurfaceServices_K* services) { gInstalled = services; }

void SurfaceServices_K::Report(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 511 characters and a terminating zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Get().PrintError(text);
}
