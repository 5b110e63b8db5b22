/*
 * Reads one camera's four keyframe tracks from a resource stream and, on each call, samples those
 * that have keys into the camera; a track without keys leaves that camera setting as it was.
 */
#include "engine/animation/AnimationCamera_K.h"

#include "engine/scene/Camera_K.h"

bool AnimationCamera_K::Load(void** cursor, const char* owner) {
  KeyStream_K in(cursor);
  uint16_t index = 0;
  if (!in.Name(name) || !in.U16(index)) {
    KeyStream_K::Refuse(owner, "cut-scene camera track", "the name or node index is cut off");
  } else {
    nodeIndex = static_cast<int16_t>(index);
    if (roll.Load(cursor, owner) && fov.Load(cursor, owner) && farClip.Load(cursor, owner) &&
        nearClip.Load(cursor, owner))
      return true;
  }
  // One refused track empties all four, so a half-read record cannot drive the camera.
  roll.Flush();
  fov.Flush();
  farClip.Flush();
  nearClip.Flush();
  return false;
}

void AnimationCamera_K::UpdateFrame(float t, Camera_K* camera) const {
  if (!camera) return;
  float v = 0.0f;
  if (roll.GetNbKeys()) {
    roll.GetValue(t, v, 1);
    camera->SetRoll(v);
  }
  if (fov.GetNbKeys()) {
    fov.GetValue(t, v, 1);
    camera->SetFov(v);
  }
  if (farClip.GetNbKeys()) {
    farClip.GetValue(t, v, 1);
    camera->SetFarClip(v);
  }
  if (nearClip.GetNbKeys()) {
    nearClip.GetValue(t, v, 1);
    // A perspective projection needs a near plane above 0.
    if (v > 0.0f) camera->SetNearClip(v);
  }
}
