// The least form of the two AI commands the cut-scene script pushes. The
// commands carry only their kind until the AI command stack is built, so no
// executor moves the creature yet.
#include "game/creatures/CreaturesMove_G.h"

namespace {
constexpr int32_t kGotoAbsPos = 0;
constexpr int32_t kWaitFor = 3;
}  // namespace

void CreaturesMove_G::PCom_GOTOABSPOS(bool clear, const Vec3f&, float, float) {
  if (clear) ResetCommandStack();
  PCom_K c;
  c.kind = kGotoAbsPos;
  commandStack.Add(c);
}

void CreaturesMove_G::PCom_WAITFOR(bool clear, float) {
  if (clear) ResetCommandStack();
  PCom_K c;
  c.kind = kWaitFor;
  commandStack.Add(c);
}
