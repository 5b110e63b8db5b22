/*
 * Flattens a cut-scene into one byte vector, section by section, most of them a count followed by
 * that many entries. Track bodies come from the track helpers, which append to the same vector as
 * the fields written here.
 */
#include "tools/bigfile/RtcRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> WriteRtcRecord(const RtcRecord& r) {
  std::vector<uint8_t> bytes;
  RecordBytes out{bytes};
  out.F32(r.duration);
  out.U32(static_cast<uint32_t>(r.nodeTracks.size()));
  for (const RtcNodeTrack& t : r.nodeTracks) AppendRtcNodeTrack(bytes, t);
  out.U32(static_cast<uint32_t>(r.cameras.size()));
  for (const RtcCameraTrack& t : r.cameras) AppendRtcCameraTrack(bytes, t);
  out.U32(static_cast<uint32_t>(r.omnis.size()));
  for (const RtcOmniTrack& t : r.omnis) AppendRtcOmniTrack(bytes, t);
  out.U32(static_cast<uint32_t>(r.nodes.size()));
  for (const RtcNodeRecord& n : r.nodes) {
    out.U32(n.parentName);
    out.U32(n.name);
    out.U32(n.mapName);
    out.S32(n.parentIndex);
    // A single byte with no padding after it, so the two words that follow are unaligned and the
    // record comes to 25 bytes.
    bytes.push_back(n.fromMap);
    out.U32(n.node);
    out.U32(n.secondNode);
  }
  out.U32(static_cast<uint32_t>(r.persos.size()));
  for (const RtcPersoRecord& p : r.persos) {
    out.S32(p.nodeIndex);
    out.U32(p.name);
    out.U32(p.object);
    out.U32(p.animation);
  }
  out.U32(static_cast<uint32_t>(r.animations.size()));
  for (uint32_t a : r.animations) out.U32(a);
  out.U32(static_cast<uint32_t>(r.sounds.size()));
  for (uint32_t s : r.sounds) out.U32(s);
  // No count is written here, unlike the lists above; the key list goes to the helper whole.
  AppendMessageTrack(bytes, r.messages);
  return bytes;
}

std::string RtcResourceName(const std::string& base) { return "DB:>" + base + "_RTC.TRTC"; }
