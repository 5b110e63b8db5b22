/*
 * Gives the overlay neutral answers until a program installs its own.
 */
#include "engine/render/RendererServices_K.h"

namespace {
// Borrowed, not owned: the installed object must live until it is replaced or null is installed.
const RendererServices_K* gInstalled = nullptr;
}  // namespace

void RendererServices_K::DebugDisplay(Viewport_K*) const {}
void RendererServices_K::DrawConsole(DrawInfo_K&) const {}
const char* RendererServices_K::GetConsoleMessages() const { return nullptr; }
void RendererServices_K::SetDefaultFlags() const {}
float RendererServices_K::GetTotalTime() const { return 0.0f; }

// The fallback is built on the first call and lives on, so the reference is valid either way.
const RendererServices_K& RendererServices_K::Get() {
  static const RendererServices_K none;
  return gInstalled ? *gInstalled : none;
}

void RendererServices_K::Install(const RendererServices_K* services) { gInstalled = services; }
