/*
 * Reads a cut-scene from the resource stream in one forward pass, then refuses it as a whole if
 * anything fails. Load clears the arrays, LoadRecord fills them in stream order through the one
 * shared cursor, and CheckIndices runs last because tracks, cameras and lights come before the
 * node list they point into. Handles read by Load are only raw words until EndLoad links them
 * through the class manager, so resolving them has to wait for that. MarkHandles later passes the
 * marking on to what the cut-scene refers to.
 */
#include "engine/animation/Rtc_K.h"

#include <cmath>
#include <cstdio>

#include "engine/animation/KeyStream_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BlockReader_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {

// A null handle and an absent class manager both give null, so callers need a single test.
// GetPtr's dynamic_cast also turns an object of another class into null.
BaseObject_K* Resolve(const BaseObject_KHdl& h) {
  return h.IsNull() || !gCore->ClassMgr ? nullptr : gCore->ClassMgr->GetPtr(h);
}

// Without a class manager the slot is nulled, so no unlinked word stays behind to be taken for a
// handle.
void Link(BaseObject_KHdl& slot) {
  if (gCore->ClassMgr)
    gCore->ClassMgr->UpdateLink(slot);
  else
    slot = BaseObject_KHdl();
}

void Mark(const BaseObject_KHdl& h) {
  if (BaseObject_K* o = Resolve(h)) o->MarkHandles();
}

// A track begins with its name id and node index: the least it can take.
constexpr unsigned long kTrackHead = 6;

}  // namespace

Rtc_K* Rtc_KHdl::GetPtr() const { return dynamic_cast<Rtc_K*>(Resolve(*this)); }

BaseObject_K* Rtc_K::NewObject() { return NewObjectOf<Rtc_K>(); }

// Runs before each load and again after a failed one. A loaded duration must be above zero, so the
// 0 set here cannot be mistaken for that of a loaded cut-scene.
void Rtc_K::Drop() {
  nodeTracks_.Flush();
  cameras_.Flush();
  omnis_.Flush();
  nodes_.Flush();
  persos_.Flush();
  messages_.Flush();
  animations_.Flush();
  sounds_.Flush();
  duration_ = 0.0f;
}

void Rtc_K::Load(void** cursor) {
  ResourceObject_K::Load(cursor);
  Drop();
  const char* file = gCore->ClassMgr ? gCore->ClassMgr->GetLoadFileName() : nullptr;
  char me[96];
  std::snprintf(me, sizeof me, "BigFile %s: Rtc_K %s", file && *file ? file : "?", GetDebugName());
  if (LoadRecord(cursor, me) && CheckIndices(me)) return;
  ConsoleSink_K::PrintErrorString(0, "%s: bad cut-scene, dropped", me);
  Drop();
}

// The order of reads is the stream format: duration, node tracks, cameras, omni lights, nodes,
// characters, animations, sounds, messages. Nothing is skipped or searched for, so moving one read
// shifts everything after it. A false return may leave arrays partly filled; Load drops them.
bool Rtc_K::LoadRecord(void** cursor, const char* me) {
  KeyStream_K in(cursor);
  uint32_t word = 0;
  if (!in.U32(word)) {
    ConsoleSink_K::PrintErrorString(0, "%s: the duration is cut off", me);
    return false;
  }
  std::memcpy(&duration_, &word, 4);
  // The player's clock runs up to the duration and its tracks wrap at it.
  if (!std::isfinite(duration_) || duration_ <= 0.0f) {
    ConsoleSink_K::PrintErrorString(0, "%s: a duration of %g s is not a length", me, static_cast<double>(duration_));
    return false;
  }
  // Each array: a count checked against the bytes left, then its records.
  const auto count = [&](uint32_t& n, unsigned long record, const char* what) {
    if (!in.U32(n)) {
      ConsoleSink_K::PrintErrorString(0, "%s: the count of %s is cut off", me, what);
      return false;
    }
    // Checked before SetSize, so a damaged count cannot ask for a huge array. For tracks the
    // record size is only a minimum, and each track's own Load can still fail.
    if (!in.Fits(n, record, NodeTracks::kMaxSize)) {
      ConsoleSink_K::PrintErrorString(0, "%s: %u %s do not fit in the record", me, n, what);
      return false;
    }
    return true;
  };
  uint32_t n = 0;
  if (!count(n, kTrackHead, "node tracks") || !nodeTracks_.SetSize(n, false)) return false;
  for (long i = 0; i < nodeTracks_.GetSize(); ++i)
    if (!nodeTracks_[i].Load(cursor, me)) return false;
  if (!count(n, kTrackHead, "cameras") || !cameras_.SetSize(n, false)) return false;
  for (long i = 0; i < cameras_.GetSize(); ++i)
    if (!cameras_[i].Load(cursor, me)) return false;
  if (!count(n, kTrackHead, "omni lights") || !omnis_.SetSize(n, false)) return false;
  for (long i = 0; i < omnis_.GetSize(); ++i)
    if (!omnis_[i].Load(cursor, me)) return false;

  unsigned char b[kNodeRecord];
  if (!count(n, kNodeRecord, "nodes") || !nodes_.SetSize(n, false)) return false;
  for (long i = 0; i < nodes_.GetSize(); ++i) {
    // The result can go unchecked because count already found room for all n records. One record
    // is 25 bytes: four words, the fromMap byte, then two words.
    in.Bytes(b, kNodeRecord);
    BlockReader_K r{b};
    RtcNode& node = nodes_[i];
    node.parentName = Name_K::FromID(r.U32());
    node.name = Name_K::FromID(r.U32());
    node.mapName = Name_K::FromID(r.U32());
    node.parentIndex = static_cast<int32_t>(r.U32());
    node.fromMap = *r.p++;
    node.node.SetWord(r.U32());
    node.secondNode.SetWord(r.U32());
  }
  if (!count(n, kPersoRecord, "characters") || !persos_.SetSize(n, false)) return false;
  for (long i = 0; i < persos_.GetSize(); ++i) {
    in.Bytes(b, kPersoRecord);
    BlockReader_K r{b};
    RtcPerso& p = persos_[i];
    p.nodeIndex = static_cast<int32_t>(r.U32());
    p.name = Name_K::FromID(r.U32());
    p.object.SetWord(r.U32());
    p.animation.SetWord(r.U32());
  }
  if (!count(n, 4, "animations") || !animations_.SetSize(n, false)) return false;
  for (long i = 0; i < animations_.GetSize(); ++i) {
    in.U32(word);
    animations_[i].SetWord(word);
  }
  if (!count(n, 4, "sounds") || !sounds_.SetSize(n, false)) return false;
  for (long i = 0; i < sounds_.GetSize(); ++i) {
    in.U32(word);
    sounds_[i].SetWord(word);
  }
  return messages_.Load(cursor, me);
}

// Lets users of a loaded cut-scene index the node list without checking again. Negative indices
// are refused for tracks, cameras, lights and characters, but are legal as a created node's
// parent, where they mean no parent in the list.
bool Rtc_K::CheckIndices(const char* me) const {
  const long nodes = nodes_.GetSize();
  const auto bad = [&](const char* what, long i, long index) {
    ConsoleSink_K::PrintErrorString(0, "%s: %s %ld names node %ld of %ld", me, what, i, index, nodes);
    return false;
  };
  for (long i = 0; i < nodeTracks_.GetSize(); ++i)
    if (nodeTracks_[i].nodeIndex < 0 || nodeTracks_[i].nodeIndex >= nodes) return bad("node track", i, nodeTracks_[i].nodeIndex);
  for (long i = 0; i < cameras_.GetSize(); ++i)
    if (cameras_[i].nodeIndex < 0 || cameras_[i].nodeIndex >= nodes) return bad("camera", i, cameras_[i].nodeIndex);
  for (long i = 0; i < omnis_.GetSize(); ++i)
    if (omnis_[i].nodeIndex < 0 || omnis_[i].nodeIndex >= nodes) return bad("omni light", i, omnis_[i].nodeIndex);
  for (long i = 0; i < persos_.GetSize(); ++i)
    if (persos_[i].nodeIndex < 0 || persos_[i].nodeIndex >= nodes) return bad("character", i, persos_[i].nodeIndex);
  for (long i = 0; i < nodes; ++i) {
    const RtcNode& node = nodes_[i];
    // A level node's parent index is never looked at, here or in the walk below, so its value does
    // not matter.
    if (node.fromMap || node.parentIndex < 0) continue;
    if (node.parentIndex >= nodes) return bad("the parent of node", i, node.parentIndex);
    // Following the parents from a created node must leave the list's
    // created nodes within as many steps as there are nodes.
    long at = i;
    // The walk ends at a negative parent or at a level node. With two nodes that are each other's
    // parent, it visits 0, 1, 0 and is refused when steps reaches 3, above the node count of 2.
    for (long steps = 0; at >= 0 && !nodes_[at].fromMap; ++steps) {
      if (steps > nodes) {
        ConsoleSink_K::PrintErrorString(0, "%s: the parents of node %ld run in a loop", me, i);
        return false;
      }
      at = nodes_[at].parentIndex;
      // Stops before an index outside the list is used. The error is reported when the outer loop
      // reaches the node that holds it.
      if (at >= nodes) break;
    }
  }
  return true;
}

void Rtc_K::EndLoad() {
  ResourceObject_K::EndLoad();
  for (long i = 0; i < nodes_.GetSize(); ++i) {
    Link(nodes_[i].node);
    Link(nodes_[i].secondNode);
  }
  for (long i = 0; i < nodeTracks_.GetSize(); ++i) nodeTracks_[i].EndLoad();
  for (long i = 0; i < persos_.GetSize(); ++i) {
    Link(persos_[i].object);
    Link(persos_[i].animation);
  }
  for (long i = 0; i < animations_.GetSize(); ++i) Link(animations_[i]);
  for (long i = 0; i < sounds_.GetSize(); ++i) Link(sounds_[i]);
  messages_.EndLoad();
}

bool Rtc_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (long i = 0; i < nodeTracks_.GetSize(); ++i) nodeTracks_[i].MarkHandles();
  // Level nodes are left out here; only the node resources that the cut-scene brings itself are
  // marked.
  for (long i = 0; i < nodes_.GetSize(); ++i)
    if (!nodes_[i].fromMap) Mark(nodes_[i].node);
  for (long i = 0; i < persos_.GetSize(); ++i) {
    Mark(persos_[i].animation);
    Mark(persos_[i].object);
  }
  for (long i = 0; i < animations_.GetSize(); ++i) Mark(animations_[i]);
  for (long i = 0; i < sounds_.GetSize(); ++i) Mark(sounds_[i]);
  messages_.MarkHandles();
  return true;
}

// Returns the camera's node index, not its place in the camera array. Of several cameras with one
// name, the first wins.
long Rtc_K::GetCameraByName(const Name_K& name) const {
  for (long i = 0; i < cameras_.GetSize(); ++i)
    if (cameras_[i].name == name) return cameras_[i].nodeIndex;
  return -1;
}

Animation_KHdl Rtc_K::GetAnimation(long i) const {
  return i >= 0 && i < animations_.GetSize() ? animations_[i] : Animation_KHdl();
}

Sound_KHdl Rtc_K::GetSound(long i) const { return i >= 0 && i < sounds_.GetSize() ? sounds_[i] : Sound_KHdl(); }
