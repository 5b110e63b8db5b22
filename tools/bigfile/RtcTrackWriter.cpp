/*
 * Composes each kind of cut-scene track from a shared head and a fixed sequence of keyframers.
 * Nothing in the bytes written here labels a keyframer, so a reader can tell them apart by
 * position alone.
 */
#include "tools/bigfile/RtcTrackWriter.h"

#include "tools/bigfile/RecordBytes.h"

namespace {
// Writes six bytes. A negative index keeps its two's complement form, so -1 becomes FF FF.
void Head(std::vector<uint8_t>& bytes, uint32_t name, int16_t index) {
  RecordBytes out{bytes};
  out.U32(name);
  out.U16(static_cast<uint16_t>(index));
}
}  // namespace

void AppendRtcNodeTrack(std::vector<uint8_t>& bytes, const RtcNodeTrack& track) {
  Head(bytes, track.name, track.nodeIndex);
  AppendKeyframerRot(bytes, track.rotation);
  AppendKeyframerExtVec3f(bytes, track.scale.flags, track.scale.keys);
  AppendKeyframerExtVec3f(bytes, track.translation.flags, track.translation.keys);
  AppendMessageTrack(bytes, track.messages);
}

void AppendRtcCameraTrack(std::vector<uint8_t>& bytes, const RtcCameraTrack& track) {
  Head(bytes, track.name, track.nodeIndex);
  AppendKeyframerFloatComp(bytes, track.roll.flags, track.roll.keys);
  AppendKeyframerFloatComp(bytes, track.fov.flags, track.fov.keys);
  // The far clip has its own key type and goes through a different helper from the other three
  // camera values, so the calls are not interchangeable.
  AppendKeyframerFloat(bytes, track.farClip.flags, track.farClip.keys);
  AppendKeyframerFloatComp(bytes, track.nearClip.flags, track.nearClip.keys);
}

void AppendRtcOmniTrack(std::vector<uint8_t>& bytes, const RtcOmniTrack& track) {
  Head(bytes, track.name, track.nodeIndex);
  AppendKeyframerVec3fComp(bytes, track.color.flags, track.color.keys);
  AppendKeyframerFloatComp(bytes, track.start.flags, track.start.keys);
  AppendKeyframerFloatComp(bytes, track.end.flags, track.end.keys);
}
