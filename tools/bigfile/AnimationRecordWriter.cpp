/*
 * Collects bone tracks into an AnimationRecord and serialises it. The keys of all bones lie in
 * shared lists inside the node data, and each node track refers to its own by a first index and a
 * count. AddBoneTrack keeps lists and ranges in step; WriteAnimationRecord then writes the key
 * data ahead of the tracks that index it.
 */
#include "tools/bigfile/AnimationRecordWriter.h"

#include <cmath>

#include "tools/bigfile/RecordBytes.h"

namespace {

// Rounds to the nearest step of 1 / unit. The result has to fit 16 bits: at 4096 a translation
// must stay below 8 in size, so 1.5 becomes 6144.
int16_t Fixed(float v, float unit) { return static_cast<int16_t>(std::lround(v * unit)); }

}  // namespace

int AnimationRecord::AddBoneTrack(uint32_t name, const std::vector<BoneKey>& keys, bool translation, bool rotation) {
  NodeTrackRecord r;
  r.name = name;
  if (translation) {
    // The range is taken before the keys are appended, so the old size is the first index: after a
    // bone with 10 keys, one with 5 gets first 10, count 5. A part that is switched off keeps the
    // empty range.
    r.translation = {static_cast<uint16_t>(node.translation.keys.size()), static_cast<uint16_t>(keys.size())};
    for (const BoneKey& k : keys) {
      KeyVec3fCompRecord key;
      key.time = k.time;
      for (int i = 0; i < 3; ++i) key.value[i] = Fixed(k.t[i], 4096.0f);
      node.translation.keys.push_back(key);
    }
  }
  if (rotation) {
    r.rotation = {static_cast<uint16_t>(node.rotation.size()), static_cast<uint16_t>(keys.size())};
    for (const BoneKey& k : keys) {
      KeyRotRecord key;
      key.time = k.time;
      for (int i = 0; i < 4; ++i) key.q[i] = Fixed(k.q[i], 2000.0f);
      node.rotation.push_back(key);
    }
  }
  nodeTracks.push_back(r);
  return static_cast<int>(nodeTracks.size()) - 1;
}

std::vector<uint8_t> WriteAnimationRecord(const AnimationRecord& a) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  w.F32(a.duration);
  w.F32(a.blendFactor);
  w.U16(a.flags);
  AppendNodeTrackData(out, a.node);
  AppendMaterialTrackData(out, a.material);
  AppendMeshTrackData(out, a.mesh);
  AppendMeshTrackData(out, a.morph);
  w.U32(a.nodeCountOverride >= 0 ? static_cast<uint32_t>(a.nodeCountOverride)
                                 : static_cast<uint32_t>(a.nodeTracks.size()));
  for (const NodeTrackRecord& r : a.nodeTracks) {
    w.U32(r.name);
    w.U16(static_cast<uint16_t>(r.nodeId));
    w.U16(static_cast<uint16_t>(r.fallback));
    // Five ranges of 4 bytes after 8 bytes of name and ids make the 28-byte record.
    for (const KeyRangeRecord* k : {&r.translation, &r.rotation, &r.euler, &r.scale, &r.messages}) {
      w.U16(k->first);
      w.U16(k->count);
    }
  }
  w.U32(static_cast<uint32_t>(a.materialTracks.size()));
  for (const MaterialTrackRecord& r : a.materialTracks) {
    w.U32(r.name);
    w.U16(static_cast<uint16_t>(r.materialId));
    w.U16(0);
    for (const auto& range : r.ranges) {
      w.U16(static_cast<uint16_t>(range[0]));
      w.U16(static_cast<uint16_t>(range[1]));
    }
  }
  for (const auto* tracks : {&a.meshTracks, &a.morphTracks}) {
    w.U32(static_cast<uint32_t>(tracks->size()));
    for (const MeshTrackRecord& r : *tracks) {
      w.U32(r.name);
      w.U16(static_cast<uint16_t>(r.meshId));
      w.U16(0);
      w.U16(static_cast<uint16_t>(r.first));
      w.U16(static_cast<uint16_t>(r.count));
    }
  }
  return out;
}
