/*
 * Samples a node's world position and rotation once per Update into one run, and moves another
 * node along a second run by interpolating between neighbouring samples. Save adds to current_
 * alone, while playback and SaveToFile read best_, which changes when UpdateBestGhost copies the
 * current run over it or a file is loaded. The bits of mode_ decide what Update does, and both
 * jobs read the same clock through GetTime, which StartSave sets to zero.
 */
#include "engine/agents/Ghost_K.h"

#include <cstring>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/File_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {

// The shifts put the high byte first on any host, so 0x01020304 is stored as 01 02 03 04; GetU32
// undoes the same order.
void PutU32(unsigned char* at, uint32_t v) {
  at[0] = static_cast<unsigned char>(v >> 24);
  at[1] = static_cast<unsigned char>(v >> 16);
  at[2] = static_cast<unsigned char>(v >> 8);
  at[3] = static_cast<unsigned char>(v);
}

uint32_t GetU32(const unsigned char* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

void PutF32(unsigned char* at, float f) {
  uint32_t v;
  // Copies the float's bits, since reading them through a cast pointer would break the aliasing
  // rules.
  std::memcpy(&v, &f, 4);
  PutU32(at, v);
}

float GetF32(const unsigned char* at) {
  const uint32_t v = GetU32(at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

BaseObject_K* Ghost_K::NewObject() { return NewObjectOf<Ghost_K>(); }

Ghost_K::Ghost_K() {
  if (gCore->ClassMgr) anim_ = gCore->ClassMgr->NewObject(Name_K("PlayAnim_K"), Name_K("Ghost_PlayAnim"));
}

Ghost_K::~Ghost_K() {
  current_.Flush();
  best_.Flush();
}

bool Ghost_K::MarkHandles() {
  if (!BaseObject_K::MarkHandles()) return false;
  if (PlayAnim_K* p = anim_.GetPtr()) p->MarkHandles();
  return true;
}

void Ghost_K::Reset() {
  if (mode_ & MODE_PLAYING)
    if (Node_K* n = played_.GetPtr()) {
      n->Remove(true, false);
      played_ = Node_KHdl();
    }
  mode_ = 0;
  played_ = Node_KHdl();
  recorded_ = Node_KHdl();
  Deactivate();
}

void Ghost_K::Update(float dt) {
  if (mode_ & MODE_RECORDING) Save(dt);
  if (mode_ & MODE_PLAYING) Play(dt);
}

bool Ghost_K::StartSave(const Node_KHdl& node) {
  recorded_ = node;
  // Checked before anything is cleared, so a node that is gone fails the start and leaves the
  // current run, the clock and the mode as they were.
  if (!recorded_.GetPtr()) return false;
  ResetGhost();
  mode_ |= MODE_RECORDING;
  SetTime(0.0f);
  Activate();
  return true;
}

void Ghost_K::ResetGhost() { current_.Flush(); }

void Ghost_K::Save(float) {
  Node_K* n = recorded_.GetPtr();
  if (!n) return;
  NodeState s;
  s.time = GetTime();
  s.pos = n->GetWorldMatrix().GetRow3(3);
  s.rot = n->GetRotInWorld();
  current_.Add(s);
}

void Ghost_K::UpdateBestGhost() { best_ = current_; }

void Ghost_K::Play(float) {
  const long n = best_.GetSize();
  Node_K* node = played_.GetPtr();
  if (n == 0) return;
  const float T = GetTime();
  if (cursor_ < 0) cursor_ = 0;
  while (cursor_ < n && T > best_[cursor_].time) ++cursor_;
  // Keeps the index valid once the clock has passed the last sample; a run of one sample ends up
  // at index 0 and takes the branch without a predecessor.
  if (cursor_ >= n) cursor_ = n - 1;
  Vec3f pos;
  Quat rot;
  if (cursor_ == 0) {
    // Not past the first sample yet: there is no earlier one to come from.
    pos = best_[0].pos;
    rot = best_[0].rot;
  } else {
    // With samples at 0.5 and 1.0 and a clock of 0.6, t is 0.2 and the pose lies a fifth of the
    // way on.
    const NodeState& prev = best_[cursor_ - 1];
    const NodeState& next = best_[cursor_];
    const float span = next.time - prev.time;
    // Two samples of one time: the later one holds.
    float t = span > 0.0f ? (T - prev.time) / span : 1.0f;
    pos = prev.pos + (next.pos - prev.pos) * t;
    rot = t == 0.0f ? prev.rot : (t == 1.0f ? next.rot : SlerpShorter(prev.rot, next.rot, t));
  }
  if (node) node->SetFromWorldTransRot(pos, rot);
  const uint8_t state = static_cast<uint8_t>(GetPlayerState(T) & 0xFF);
  if (state != playerState_) playerState_ = state;
}

bool Ghost_K::SaveToFile(File_K& file) {
  const long n = best_.GetSize();
  unsigned char head[4];
  PutU32(head, static_cast<uint32_t>(n));
  if (!file.Write(head, 4)) return false;
  for (long i = 0; i < n; ++i) {
    const NodeState& s = best_[i];
    unsigned char rec[kSampleBytes];
    // The order of these eight floats is the file format; LoadFromFile takes them back by
    // position.
    const float f[8] = {s.time, s.pos.x, s.pos.y, s.pos.z, s.rot.x, s.rot.y, s.rot.z, s.rot.w};
    for (int k = 0; k < 8; ++k) PutF32(rec + 4 * k, f[k]);
    if (!file.Write(rec, kSampleBytes)) return false;
  }
  return true;
}

bool Ghost_K::LoadFromFile(File_K& file) {
  unsigned char head[4];
  if (!file.Read(head, 4)) {
    ConsoleSink_K::PrintErrorString(0, "Ghost_K: %s: no sample count", file.GetName());
    return false;
  }
  const uint32_t n = GetU32(head);
  const long size = file.GetSize(), at = file.GetCurPos();
  const unsigned long room = size > at ? static_cast<unsigned long>(size - at) : 0;
  // Divides the room instead of multiplying the count, which could overflow. With 96 bytes left a
  // count of 3 passes and 4 is refused, before best_ is touched.
  if (n > room / kSampleBytes) {
    ConsoleSink_K::PrintErrorString(0, "Ghost_K: %s: %lu samples announced, room for %lu", file.GetName(),
                                static_cast<unsigned long>(n), room / kSampleBytes);
    return false;
  }
  if (n == 0) {
    best_.Flush();
    return true;
  }
  if (!best_.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char rec[kSampleBytes];
    if (!file.Read(rec, kSampleBytes)) {
      // A read that fails midway empties the run, so no half-filled one can be played.
      best_.Flush();
      return false;
    }
    float f[8];
    for (int k = 0; k < 8; ++k) f[k] = GetF32(rec + 4 * k);
    NodeState& s = best_[static_cast<long>(i)];
    s.time = f[0];
    s.pos = Vec3f(f[1], f[2], f[3]);
    s.rot = Quat(f[4], f[5], f[6], f[7]);
  }
  return true;
}
