#include "game/creatures/GlideHopTools.h"

#include <algorithm>
#include <cmath>

#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/StateHelpers.h"

namespace {

// The hop's apex stands this many heights above the higher end.
constexpr float kApexHeights = 0.8f;
// Below this run speed a hop is timed as if it were 1.
constexpr float kSlowest = 1e-6f;

// The state time as a fraction of the duration, at most 1; 1 for a duration
// that is not positive.
float Progress(const CreaturesMove_G* m, float duration) {
  return duration > 0.0f ? std::min(m->timeInState / duration, 1.0f) : 1.0f;
}

}  // namespace

void PST_ToolsInitSmoothPos(CreaturesMove_G* mover, const Vec3f& target, bool takeSpeed) {
  if (takeSpeed) {
    mover->smoothSpeed = mover->totalSpeed.GetNorm();
    mover->SetTotalSpeed(VEC3F_NULL);
  }
  mover->smoothStart = mover->GetPos(0);
  mover->smoothTarget = target;
}

void PST_Tools_SmoothPos(CreaturesMove_G* mover, float duration) {
  const Vec3f way = mover->smoothTarget - mover->smoothStart;
  const float distance = way.GetNorm();
  // The arrival speed, when it covers the way within the duration.
  const float T = distance < duration * mover->smoothSpeed ? distance / mover->smoothSpeed : duration;
  mover->SetMyPos(mover->smoothStart + way * Progress(mover, T), true, true, true);
}

float PST_Tools_DistToSmoothPos(CreaturesMove_G* mover) { return (mover->GetPos(0) - mover->smoothTarget).GetNorm(); }

void PST_TOOLS_CalcTimeForLink(CreaturesMove_G* mover, const Vec3f& target) {
  const Vec3f start = mover->GetPos(0);
  mover->smoothStart = start;
  mover->smoothTarget = target;
  const float apex = std::max(start.y, target.y) + kApexHeights * StatePersoHeight(mover);
  const float across = HorizontalLength(target - start);
  const float rise = ((apex - target.y) + (apex - start.y)) / 2.0f;
  const float way = std::max(across, rise);
  // A creature that cannot run hops at speed 1 rather than for ever.
  const float speed = mover->GetRunSpeed();
  mover->linkDuration = speed > kSlowest ? way / speed : way;
}

void PST_TOOLS_UpdateTimeForLink(CreaturesMove_G* mover, const Vec3f& target) {
  mover->smoothTarget = target;
  const float r = Progress(mover, mover->linkDuration);
  const Vec3f start = mover->smoothStart;
  Vec3f pos(start.x + (target.x - start.x) * r, start.y, start.z + (target.z - start.z) * r);
  const float rise = std::max(start.y, target.y) + kApexHeights * StatePersoHeight(mover) - start.y;
  const float dy = target.y - start.y;
  const float under = rise > 0.0f ? 1.0f - dy / rise : -1.0f;
  if (under >= 0.0f) {
    // h(0) = 0, h(1/2k) = rise, h(1) = dy.
    const float k = (1.0f + std::sqrt(under)) / 2.0f;
    const float u = 2.0f * k * r - 1.0f;
    pos.y += rise * (1.0f - u * u);
  } else {
    // No height to rise by (a height of 0 or less): straight to the target.
    pos.y += dy * r;
  }
  mover->SetMyPos(pos, true, true, true);
}
