/*
 * Loads the node keyframers of an animation and evaluates one bone's track into the TRS the frame
 * points to. A full evaluation sets whatever the track has keys or fallbacks for; incremental
 * calls after it pass each returned hint into the next search and touch only ranges of two or more
 * keys. They thus rely on a full evaluation having set the single-key quantities first. All three
 * evaluators end in the same gathering of messages.
 */
#include "engine/animation/AnimationNode_K.h"

namespace {

// Whether a track's range names keys that the keyframer holds, beyond the
// given number (0 for the full evaluation, 1 for the incremental one). A
// range reaching past the keyframer counts as none.
template <class Keyframer>
bool Uses(const Keyframer& k, const AnimationKeyRange_K& r, long beyond) {
  // With beyond at 1, a range of one key gives false and a range of two gives true, if the
  // keyframer holds them.
  return r.count > beyond && k.HasRange(r.first, r.count);
}

void GatherMessages(const Vec3f& times, AnimationCctNodeFrame_K& frame, long& count) {
  const AnimationKeyRange_K& r = frame.track->messages;
  // count stays as the caller passed it when there is no output array or no message range.
  if (!frame.messages || r.count == 0) return;
  frame.data->messages.GetCctValue(r.first, r.count, times.x, times.y, times.z, frame.messages, count,
                                   frame.messageRoom);
}

}  // namespace

void AnimationNodeData_K::Flush() {
  word = 0;
  translation.Flush();
  rotation.Flush();
  euler.Flush();
  scale.Flush();
  messages.Flush();
}

bool AnimationNode_K::Load(AnimationNodeData_K& data, void** cursor, const char* owner) {
  KeyStream_K in(cursor);
  if (!in.U16(data.word)) {
    data.Flush();
    KeyStream_K::Refuse(owner, "node track data", "the word is cut off");
    return false;
  }
  // The order is that of the stream, and && stops at the first refusal, since the keyframers read
  // one after another through the same cursor.
  if (data.rotation.Load(cursor, owner) && data.euler.Load(cursor, owner) && data.scale.Load(cursor, owner) &&
      data.translation.Load(cursor, owner) && data.messages.Load(cursor, owner))
    return true;
  data.Flush();
  return false;
}

void AnimationNode_K::GetCct(const Vec3f& times, AnimationCctNodeFrame_K& frame, long& count) {
  const AnimationConcatNode_K& r = *frame.track;
  const AnimationNodeData_K& d = *frame.data;
  BoneTRS_K& out = *frame.out;
  const BoneNode_K* ref = frame.reference;
  const AnimationNodeModifier_K* mod = frame.modifier;
  const float t = times.y;

  if (Uses(d.rotation, r.rotation, 0))
    d.rotation.GetCctValue(r.rotation.first, r.rotation.count, t, out.rotation, 1);
  else if (Uses(d.euler, r.euler, 0))
    d.euler.GetCctValue(r.euler.first, r.euler.count, t, out.rotation, 1);
  else if ((r.fallback & AnimationConcatNode_K::FALLBACK_ROTATION) && ref)
    out.rotation = ref->GetRotation();

  if (Uses(d.scale, r.scale, 0)) {
    d.scale.GetCctValue(r.scale.first, r.scale.count, t, out.scale, 1);
    // Added only where the scale has just been set; added to a value left from the last call, the
    // offset would pile up with each evaluation.
    if (mod) out.scale += mod->scale;
  } else if ((r.fallback & AnimationConcatNode_K::FALLBACK_SCALE) && ref) {
    out.scale = ref->GetScale();
    if (mod) out.scale += mod->scale;
  }

  if (Uses(d.translation, r.translation, 0)) {
    d.translation.GetCctValue(r.translation.first, r.translation.count, t, out.translation, 1);
    if (mod) out.translation += mod->translation;
  } else if ((r.fallback & AnimationConcatNode_K::FALLBACK_TRANSLATION) && ref) {
    out.translation = ref->GetTranslation();
    if (mod) out.translation += mod->translation;
  }

  GatherMessages(times, frame, count);
}

void AnimationNode_K::UpdateCct(const Vec3f& times, AnimationCctNodeFrame_K& frame, long& count) {
  const AnimationConcatNode_K& r = *frame.track;
  const AnimationNodeData_K& d = *frame.data;
  BoneTRS_K& out = *frame.out;
  const AnimationNodeModifier_K* mod = frame.modifier;
  // Takes the place of missing hints: the searches start from 1 and the new hints are lost on
  // return.
  AnimationNodeKeyId_K fresh;
  AnimationNodeKeyId_K& h = frame.hints ? *frame.hints : fresh;
  const float t = times.y;

  // Quaternion and Euler keys can share one hint because the choice between them depends on the
  // ranges and the loaded keys, not on the time, and so stays the same from call to call.
  if (Uses(d.rotation, r.rotation, 1))
    h.rotation = static_cast<int16_t>(d.rotation.GetCctValue(r.rotation.first, r.rotation.count, t, out.rotation,
                                                             h.rotation));
  else if (Uses(d.euler, r.euler, 1))
    h.rotation =
        static_cast<int16_t>(d.euler.GetCctValue(r.euler.first, r.euler.count, t, out.rotation, h.rotation));

  if (Uses(d.scale, r.scale, 1)) {
    h.scale = static_cast<int16_t>(d.scale.GetCctValue(r.scale.first, r.scale.count, t, out.scale, h.scale));
    if (mod) out.scale += mod->scale;
  }

  if (Uses(d.translation, r.translation, 1)) {
    h.translation = static_cast<int16_t>(
        d.translation.GetCctValue(r.translation.first, r.translation.count, t, out.translation, h.translation));
    if (mod) out.translation += mod->translation;
  }

  GatherMessages(times, frame, count);
}

void AnimationNode_K::CctMessage(const Vec3f& times, AnimationCctNodeFrame_K& frame, long& count) {
  GatherMessages(times, frame, count);
}
