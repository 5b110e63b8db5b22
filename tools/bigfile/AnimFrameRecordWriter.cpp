/*
 * Serialises one AnimFrameRecord by appending to a single byte vector. The RecordBytes writer and
 * the Append functions share that vector, so the order of the calls is the layout of the record.
 */
#include "tools/bigfile/AnimFrameRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> WriteAnimFrameRecord(const AnimFrameRecord& r) {
  std::vector<uint8_t> bytes;
  RecordBytes out{bytes};
  out.U32(r.node);
  out.F32(r.length);
  AppendKeyframerVec3f(bytes, r.translationFlags, r.translation);
  AppendKeyframerRot(bytes, r.rotation);
  AppendKeyframerVec3fComp(bytes, r.scaleFlags, r.scale);
  AppendKeyframerFloatComp(bytes, r.progressFlags, r.progress);
  AppendKeyframerVec3fLinear(bytes, r.colorFlags, r.color);
  AppendKeyframerVec3fLinear(bytes, r.ambientFlags, r.ambient);
  AppendMessageTrack(bytes, r.notes);
  // An override replaces only the count word. The keys that exist are still written, so count and
  // content can disagree.
  out.U32(r.followCountOverride >= 0 ? static_cast<uint32_t>(r.followCountOverride)
                                     : static_cast<uint32_t>(r.follow.size()));
  for (const FollowKeyRecord& f : r.follow) {
    out.U32(f.spline);
    for (float l : f.lock) out.F32(l);
    out.F32(f.lookAhead);
    out.U32(f.orient);
  }
  out.U32(r.startStopCountOverride >= 0 ? static_cast<uint32_t>(r.startStopCountOverride)
                                        : static_cast<uint32_t>(r.startStop.size()));
  for (const StartStopKeyRecord& k : r.startStop) {
    // Each key carries its own entry count, which can be overridden apart from the count of keys.
    out.U32(k.entryCountOverride >= 0 ? static_cast<uint32_t>(k.entryCountOverride)
                                      : static_cast<uint32_t>(k.entries.size()));
    out.F32(k.time);
    for (const StartStopEntryRecord& e : k.entries) {
      out.U32(e.target);
      out.U32(e.action);
    }
  }
  out.F32(r.time);
  out.F32(r.delay);
  out.F32(r.previous);
  out.U16(r.flags);
  // Cuts last, once the record is complete. 0 leaves no bytes, and a length at or beyond the end
  // changes nothing.
  if (r.truncate >= 0 && static_cast<std::size_t>(r.truncate) < bytes.size()) bytes.resize(r.truncate);
  return bytes;
}
