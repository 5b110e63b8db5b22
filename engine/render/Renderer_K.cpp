#include "engine/render/Renderer_K.h"

#include <chrono>
#include <thread>

#include "engine/program/Globals.h"
#include "host/os/Options.h"

bool Renderer_K::Init(long w, long h) {
  width = w;
  height = h;
  return true;
}

void Renderer_K::InitViewport(unsigned long count) {
  nbViewports = static_cast<int8_t>(count > kViewports ? kViewports : count);
}

// Paces the frames at the video rate; headless fixed-frame runs go as fast as
// they can since their time does not depend on the wall clock.
void Renderer_K::WaitForRetrace(float) {
  if (!(flags & kVSync) || (host::GetOptions().headless && host::GetOptions().fixedFrame)) return;
  using clock = std::chrono::steady_clock;
  const double period = (gData.PlatformFlags & PLF_50HZ) ? 1.0 / 50.0 : 1.0 / 60.0;
  const double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
  if (nextRetrace_ <= now || nextRetrace_ > now + period) nextRetrace_ = now + period;
  std::this_thread::sleep_for(std::chrono::duration<double>(nextRetrace_ - now));
  nextRetrace_ += period;
}
