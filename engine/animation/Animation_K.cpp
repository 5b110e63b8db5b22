/*
 * Holds one skeletal animation: its keyframers, and the track records that name ranges of keys in
 * them. Loading fills the keyframers first, then the tracks, and accepts the record when every
 * range lies inside its keyframer. The tracks' names are then turned into the manager's ids, which
 * must happen before posing, as posing uses them to index the bones. Posing runs each node track
 * through the full evaluator; a transition runs the same evaluator into a scratch pose and makes
 * two-key tracks from it. Message queries search the node tracks' message ranges.
 */
#include "engine/animation/Animation_K.h"

#include <cstdio>
#include <cstring>

#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/KeyStream_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {

// Takes over the bits instead of converting the number: 0x3F800000 becomes 1.0f. memcpy does this
// without breaking the aliasing rules, as a pointer cast would.
float F32(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Brings back the sign of a stored 16-bit value: 0xFFFF reads as -1.
int16_t S16(BlockReader_K& in) { return static_cast<int16_t>(in.U16()); }

// The bind-pose bone of a node id, or null.
BoneNode_K* Original(const BindPoseList_K* original, long id) {
  return original && id >= 0 && id < original->GetSize() ? (*original)[id] : nullptr;
}

// An id of -1, as TrackId stores it, and an id past the array both give null, which the callers
// take as a track to skip.
BoneNode_K* Bone(const BoneArray_K& bones, long id) { return id >= 0 && id < bones.GetSize() ? bones[id] : nullptr; }

// A range of a track inside its keyframer (an empty range is always inside).
bool Inside(long first, long count, long keys) { return count == 0 || (count > 0 && first >= 0 && first <= keys - count); }

// The manager's id of a name as a track stores it; -1 (no bone, material or
// mesh) for an id beyond the record's 16 bits.
int16_t TrackId(long id) { return id >= 0 && id <= 0x7FFF ? static_cast<int16_t>(id) : int16_t{-1}; }

}  // namespace

Animation_K* Animation_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  // The dynamic_cast also gives null for a handle that leads to an object of another class.
  return dynamic_cast<Animation_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Animation_K::NewObject() { return NewObjectOf<Animation_K>(); }

Animation_K::Animation_K() {
  // Every keyframer with a flag word starts with the word 1.
  nodeData_.translation.SetFlags(1);
  nodeData_.scale.SetFlags(1);
  mtlData_.offsetU.SetFlags(1);
  mtlData_.offsetV.SetFlags(1);
  mtlData_.secondColor.SetFlags(1);
  mtlData_.defaultColor.SetFlags(1);
  mtlData_.rotation.SetFlags(1);
  meshData_.keys.SetFlags(1);
  morphData_.keys.SetFlags(1);
}

Animation_K::~Animation_K() { Drop(); }

// Tracks and keys go together, because the tracks' ranges index the keys and would point at
// nothing without them. Duration, blend factor and flags keep their values.
void Animation_K::Drop() {
  nodeTracks_.Flush();
  mtlTracks_.Flush();
  meshTracks_.Flush();
  morphTracks_.Flush();
  nodeData_.Flush();
  mtlData_.offsetU.Flush();
  mtlData_.offsetV.Flush();
  mtlData_.secondColor.Flush();
  mtlData_.defaultColor.Flush();
  mtlData_.rotation.Flush();
  meshData_.keys.Flush();
  morphData_.keys.Flush();
}

// ---------------------------------------------------------------------------
// Loading.

void Animation_K::Load(void** cursor) {
  Drop();
  char me[48];
  std::snprintf(me, sizeof me, "Animation_K %s", GetDebugName());
  // The ranges can be checked only after the whole record is read, as they are compared with the
  // keyframers' final key counts. A failure in either step ends in the second Drop, so tracks read
  // before it do not survive.
  if (LoadRecord(cursor, me) && CheckRanges(me)) return;
  ConsoleSink_K::PrintErrorString(0, "%s: bad record, dropped", me);
  Drop();
}

bool Animation_K::LoadRecord(void** cursor, const char* me) {
  KeyStream_K in(cursor);
  uint32_t duration = 0, blend = 0;
  uint16_t flags = 0;
  if (!in.U32(duration) || !in.U32(blend) || !in.U16(flags)) {
    ConsoleSink_K::PrintErrorString(0, "%s: the header is cut off", me);
    return false;
  }
  duration_ = F32(duration);
  blendFactor_ = F32(blend);
  flags_ = flags;
  if (!AnimationNode_K::Load(nodeData_, cursor, me) || !AnimationMaterial_K::Load(mtlData_, cursor, me) ||
      !AnimationMesh_K::Load(meshData_, cursor, me) ||
      !AnimationMorph_K::Load(morphData_, cursor, me))
    return false;

  // Each array: a count checked against the bytes left, then its records.
  const auto count = [&](uint32_t& n, unsigned long record, long maxSize, const char* what) {
    if (!in.U32(n)) {
      ConsoleSink_K::PrintErrorString(0, "%s: the count of %s is cut off", me, what);
      return false;
    }
    // Tested before the caller sizes its array, so a damaged count is refused before it can ask
    // for a huge allocation.
    if (!in.Fits(n, record, maxSize)) {
      ConsoleSink_K::PrintErrorString(0, "%s: %u %s do not fit in the record", me, n, what);
      return false;
    }
    return true;
  };
  // One buffer serves all three kinds of record, so the node record must not become shorter than
  // the others: it has 28 bytes, a material record 28 and a mesh record 12.
  unsigned char b[kNodeRecord];
  uint32_t n = 0;
  if (!count(n, kNodeRecord, NodeTracks::kMaxSize, "node tracks")) return false;
  nodeTracks_.SetSize(static_cast<long>(n), false);
  for (long i = 0; i < nodeTracks_.GetSize(); ++i) {
    // No check is needed here, since count has already found room in the stream for all n records.
    in.Bytes(b, kNodeRecord);
    BlockReader_K r{b};
    AnimationConcatNode_K& t = nodeTracks_[i];
    t.name = Name_K::FromID(r.U32());
    t.nodeId = S16(r);
    t.fallback = S16(r);
    // The list gives the order of the stream, five pairs of 4 bytes. With 4 bytes of name id and 2
    // each for node id and fallback bits they make up the 28 bytes.
    for (AnimationKeyRange_K* k : {&t.translation, &t.rotation, &t.euler, &t.scale, &t.messages}) {
      k->first = r.U16();
      k->count = r.U16();
    }
  }
  if (!count(n, kMtlRecord, MtlTracks::kMaxSize, "material tracks")) return false;
  mtlTracks_.SetSize(static_cast<long>(n), false);
  for (long i = 0; i < mtlTracks_.GetSize(); ++i) {
    in.Bytes(b, kMtlRecord);
    BlockReader_K r{b};
    AnimationConcatMtl_K& t = mtlTracks_[i];
    t.name = Name_K::FromID(r.U32());
    t.materialId = S16(r);
    // Two bytes are read and dropped to keep the reader in step with the ranges behind them: 4 + 2
    // + 2 + 5 * 4 = 28.
    r.U16();
    for (AnimationConcatMtl_K::Range& k : t.ranges) {
      k.first = S16(r);
      k.count = S16(r);
    }
  }
  // Mesh and morph tracks share one record form and differ in the array they fill. The mesh tracks
  // come first in the stream, so the order of this list matters.
  for (MeshTracks* tracks : {&meshTracks_, &morphTracks_}) {
    if (!count(n, kMeshRecord, MeshTracks::kMaxSize, tracks == &meshTracks_ ? "mesh tracks" : "morph tracks"))
      return false;
    tracks->SetSize(static_cast<long>(n), false);
    for (long i = 0; i < tracks->GetSize(); ++i) {
      in.Bytes(b, kMeshRecord);
      BlockReader_K r{b};
      AnimationConcat_K& t = (*tracks)[i];
      t.name = Name_K::FromID(r.U32());
      t.meshId = S16(r);
      // Skips two bytes between the id and the range, which completes the 12 bytes: 4 + 2 + 2 + 2
      // + 2.
      r.U16();
      t.first = S16(r);
      t.count = S16(r);
    }
  }
  return true;
}

bool Animation_K::CheckRanges(const char* me) const {
  const AnimationNodeData_K& d = nodeData_;
  for (long i = 0; i < nodeTracks_.GetSize(); ++i) {
    const AnimationConcatNode_K& t = nodeTracks_[i];
    const struct {
      const AnimationKeyRange_K& r;
      long keys;
      const char* what;
    } ranges[] = {{t.translation, d.translation.GetNbKeys(), "translation"},
                  {t.rotation, d.rotation.GetNbKeys(), "rotation"},
                  {t.euler, d.euler.GetNbKeys(), "Euler rotation"},
                  {t.scale, d.scale.GetNbKeys(), "scale"},
                  {t.messages, d.messages.GetNbKeys(), "message"}};
    for (const auto& c : ranges) {
      // The range may end exactly at the last key: of 10 keys, first 8 with count 2 passes since 8
      // <= 10 - 2, while count 3 fails since 8 > 7. An empty range passes whatever its first key
      // is.
      if (!Inside(c.r.first, c.r.count, c.keys)) {
        ConsoleSink_K::PrintErrorString(0, "%s: node track %ld: %s keys %d to %d beyond the %ld keys", me, i, c.what,
                                    int{c.r.first}, c.r.first + c.r.count, c.keys);
        return false;
      }
    }
  }
  // Listed in the order of AnimationMtlPair_K, not of the data's members, because k below indexes
  // the track's ranges and these key counts together.
  const long mtlKeys[5] = {mtlData_.offsetU.GetNbKeys(), mtlData_.secondColor.GetNbKeys(),
                           mtlData_.defaultColor.GetNbKeys(), mtlData_.rotation.GetNbKeys(),
                           mtlData_.offsetV.GetNbKeys()};
  for (long i = 0; i < mtlTracks_.GetSize(); ++i) {
    for (int k = 0; k < 5; ++k) {
      const AnimationConcatMtl_K::Range& r = mtlTracks_[i].ranges[k];
      // These fields are signed, unlike those of the node tracks, so a negative count, or a
      // negative first key in a range with keys, is refused here too.
      if (!Inside(r.first, r.count, mtlKeys[k])) {
        ConsoleSink_K::PrintErrorString(0, "%s: material track %ld: keys %d to %d beyond the %ld keys", me, i, r.first,
                                    r.first + r.count, mtlKeys[k]);
        return false;
      }
    }
  }
  const struct {
    const MeshTracks& tracks;
    long keys;
    const char* what;
  } kinds[] = {{meshTracks_, meshData_.keys.GetNbKeys(), "mesh"}, {morphTracks_, morphData_.keys.GetNbKeys(), "morph"}};
  for (const auto& k : kinds) {
    for (long i = 0; i < k.tracks.GetSize(); ++i) {
      const AnimationConcat_K& t = k.tracks[i];
      if (!Inside(t.first, t.count, k.keys)) {
        ConsoleSink_K::PrintErrorString(0, "%s: %s track %ld: keys %d to %d beyond the %ld keys", me, k.what, i, t.first,
                                    t.first + t.count, k.keys);
        return false;
      }
    }
  }
  return true;
}

void Animation_K::EndLoad() {
  Links.EndLoad();
  nodeData_.messages.EndLoad();
}

void Animation_K::AfterEndLoad() {
  AnimationManager_K* m = gCore->AnimationMgr;
  // Without a manager the ids read from the stream stay in the tracks.
  if (!m) return;
  // Overwrites the stored id with the one the manager gives for the name now. An id outside 0 to
  // 32767 becomes -1, and posing then skips the track.
  for (long i = 0; i < nodeTracks_.GetSize(); ++i) nodeTracks_[i].nodeId = TrackId(m->GetNodeByName(nodeTracks_[i].name));
  for (long i = 0; i < mtlTracks_.GetSize(); ++i)
    mtlTracks_[i].materialId = TrackId(m->GetMaterialByName(mtlTracks_[i].name));
  for (MeshTracks* tracks : {&meshTracks_, &morphTracks_})
    for (long i = 0; i < tracks->GetSize(); ++i) (*tracks)[i].meshId = TrackId(m->GetMeshByName((*tracks)[i].name));
}

void Animation_K::EndLoadLinks() { nodeData_.messages.EndLinks(Links); }

void Animation_K::Clean() { Drop(); }

bool Animation_K::MarkHandles() {
  // When the base class returns false the messages' handles are not visited, and the caller gets
  // the same false.
  if (!ResourceObject_K::MarkHandles()) return false;
  nodeData_.messages.MarkHandles();
  return true;
}

// ---------------------------------------------------------------------------
// Posing and transitions.

void Animation_K::GetNodeCct(const Vec3f& times, const BindPoseList_K* original, const BoneArray_K& bones,
                             const Modifiers& modifiers) const {
  // The worker takes tracks and keys as arguments, so a pair made by BuildSmooth can be posed in
  // the same way as the animation's own.
  GetExtNodeCct(times, original, bones, modifiers, nodeTracks_, nodeData_);
}

void Animation_K::GetExtNodeCct(const Vec3f& times, const BindPoseList_K* original, const BoneArray_K& bones,
                                const Modifiers&, const NodeTracks& tracks, const AnimationNodeData_K& data) {
  for (long i = 0; i < tracks.GetSize(); ++i) {
    const AnimationConcatNode_K& r = tracks[i];
    BoneNode_K* bone = Bone(bones, r.nodeId);
    // A track whose id finds no bone is passed over, so the other tracks still pose a skeleton
    // that lacks some of the animated bones.
    if (!bone) continue;
    BoneNode_K* reference = Original(original, r.nodeId);
    // The bind-pose list and the bone array are indexed by the same id, so the names must agree; a
    // fallback would otherwise copy the pose of a different bone.
    if (!reference || !(reference->GetName() == bone->GetName()))
      ExceptionFonc_K("OriginalNodes[Id] && OriginalNodes[Id]->GetName()==Frame.pNode->GetName()", "Animation_K",
                      __LINE__, "");
    AnimationCctNodeFrame_K frame;
    frame.pNode = bone;
    // The evaluator writes straight into the bone, so a quantity with neither keys nor a fallback
    // keeps the value the bone has now.
    frame.out = &bone->GetTRS();
    frame.reference = reference;
    frame.track = &r;
    frame.data = &data;
    // Required by the evaluator but it stays 0: the frame has no message array, so posing raises
    // no messages.
    long count = 0;
    AnimationNode_K::GetCct(times, frame, count);
  }
}

void Animation_K::BuildSmooth(float target, float length, const BindPoseList_K* original, const BoneArray_K& bones,
                              const Modifiers&, NodeTracks& outTracks, AnimationNodeData_K& outData) const {
  const long n = nodeTracks_.GetSize();
  // One output track per own track, present bone or not, keeps the indices of the two arrays
  // equal.
  outTracks.SetSize(n, false);
  outData.Flush();
  // Bones are counted first so that each key array is reserved once, at two keys per bone: 28
  // bones found among 30 tracks give room for 56 keys.
  long present = 0;
  for (long i = 0; i < n; ++i)
    if (Bone(bones, nodeTracks_[i].nodeId)) ++present;
  outData.translation.SetReserve(2 * present);
  outData.scale.SetReserve(2 * present);
  outData.rotation.SetReserve(2 * present);

  for (long i = 0; i < n; ++i) {
    const AnimationConcatNode_K& r = nodeTracks_[i];
    AnimationConcatNode_K& o = outTracks[i];
    // Starts from empty ranges, so a track whose bone is absent names no keys. Messages, Euler
    // keys and fallback bits are not carried over from the source track either.
    o = AnimationConcatNode_K{};
    o.nodeId = r.nodeId;
    BoneNode_K* b = Bone(bones, r.nodeId);
    if (!b) continue;
    BoneNode_K* reference = Original(original, r.nodeId);
    if (!reference || !(reference->GetName() == b->GetName()))
      ExceptionFonc_K("OriginalNodes[Id] && OriginalNodes[Id]->GetName()==pNode->GetName()", "Animation_K", __LINE__,
                      "");
    o.name = b->GetName();
    // Taken before this bone's keys are added, when the key count is the index of its first new
    // key: the third bone present gets first 4 and count 2. This relies on AddKey appending, and
    // on each bone adding exactly two keys to each of the three keyframers.
    o.translation = {static_cast<uint16_t>(outData.translation.GetNbKeys()), 2};
    o.rotation = {static_cast<uint16_t>(outData.rotation.GetNbKeys()), 2};
    o.scale = {static_cast<uint16_t>(outData.scale.GetNbKeys()), 2};

    // The pose at the target time, with the bone's own values where the
    // track has neither keys nor fallbacks.
    BoneTRS_K scratch = b->GetTRS();
    AnimationCctNodeFrame_K frame;
    frame.pNode = b;
    frame.out = &scratch;
    frame.reference = reference;
    frame.track = &r;
    frame.data = &nodeData_;
    long count = 0;
    // Only the middle time counts here; the outer two serve the messages, which this frame does
    // not collect. The result lands in scratch, so the bone itself keeps its current pose.
    AnimationNode_K::GetCct(Vec3f(0, target, 0), frame, count);

    KeyRot_K rot[2];
    rot[0].SetTime(0.0f);
    // The transition starts from the rotation the bone has at this moment, so the first frame
    // played from it shows no jump.
    rot[0].Set(b->GetRotation());
    rot[1].SetTime(length);
    rot[1].Set(scratch.rotation);
    // Tangents d and -d: current + d (s + 2 s^2 - 2 s^3), which passes the
    // target by up to 6.7 % before it settles there.
    const auto pair = [length](KeyVec3fComp_K (&k)[2], const Vec3f& from, const Vec3f& to) {
      // For a move from 0 to 10, d is 10: halfway the curve stands at 10 * (0.5 + 0.5 - 0.25) =
      // 7.5, and at s = 0.9 at 10.62, past the target. Where both values are equal d is zero and
      // the curve stays flat.
      const Vec3f d = to - from;
      const Vec3f zero(0, 0, 0);
      k[0].SetTime(0.0f);
      k[0].Set(from, zero, d);
      k[1].SetTime(length);
      k[1].Set(to, -d, zero);
    };
    KeyVec3fComp_K translation[2], scale[2];
    pair(translation, b->GetTranslation(), scratch.translation);
    pair(scale, b->GetScale(), scratch.scale);
    for (const KeyVec3fComp_K& k : translation) outData.translation.AddKey(k);
    for (const KeyVec3fComp_K& k : scale) outData.scale.AddKey(k);
    for (const KeyRot_K& k : rot) outData.rotation.AddKey(k);
  }
}

// ---------------------------------------------------------------------------
// Messages.

bool Animation_K::GetMessageFromNode(long nodeId, float t0, float t1, float length, RegMessage_K* out,
                                     long& count, long capacity) const {
  for (long i = 0; i < nodeTracks_.GetSize(); ++i) {
    const AnimationConcatNode_K& r = nodeTracks_[i];
    // The first track with this id settles the answer, as the return below ends the search; a
    // later track with the same id is not looked at.
    if (r.nodeId != nodeId) continue;
    if (out && r.messages.count > 0)
      nodeData_.messages.GetCctValue(r.messages.first, r.messages.count, t0, t1, length, out, count, capacity);
    // Tests the caller's running total, not the number added here, so a count already above zero
    // on entry gives true.
    return count != 0;
  }
  return false;
}

// Finds a key at or after the given time that carries the message, going by track order and not by
// earliest time: if the first track has it at 2.0 and the second at 0.5, a search from 0.3 gives
// 2.0. The result is -1 when nothing matches.
float Animation_K::GetTimeFromMessage(long messageId, long nodeId, float time) const {
  long start = 0;
  if (nodeId >= 0) {
    while (start < nodeTracks_.GetSize() && nodeTracks_[start].nodeId != nodeId) ++start;
    // A node id that no track has ends the search here, while a negative node id skips this lookup
    // and starts from the first track.
    if (start == nodeTracks_.GetSize()) return -1.0f;
  }
  // From that track to the last one, not only the track found.
  const auto& keys = nodeData_.messages.GetKeys();
  for (long i = start; i < nodeTracks_.GetSize(); ++i) {
    const AnimationKeyRange_K& r = nodeTracks_[i].messages;
    // The second bound ends the walk at the last key held, even if the range would go on beyond
    // it.
    for (long k = r.first; k < r.first + r.count && k < keys.GetSize(); ++k) {
      const KeyMessage_K& key = keys[k];
      // One key can carry several messages, so each is compared before moving on to the next key.
      for (long m = 0; m < key.messages.GetSize(); ++m)
        if (key.messages[m].id == messageId && key.GetTime() >= time) return key.GetTime();
    }
  }
  return -1.0f;
}
