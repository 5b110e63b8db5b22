/*
 * Loads the three tracks of one omni light and writes their values at a given time into the light,
 * passing hint 1 to each search so that no state is kept between calls.
 */
#include "engine/animation/AnimationOmni_K.h"

#include "engine/scene/Omni_K.h"

bool AnimationOmni_K::Load(void** cursor, const char* owner) {
  KeyStream_K in(cursor);
  uint16_t index = 0;
  if (!in.Name(name) || !in.U16(index)) {
    KeyStream_K::Refuse(owner, "cut-scene omni track", "the name or node index is cut off");
  } else {
    nodeIndex = static_cast<int16_t>(index);
    if (color.Load(cursor, owner) && start.Load(cursor, owner) && end.Load(cursor, owner)) return true;
  }
  // Reached from a cut-off header as well as from a refused track, so tracks loaded before the
  // refusal are emptied too.
  color.Flush();
  start.Flush();
  end.Flush();
  return false;
}

void AnimationOmni_K::UpdateFrame(float t, Omni_K* omni) const {
  if (!omni) return;
  float v = 0.0f;
  if (start.GetNbKeys()) {
    start.GetValue(t, v, 1);
    omni->start = v;
  }
  if (end.GetNbKeys()) {
    end.GetValue(t, v, 1);
    omni->SetEnd(v);
  }
  if (color.GetNbKeys()) {
    color.GetValue(t, omni->color, 1);
    omni->Changed();
  }
}
