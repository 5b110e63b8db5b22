/*
 * Loads morph keys and evaluates a track straight into its target's weight, keeping the returned
 * hint for the next call; a range the keyframer lacks leaves weight and hint untouched.
 */
#include "engine/animation/AnimationMorph_K.h"

#include "engine/geometry/Skel_K.h"

bool AnimationMorph_K::Load(AnimationMorphData_K& data, void** cursor, const char* owner) {
  return data.keys.Load(cursor, owner);
}

void AnimationMorph_K::UpdateCct(float t, const AnimationMorphData_K& data, const AnimationConcat_K& track,
                                 AnimationMorphKeyId_K& hint, MorphTarget_K& target) {
  if (!data.keys.HasRange(track.first, track.count)) return;
  hint.hint = static_cast<int16_t>(data.keys.GetCctValue(track.first, track.count, t, target.weight, hint.hint));
}
