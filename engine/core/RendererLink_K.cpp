/*
 * Holds the current renderer link and a do-nothing replacement for when none is installed.
 */
#include "engine/core/RendererLink_K.h"

namespace {

class StandIn : public RendererLink_K {
 public:
  bool RegisterManip(long, const BaseObject_KHdl&) override { return false; }
  bool UnregisterManip(long, const BaseObject_KHdl&) override { return false; }
  const Viewport_K* GetViewport(const DrawInfo_K&) const override { return nullptr; }
  float GetFrameWidth() const override { return 640.0f; }
  bool SetVSync(bool) override { return false; }
};

StandIn standIn;
RendererLink_K* installed = nullptr;

}  // namespace

RendererLink_K& RendererLink_K::Get() { return installed ? *installed : standIn; }

// The link is not owned: put null back before destroying it, or Get returns a dead object.
void RendererLink_K::Install(RendererLink_K* link) { installed = link; }
