/*
 * Lays out the track data by calling the keyframe writers in stream order, which differs from the
 * order of the struct members.
 */
#include "tools/bigfile/AnimationTrackWriter.h"

#include "tools/bigfile/RecordBytes.h"

// The rotation, Euler and message tracks are passed without a flag word; scale and translation
// bring their own.
void AppendNodeTrackData(std::vector<uint8_t>& bytes, const NodeTrackData& data) {
  RecordBytes{bytes}.U16(data.word);
  AppendKeyframerRot(bytes, data.rotation);
  AppendKeyframerBezierRot(bytes, data.euler);
  AppendKeyframerVec3fComp(bytes, data.scale.flags, data.scale.keys);
  AppendKeyframerVec3fComp(bytes, data.translation.flags, data.translation.keys);
  AppendMessageTrack(bytes, data.messages);
}

// The ranges of a MaterialTrackRecord run in another order than these tracks, with offset V last,
// so an index into one does not fit the other.
void AppendMaterialTrackData(std::vector<uint8_t>& bytes, const MaterialTrackData& data) {
  AppendKeyframerFloatComp(bytes, data.offsetU.flags, data.offsetU.keys);
  AppendKeyframerFloatComp(bytes, data.offsetV.flags, data.offsetV.keys);
  AppendKeyframerVec3fComp(bytes, data.defaultColor.flags, data.defaultColor.keys);
  AppendKeyframerVec3fComp(bytes, data.secondColor.flags, data.secondColor.keys);
  AppendKeyframerFloatComp(bytes, data.rotation.flags, data.rotation.keys);
}

void AppendMeshTrackData(std::vector<uint8_t>& bytes, const FlaggedTrack<KeyFloatCompRecord>& keys) {
  AppendKeyframerFloatComp(bytes, keys.flags, keys.keys);
}
