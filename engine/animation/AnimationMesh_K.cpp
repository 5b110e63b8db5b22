/*
 * Evaluates a mesh track's keys at a time and hides or shows the piece it names; normal playing
 * carries a search hint from call to call, the end state needs none.
 */
#include "engine/animation/AnimationMesh_K.h"

#include "engine/geometry/Skel_K.h"

namespace {

void Show(Skel_K* skel, const Name_K& name, float v) {
  // The comparison is exact, so a value of 0.01 still shows the piece.
  if (v == 0.0f)
    skel->HideObjectNamed(name, false);
  else
    skel->UnhideObjectNamed(name, false);
}

}  // namespace

bool AnimationMesh_K::Load(AnimationMeshData_K& data, void** cursor, const char* owner) {
  return data.keys.Load(cursor, owner);
}

void AnimationMesh_K::UpdateCct(float t, const AnimationMeshData_K& data, const AnimationConcat_K& track,
                                AnimationMeshKeyId_K& hint, Skel_K* skel) {
  // Leaves before the hint or the piece is touched when the keyframer does not hold the range.
  if (!skel || !data.keys.HasRange(track.first, track.count)) return;
  float v = 0.0f;
  hint.hint = static_cast<int16_t>(data.keys.GetCctValue(track.first, track.count, t, v, hint.hint));
  Show(skel, track.name, v);
}

void AnimationMesh_K::EndCct(float t, const AnimationMeshData_K& data, const AnimationConcat_K& track,
                             Skel_K* skel) {
  if (!skel || !data.keys.HasRange(track.first, track.count)) return;
  float v = 0.0f;
  // A hint standing at the range's end gives its last key.
  data.keys.GetCctValue(track.first, track.count, t, v, track.count);
  Show(skel, track.name, v);
}
