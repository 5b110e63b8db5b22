/*
 * Plays the keyframed animation of one node. UpdateMessage advances the clock, runs the start/stop
 * keys and sends the note messages it passes; Update then poses the node at the resulting time.
 * AF_STEPPED links the two: a completed step sets it and Update clears it, so the clock does not
 * move twice between poses. prevTime_ and time_ bound the stretch just played, and a prevTime_
 * above time_ means that the clock wrapped. Load stores raw handle words for EndLoad to link, and
 * a broken record ends as an empty fragment.
 */
#include "engine/animation/AnimFrame_K.h"

#include <cmath>
#include <cstring>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/Agent_K.h"
#include "engine/agents/ParticlesAgent_K.h"
#include "engine/animation/Animation_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/KeyStream_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/platform/Sound_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/Particles_K.h"
#include "engine/scene/HFog_K.h"
#include "engine/scene/Light_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/Spline_K.h"

namespace {

// Sizes in the saved record, used to check counts before reading. A follow key is six 32-bit
// words, 6 * 4 = 24 bytes. A start/stop key opens with an entry count and a time, and an entry
// holds a target and an action, 8 bytes each. The clock is three floats and a 16-bit flag word, 3
// * 4 + 2 = 14.
constexpr unsigned long kFollowBytes = 24;
constexpr unsigned long kStartStopKeyBytes = 8;
constexpr unsigned long kStartStopEntryBytes = 8;
constexpr unsigned long kClockBytes = 14;

// Message ids the note track acts on.
enum : int32_t {
  // These are compared with ids that arrive in the loaded note keys, so the numbers must stay in
  // step with the data.
  MSG_SWITCH_ON = 17,
  MSG_SWITCH_OFF = 18,
  MSG_HIDE = 19,
  MSG_SHOW = 20,
  MSG_PARTICLES_RESET = 21,
  MSG_PARTICLES_REPLAY = 22,
  MSG_PARTICLES_PAUSE = 23,
  MSG_PARTICLES_RESUME = 24,
  MSG_PLAY_SOUND = 33,
  MSG_STOP_SOUND = 34,
  MSG_HIDE_NODE = 35,
  MSG_SHOW_NODE = 36,
  MSG_PLAY_ANIM = 37,
  // InitNoteTrack tests the three material ids as one range, so 38 to 40 must stay next to each
  // other.
  MSG_MATERIAL_START = 38,
  MSG_MATERIAL_STOP = 39,
  MSG_MATERIAL_RESET = 40,
};

// Bits of the animation manager's replay-mode word.
constexpr uint32_t kReplayNoSound = 0x1;
// SetAnimOnTime sets both bits at once, 1 + 2 = 3.
constexpr uint32_t kReplayEmittersOnly = 0x2;

// Agent class flag: the agent has an animation player.
constexpr uint32_t kAgentHasPlayer = 0x80;
// Object flag of lights and omni lights: on.
constexpr uint32_t kLightOn = 0x100000;

float AsFloat(uint32_t u) {
  float f;
  // Copies the bits unchanged; reading them through a cast pointer would break the aliasing rules.
  std::memcpy(&f, &u, 4);
  return f;
}

// A zero vector stays zero.
Vec3f Normalized(Vec3f v) {
  const float n2 = v.GetNorm2();
  return n2 > 0.0f ? v * (1.0f / std::sqrt(n2)) : v;
}

Spline_K* SplineOf(Node_K* node) { return node ? dynamic_cast<Spline_K*>(node->GetObject()) : nullptr; }

// Switches a light, fog or omni light on or off.
void Switch(Node_K* node, bool on, Light_K* light, HFog_K* fog, Omni_K* omni) {
  // The first non-null object is the one switched. An omni light only has its flag changed, while
  // a light or fog also makes the node report a lighting change.
  if (light) {
    if (on)
      light->EnableFlags(kLightOn);
    else
      light->DisableFlags(kLightOn);
    node->LightingChanged();
  } else if (fog) {
    fog->active = on;
    node->LightingChanged();
  } else if (omni) {
    if (on)
      omni->EnableFlags(kLightOn);
    else
      omni->DisableFlags(kLightOn);
  }
}

}  // namespace

// --------------------------------------------------------------- handles

AnimFrame_K* AnimFrame_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  // A handle to an object of another class gives null as well.
  return dynamic_cast<AnimFrame_K*>(gCore->ClassMgr->GetPtr(*this));
}

// ----------------------------------------------------------- follow track

long KeyframerFollow_K::KeyAt(float t) const {
  // Searches from the end for the last key that starts strictly before t, and falls back on the
  // last key if there is none. With starts 0 and 2, t = 1 gives key 0, t = 2 still gives key 0,
  // and t = 0 gives key 1. Load sets each start to 0, so keys as loaded give the last one. An
  // empty track gives -1, which callers must rule out first.
  for (long i = GetSize() - 1; i >= 0; --i)
    if ((*this)[i].startTime < t) return i;
  return GetSize() - 1;
}

Spline_K* KeyframerFollow_K::GetSpline(float t) const {
  return GetSize() > 0 ? SplineOf((*this)[KeyAt(t)].spline.GetPtr()) : nullptr;
}

// The result tells whether rotation was written, not whether position was: a key without
// orientation or look-ahead sets position and still returns false. Both stay untouched when there
// is no key, no spline or a zero length.
bool KeyframerFollow_K::GetValue(float t, float length, Vec3f& position, Quat& rotation, bool rising) const {
  if (GetSize() == 0) return false;
  const KeyFollow_K& key = (*this)[KeyAt(t)];
  Node_K* node = key.spline.GetPtr();
  Spline_K* spline = SplineOf(node);
  if (!spline || !(length != 0.0f)) return false;
  const Mat4x4& world = node->GetWorldMatrix();
  Vec3f p(0, 0, 0);
  spline->GetValueOnTrack(t / length, p);
  position = world.TransformPoint(p);
  if (key.orient == 0 || !(key.lookAhead > 0.0f)) return false;

  // The look-ahead point lies on the side the motion is heading for: later on the track while
  // progress rises, earlier while it falls. With t = 2, a look-ahead of 1 and length 10, u is 0.3
  // or 0.1.
  float u = (rising ? t + key.lookAhead : t - key.lookAhead) / length;
  Vec3f q(0, 0, 0);
  // Without OF_SPLINE_STATE a point off the track is left to GetValueOutTrack; with it the spline
  // is treated as a loop.
  if ((u >= 1.0f || u < 0.0f) && !(spline->GetFlags() & Spline_K::OF_SPLINE_STATE)) {
    spline->GetValueOutTrack(u, q);
  } else {
    // Folded into [0, 1] as whole turns of the loop; a look-ahead longer
    // than the timeline folds at once rather than turn by turn.
    if (!std::isfinite(u)) {
      u = 0.0f;
    } else if (u > 1.0f) {
      // For example, 1.25 becomes 0.25 and 2.0 becomes 1 rather than 0, so a whole number of turns
      // lands on the end of the track. Below zero, -0.25 becomes 0.75.
      u -= std::floor(u);
      if (u == 0.0f) u = 1.0f;
    } else if (u < 0.0f) {
      u -= std::floor(u);
    }
    spline->GetValueOnTrack(u, q);
  }
  q = world.TransformPoint(q);
  Vec3f d = Normalized(q - position);
  if (key.lock[0] != 0.0f) d.x = 0.0f;
  if (key.lock[1] != 0.0f) d.y = 0.0f;
  if (key.lock[2] != 0.0f) d.z = 1.0f;
  // The locks change the length of the direction, so it is made unit length again before the
  // rotation is built.
  d = Normalized(d);
  BuildLookAtRotation(d, Vec3f(0, 1, 0), rotation);
  return true;
}

// ------------------------------------------------------- start/stop track

bool KeyframerStartStop_K::GetValue(float prev, float& time, float length, AnimFrame_K* owner) const {
  // A time below prev means that the clock wrapped, so the stretch is run in two parts. With
  // length 10, prev 9 and time 1, keys from 9 to 10 run first, then keys from 0 to 1. Run may
  // write to its time argument, hence the copy in end. If the owner is stopped before the wrap,
  // the clock goes back to that point and the second part is dropped.
  if (time < prev) {
    float end = length;
    if (!Run(prev, end, owner)) {
      time = end;
      return false;
    }
    return Run(0.0f, time, owner);
  }
  return Run(prev, time, owner);
}

// Runs the keys from prev to time, both ends included, in track order. Returns false as soon as a
// key stops or pauses the owner; time then holds the place where it halted, and the remaining
// entries and keys are not run.
bool KeyframerStartStop_K::Run(float prev, float& time, AnimFrame_K* owner) const {
  const long n = GetSize();
  long first = -1, last = -1;
  for (long i = 0; i < n; ++i)
    if ((*this)[i].time >= prev) {
      first = i;
      break;
    }
  for (long i = n - 1; i >= 0; --i)
    if ((*this)[i].time <= time) {
      last = i;
      break;
    }
  // No key at or after prev, or none up to time. When all keys lie outside the stretch on both
  // sides, first ends up above last and the loop below does nothing.
  if (first < 0 || last < 0) return true;
  for (long i = first; i <= last; ++i) {
    const KeyStartStop_K& key = (*this)[i];
    const float k = key.time;
    for (long e = 0; e < key.entries.GetSize(); ++e) {
      AnimFrame_K* target = key.entries[e].target.GetPtr();
      if (!target) continue;
      switch (key.entries[e].action) {
        case StartStop_K::START:
          if (!target->CanStart()) break;
          target->EnableFlags(AnimFrame_K::AF_PLAYING | AnimFrame_K::AF_ENABLED | AnimFrame_K::AF_STARTSTOP);
          target->DisableFlags(AnimFrame_K::AF_ENDED);
          // A paused target goes on from where it stood; any other target starts again from zero.
          if (target->GetFlags() & AnimFrame_K::AF_PAUSED) {
            target->DisableFlags(AnimFrame_K::AF_PAUSED);
          } else {
            // UpdateMessage returns at once while AF_STEPPED is set, so the flag has to go before
            // the catch-up step.
            target->DisableFlags(AnimFrame_K::AF_STEPPED);
            target->SetStartDelay(0.0f);
            target->SetTime(0.0f);
            // Gives the target the part of the step that lies after the key: with the step ending
            // at 5.0 and the key at 4.5, it is advanced by 0.5.
            target->UpdateMessage(time - k);
          }
          break;
        case StartStop_K::STOP:
          if (target == owner) {
            // The clock is offset from the key by kStopOvershoot because the range includes its
            // start: a clock left exactly on the key would meet the same key again when play goes
            // on.
            time = k + AnimFrame_K::kStopOvershoot;
            owner->EnableFlags(AnimFrame_K::AF_ENDED);
            owner->DisableFlags(AnimFrame_K::AF_PLAYING);
            return false;
          }
          if (target->IsPlaying()) {
            // Brings the target up to the key's time and poses it there. The flags change only
            // afterwards, because Update does not pose a fragment without AF_PLAYING.
            target->UpdateMessage(k - prev);
            target->Update();
            target->EnableFlags(AnimFrame_K::AF_ENDED);
            target->DisableFlags(AnimFrame_K::AF_PLAYING | AnimFrame_K::AF_STARTSTOP);
          }
          break;
        case StartStop_K::PAUSE:
          if (target == owner) {
            time = k + AnimFrame_K::kStopOvershoot;
            // Sets AF_PAUSED and not AF_ENDED, so that a later start resumes from this time
            // instead of rewinding.
            owner->EnableFlags(AnimFrame_K::AF_PAUSED);
            owner->DisableFlags(AnimFrame_K::AF_PLAYING);
            return false;
          }
          if (target->IsPlaying()) {
            target->UpdateMessage(k - prev + AnimFrame_K::kResetTime);
            target->Update();
            target->EnableFlags(AnimFrame_K::AF_PAUSED);
            target->DisableFlags(AnimFrame_K::AF_PLAYING | AnimFrame_K::AF_STARTSTOP);
          }
          break;
        default:
          break;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- loading

BaseObject_K* AnimFrame_K::NewObject() { return NewObjectOf<AnimFrame_K>(); }

AnimFrame_K::AnimFrame_K() = default;

// Reports the reason and empties the fragment, including tracks that had already loaded. With a
// null node and no flags, both UpdateMessage and Update return early, so handles to the fragment
// stay usable. Load must return straight after calling it.
void AnimFrame_K::Refuse(const char* why) {
  const char* file = gCore->ClassMgr ? gCore->ClassMgr->GetLoadFileName() : "";
  ConsoleSink_K::PrintErrorString(0, "AnimFrame_K %s (%s): %s; the fragment is left empty", GetDebugName(),
                              file && *file ? file : "?", why);
  node_ = Node_KHdl();
  length_ = 0.0f;
  translation_.Flush();
  rotation_.Flush();
  scale_.Flush();
  progress_.Flush();
  follow_.Flush();
  startStop_.Flush();
  color_.Flush();
  ambient_.Flush();
  notes_.Flush();
  time_ = delay_ = prevTime_ = 0.0f;
  flags_ = 0;
}

void AnimFrame_K::Load(void** cursor) {
  ResourceObject_K::Load(cursor);
  KeyStream_K in(cursor);
  uint32_t word = 0;
  if (!in.U32(word)) return Refuse("the node is cut off");
  // Only the raw word is stored here; the handle is linked in EndLoad.
  node_.SetWord(word);
  if (!in.U32(word)) return Refuse("the length is cut off");
  length_ = AsFloat(word);

  const char* owner = "AnimFrame_K";
  // The tracks read through the same cursor as the stream, so their order here is the order of the
  // record and must not change.
  if (!translation_.Load(cursor, owner) || !rotation_.Load(cursor, owner) || !scale_.Load(cursor, owner) ||
      !progress_.Load(cursor, owner) || !color_.Load(cursor, owner) || !ambient_.Load(cursor, owner) ||
      !notes_.Load(cursor, owner))
    return Refuse("a track does not hold together");

  uint32_t count = 0;
  if (!in.U32(count)) return Refuse("the follow key count is cut off");
  // Checked before the array is sized, so a bad count cannot ask for a huge allocation. It also
  // covers the unchecked reads in the loop: three keys need 3 * 24 = 72 bytes.
  if (!in.Fits(count, kFollowBytes, KeyframerFollow_K::kMaxSize)) return Refuse("more follow keys than the record holds");
  if (!follow_.SetSize(static_cast<long>(count), false)) return Refuse("no room for the follow keys");
  for (long i = 0; i < follow_.GetSize(); ++i) {
    KeyFollow_K& key = follow_[i];
    uint32_t w[6];
    for (uint32_t& x : w) in.U32(x);
    // The record holds no start time for a follow key.
    key.startTime = 0.0f;
    key.spline.SetWord(w[0]);
    for (int c = 0; c < 3; ++c) key.lock[c] = AsFloat(w[1 + c]);
    key.lookAhead = AsFloat(w[4]);
    key.orient = w[5];
  }

  if (!in.U32(count)) return Refuse("the start/stop key count is cut off");
  if (!in.Fits(count, kStartStopKeyBytes, KeyframerStartStop_K::kMaxSize))
    return Refuse("more start/stop keys than the record holds");
  if (!startStop_.SetSize(static_cast<long>(count), false)) return Refuse("no room for the start/stop keys");
  for (long i = 0; i < startStop_.GetSize(); ++i) {
    KeyStartStop_K& key = startStop_[i];
    uint32_t entries = 0;
    // The check on the key count allows only for the fixed 8 bytes of each key. Entries of earlier
    // keys use up room too, so these reads are checked again.
    if (!in.U32(entries) || !in.U32(word)) return Refuse("a start/stop key is cut off");
    key.time = AsFloat(word);
    if (!in.Fits(entries, kStartStopEntryBytes, DynArray_K<StartStop_K, 4, 1, 1, 4>::kMaxSize))
      return Refuse("more start/stop entries than the record holds");
    if (!key.entries.SetSize(static_cast<long>(entries), false)) return Refuse("no room for the start/stop entries");
    for (long e = 0; e < key.entries.GetSize(); ++e) {
      uint32_t target = 0, action = 0;
      in.U32(target);
      in.U32(action);
      key.entries[e].target.SetWord(target);
      key.entries[e].action = action;
    }
  }

  // One check for all 14 bytes covers the four reads below.
  if (in.Room() < kClockBytes) return Refuse("the clock is cut off");
  uint32_t t = 0, d = 0, p = 0;
  uint16_t f = 0;
  in.U32(t);
  in.U32(d);
  in.U32(p);
  in.U16(f);
  time_ = AsFloat(t);
  delay_ = AsFloat(d);
  prevTime_ = AsFloat(p);
  flags_ = f;
  // This is a warning only: the fragment keeps its data, but UpdateMessage will not step it.
  if (!CanLoop()) {
    const char* file = gCore->ClassMgr ? gCore->ClassMgr->GetLoadFileName() : "";
    ConsoleSink_K::PrintErrorString(0, "AnimFrame_K %s (%s): a looping fragment of length %g never plays",
                                GetDebugName(), file && *file ? file : "?", static_cast<double>(length_));
  }
}

void AnimFrame_K::EndLoad() {
  ResourceObject_K::EndLoad();
  if (ClassManager_K* cm = gCore->ClassMgr) {
    // Covers each handle that Load filled with a raw word. A new handle in the record needs its
    // own call here and in MarkHandles.
    cm->UpdateLink(node_);
    for (long i = 0; i < follow_.GetSize(); ++i) cm->UpdateLink(follow_[i].spline);
    for (long i = 0; i < startStop_.GetSize(); ++i)
      for (long e = 0; e < startStop_[i].entries.GetSize(); ++e) cm->UpdateLink(startStop_[i].entries[e].target);
  }
  notes_.EndLoad();
}

bool AnimFrame_K::MarkHandles() {
  // A false from the base ends the walk here. Start/stop entries may point back at this fragment,
  // so the walk can come round to it again.
  if (!ResourceObject_K::MarkHandles()) return false;
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return true;
  auto mark = [cm](const BaseObject_KHdl& h) {
    if (!h.IsNull() && cm->GetPtr(h)) cm->MarkHandles(h);
  };
  // A node is posed against its parent, so the tree it hangs in stays with
  // it (a world that refused its tree no longer holds it).
  auto markTree = [&mark](const Node_KHdl& h) {
    mark(h);
    if (Node_K* n = h.GetPtr()) mark(n->GetRoot());
  };
  markTree(node_);
  for (long i = 0; i < follow_.GetSize(); ++i) markTree(follow_[i].spline);
  for (long i = 0; i < startStop_.GetSize(); ++i)
    for (long e = 0; e < startStop_[i].entries.GetSize(); ++e) mark(startStop_[i].entries[e].target);
  notes_.MarkHandles();
  return true;
}

// ---------------------------------------------------------------- playing

bool AnimFrame_K::CanStart() const {
  // A fragment that is idle and has not finished a single play can start. One that is still
  // playing cannot, except that a play-once fragment at its end keeps AF_PLAYING with AF_ENDED and
  // may start again. AF_NO_RESTART refuses a start after such an ending, whether or not it still
  // counts as playing.
  const bool playing = (flags_ & AF_PLAYING) != 0;
  const bool endedOnce = (flags_ & AF_ENDED) && (flags_ & AF_PLAY_ONCE);
  if (!playing && !endedOnce) return true;
  return endedOnce && !(flags_ & AF_NO_RESTART);
}

void AnimFrame_K::DoStart(float delay, float time, float previousTime) {
  if (!CanStart()) return;
  EnableFlags(AF_ENABLED | AF_STARTSTOP);
  DisableFlags(AF_ENDED);
  // Resuming ignores all three arguments and keeps the clock as it was.
  if (flags_ & AF_PAUSED) {
    DisableFlags(AF_PAUSED);
    EnableFlags(AF_PLAYING);
    return;
  }
  // A negative previousTime leaves prevTime_ as it is.
  if (previousTime >= 0.0f) prevTime_ = previousTime;
  time_ = time;
  delay_ = delay;
  // A delayed start plays too: the message step counts the delay down.
  EnableFlags(AF_PLAYING);
}

void AnimFrame_K::Stop(float dt) {
  if (!IsPlaying()) return;
  // Plays the last dt and poses the node there before the flags go off, since neither call does
  // its work without AF_PLAYING.
  UpdateMessage(dt);
  Update();
  EnableFlags(AF_ENDED);
  DisableFlags(AF_PLAYING | AF_STARTSTOP);
  // A delayed start still counting down is called off with it.
  delay_ = 0.0f;
}

void AnimFrame_K::UpdateMessage(float dt) {
  // AF_STEPPED turns away a second step before Update has run, as when a start/stop key has
  // already stepped this fragment in the same frame.
  if ((flags_ & (AF_STEPPED | AF_PAUSED)) || !(flags_ & AF_PLAYING) || !(flags_ & AF_ENABLED)) return;
  // Fragments whose start/stop keys act on one another at the same time
  // would step each other without end.
  if (stepping_ || !CanLoop()) return;
  Node_K* node = node_.GetPtr();
  // The clock stands still while the node is held or gone; no time is saved up for later.
  if (!node || (node->GetFlag() & kNodeHeld)) return;
  struct Guard {
    bool& b;
    explicit Guard(bool& x) : b(x) { b = true; }
    ~Guard() { b = false; }
  };
  // While a delay counts down the clock runs past the length.
  if ((delay_ == 0.0f && time_ > length_) || !std::isfinite(time_)) time_ = 0.0f;
  prevTime_ = time_;
  time_ += dt;

  if (delay_ != 0.0f) {
    if (time_ <= delay_) return;
    // The delay has run out: the fragment starts now, having played the
    // overshoot.
    const float overshoot = time_ - delay_;
    prevTime_ = 0.0f;
    EnableFlags(AF_PLAYING | AF_ENABLED | AF_STARTSTOP);
    DisableFlags(AF_ENDED | AF_STEPPED);
    delay_ = 0.0f;
    time_ = 0.0f;
    UpdateMessage(overshoot);
    return;
  }

  // Set up only now because the nested call after a delay would otherwise be refused by the
  // stepping_ test.
  Guard guard(stepping_);

  // A play-once fragment is held at its length and marked as ended, so Update can still pose its
  // last frame. Others wrap: with length 10, a step from 9.5 to 10.5 gives 0.5, and prevTime_
  // above time_ tells the tracks about the wrap. A time equal to the length does not wrap.
  if (time_ > length_) {
    if (flags_ & AF_PLAY_ONCE) {
      time_ = length_;
      EnableFlags(AF_ENDED);
    }
    while (time_ > length_) time_ -= length_;
  }

  if ((flags_ & AF_STARTSTOP) && startStop_.GetSize() > 0) {
    // False means that a key halted this fragment and cleared AF_PLAYING. The bits are put back
    // briefly so that Update poses the node at the halt, then the saved flags return, because
    // Update changes some itself.
    if (!startStop_.GetValue(prevTime_, time_, length_, this)) {
      const uint16_t kept = flags_;
      EnableFlags(AF_PLAYING | AF_ENABLED);
      Update();
      flags_ = kept;
    }
  }
  EnableFlags(AF_STEPPED);
  // Comes after the start/stop keys, which may have moved time_ back, so that notes beyond a halt
  // are not sent.
  UpdateNoteTrack(node);
}

void AnimFrame_K::Update() {
  // Cleared before the tests below, so the next step is possible even when nothing is posed.
  DisableFlags(AF_STEPPED);
  if ((flags_ & (AF_PLAYING | AF_ENABLED)) != (AF_PLAYING | AF_ENABLED)) return;
  // A delayed start has not begun yet: its node stays where it is.
  if (delay_ != 0.0f) return;
  // An ended fragment is still posed this once; with AF_ENABLED gone, later calls return above.
  if (flags_ & AF_ENDED) DisableFlags(AF_ENABLED);
  if (flags_ & AF_NEVER_POSED) return;
  Node_K* node = node_.GetPtr();
  if (!node || (node->GetFlag() & kNodeHeld)) return;
  Pose(node, false);
}

// Writes the values of all tracks at time_ to the node or to the light or fog it carries. The bits
// of what changed are collected in mask, and the node is told once at the end.
void AnimFrame_K::Pose(Node_K* node, bool atReset) {
  const float t = time_;
  Light_K* light = nullptr;
  HFog_K* fog = nullptr;
  Omni_K* omni = nullptr;
  GetAnimatedObjects(node, &light, &fog, &omni);
  long mask = 0;

  Vec3f trans(0, 0, 0);
  Quat rot(0, 0, 0, 1);
  const bool hasTrans = translation_.GetNbKeys() > 0;
  const bool hasRot = rotation_.GetNbKeys() > 0;
  if (hasTrans) translation_.GetValue(t, trans, 1);
  if (hasRot) rotation_.GetValue(t, rot, 1);

  // The follow position and look rotation, in the parent's space.
  bool followed = false, turned = false;
  Vec3f followPos(0, 0, 0);
  Quat followRot(0, 0, 0, 1);
  if (follow_.GetSize() > 0) {
    // p is a fraction of the length. In play without progress keys it stays at 1, the end of the
    // spline; with keys it is their value clamped to 0 to 1. Multiplied by the length it becomes a
    // time: 0.25 of length 8 gives 2, which GetValue divides back to 0.25.
    float p = atReset ? t : 1.0f;
    bool rising = true;
    if (progress_.GetNbKeys() > 0) {
      progress_.GetValue(t, p, rising, 1);
      p = Clamp(p, 0.0f, 1.0f);
    }
    Vec3f worldPos(0, 0, 0);
    Quat worldRot(0, 0, 0, 1);
    // The spline is tested here because a false from GetValue can also mean that there is a
    // position but no rotation.
    if (follow_.GetSpline(p * length_) && length_ != 0.0f) {
      turned = follow_.GetValue(p * length_, length_, worldPos, worldRot, rising);
      followed = true;
      Node_K* parent = node->GetParent();
      // The spline gives a world position, while the node is placed relative to its parent. The
      // translation track is then added as an offset in the parent's space.
      followPos = parent ? parent->GetInverseWorldMatrix().TransformPoint(worldPos) : worldPos;
      if (hasTrans) followPos = followPos + trans;
      if (turned) {
        // The conjugate of a unit quaternion is its inverse, so this takes the parent's rotation
        // out of the world one. The rotation track is applied last, on top of the look direction.
        followRot = parent ? parent->GetRotInWorld().Conjugate() : Quat(0, 0, 0, 1);
        followRot *= worldRot;
        if (hasRot) followRot *= rot;
      }
    }
  }

  // Lights and fogs are written directly and leave the node's own transform alone. An omni light
  // takes the other branch and moves with its node.
  if (light || fog) {
    if (hasTrans) {
      if (light) light->position = trans; else fog->translation = trans;
      mask = 0x40;
    }
    if (hasRot) {
      if (light) light->rotation = rot; else fog->rotation = rot;
      mask = 0x40;
    }
    // Only fog has a scale to set here; scale keys on a light have no effect.
    if (scale_.GetNbKeys() > 0 && fog) {
      scale_.GetValue(t, fog->scale, 1);
      mask = 0x40;
    }
    // Overwrites the plain track values set above, which followPos and followRot already include.
    if (followed) {
      if (light) light->position = followPos; else fog->translation = followPos;
      if (turned) {
        if (light) light->rotation = followRot; else fog->rotation = followRot;
      }
      mask = 0x40;
    }
  } else {
    if (hasTrans) {
      node->SetTranslation(trans);
      mask = Node_K::NF_CHANGED;
    }
    if (hasRot) {
      node->SetRotation(rot);
      mask = Node_K::NF_CHANGED;
    }
    if (scale_.GetNbKeys() > 0) {
      Vec3f s(1, 1, 1);
      scale_.GetValue(t, s, 1);
      // The node takes one uniform scale, so only the x component of the key counts.
      node->SetScale(s.x);
      mask = Node_K::NF_CHANGED;
    }
    if (followed) {
      node->SetTranslation(followPos);
      if (turned) node->SetRotation(followRot);
      mask = Node_K::NF_CHANGED;
    }
  }

  if (color_.GetNbKeys() > 0) {
    Vec3f c(1, 1, 1);
    color_.GetValue(t, c, 1);
    if (light) {
      light->color = c;
    } else if (fog) {
      fog->color = c;
    } else if (omni) {
      omni->color = c;
      omni->Changed();
    }
    mask |= Node_K::NF_UPDATE_OBJECT;
  }
  if (ambient_.GetNbKeys() > 0) {
    Vec3f a(0, 0, 0);
    ambient_.GetValue(t, a, 1);
    // Ambient keys act on lights alone, though the node is told of a change in any case.
    if (light) light->SetAmbiant(Color(a.x, a.y, a.z, 1.0f));
    mask |= Node_K::NF_UPDATE_OBJECT;
  }
  // When no track has written anything, the node is not told of a change.
  if (mask) node->Changed(mask);
}

// Clears all three pointers first and sets at most one, so callers can tell the kinds apart by
// testing for null. Returns the object's type, or -1 without a node or object.
long AnimFrame_K::GetAnimatedObjects(Node_K* node, Light_K** light, HFog_K** fog, Omni_K** omni) {
  *light = nullptr;
  *fog = nullptr;
  *omni = nullptr;
  Object_K* object = node ? node->GetObject() : nullptr;
  if (!object) return -1;
  switch (object->GetType()) {
    case OBJ_TYPE_LIGHT:
      *light = dynamic_cast<Light_K*>(object);
      break;
    case OBJ_TYPE_HFOG:
      *fog = dynamic_cast<HFog_K*>(object);
      break;
    case OBJ_TYPE_OMNI:
      *omni = dynamic_cast<Omni_K*>(object);
      break;
    default:
      break;
  }
  return object->GetType();
}

void AnimFrame_K::ResetAnim() {
  Node_K* node = node_.GetPtr();
  if (!node) return;
  delay_ = 0.0f;
  prevTime_ = 0.0f;
  // The pose and the note stretch both use this time, so the clock goes back to zero only after
  // InitNoteTrack, which applies the notes between prevTime_ and time_.
  time_ = kResetTime;
  Pose(node, true);
  node->EnableFlag(Node_K::NF_WORLD_ANIMATED, true);
  node->DisableFlag(kNodeHeld);
  InitNoteTrack(node);
  time_ = 0.0f;
  prevTime_ = 0.0f;
  node->Update();
  // Only the playing state is cleared. Settings such as AF_PLAY_ONCE stay, and AF_START_AT_RESET
  // sets the fragment going again at once.
  DisableFlags(AF_PLAYING | AF_ENABLED | AF_STARTSTOP | AF_ENDED | AF_STEPPED | AF_PAUSED);
  if (flags_ & AF_START_AT_RESET) EnableFlags(AF_PLAYING | AF_ENABLED | AF_STARTSTOP);
}

// Works in two passes. A jump to 3 first poses the node at 3, then puts the clock back to 0 and
// takes one step of 3, so that the notes on the way are sent too. replayMode limits what those
// notes do and is set back to 0 at the end.
void AnimFrame_K::SetAnimOnTime(float t) {
  AnimationManager_K* am = gCore->AnimationMgr;
  if (am) am->replayMode = 3;
  // The jump replaces a delayed start that has not begun: left pending, it
  // would hold the pose back and turn the jump into a start.
  delay_ = 0.0f;
  time_ = t;
  EnableFlags(AF_PLAYING | AF_ENABLED);
  Update();
  prevTime_ = 0.0f;
  time_ = 0.0f;
  // Update clears AF_ENABLED on a fragment that had ended, and UpdateMessage needs it.
  // AF_STARTSTOP goes off so that the replay does not start or stop other fragments.
  EnableFlags(AF_ENABLED);
  DisableFlags(AF_STARTSTOP | AF_ENDED | AF_STEPPED | AF_PAUSED);
  UpdateMessage(t);
  // The pose for this time is already done, so the next regular step must not be held back.
  DisableFlags(AF_STEPPED);
  if (am) am->replayMode = 0;
}

// ------------------------------------------------------------- note track

void AnimFrame_K::UpdateNoteTrack(Node_K* node) {
  if (notes_.GetNbKeys() == 0) return;
  AnimationManager_K* am = gCore->AnimationMgr;
  if (!am) return;
  int32_t* nb = am->GetRegMessageNb();
  RegMessage_K* array = am->GetRegMessage();
  if (!nb || !array) return;
  const long capacity = am->GetMaxRegMessage();
  // Kept within 0 to capacity, so a bad stored count cannot lead outside the array.
  long count = *nb < 0 ? 0 : (*nb > capacity ? capacity : *nb);
  const long first = count;
  notes_.GetValue(prevTime_, time_, length_, array, count, -1, capacity);
  *nb = static_cast<int32_t>(count);
  // The new count is already stored, so a fragment stepped by one of the messages below would
  // append after these records, not over them.
  if (count == first) return;

  Light_K* light = nullptr;
  HFog_K* fog = nullptr;
  Omni_K* omni = nullptr;
  const long type = GetAnimatedObjects(node, &light, &fog, &omni);
  const Node_KHdl nodeHdl = node->GetNodeHdl();
  const uint32_t replay = am->replayMode;

  for (long i = first; i < count; ++i) {
    RegMessage_K& rec = array[i];
    // The register is shared, so the pointers are set for this use rather than left with earlier
    // values.
    rec.anims[0] = rec.anims[1] = rec.anims[2] = nullptr;
    rec.skel = nullptr;
    rec.bone = nullptr;
    rec.node = node;
    const Message_K& msg = rec.message;
    BaseObject_KHdl param;
    param.SetWord(msg.param);
    switch (msg.id) {
      case MSG_SWITCH_ON:
      case MSG_SWITCH_OFF:
        Switch(node, msg.id == MSG_SWITCH_ON, light, fog, omni);
        break;
      case MSG_HIDE:
        node->Hide(false);
        break;
      case MSG_SHOW:
        node->UnHide(false);
        break;
      case MSG_PLAY_SOUND: {
        // With bit 0x80 in param2 the sound plays about half the time. The continue also skips the
        // sends to the agent and the script manager at the end of the loop.
        if ((replay & kReplayNoSound) || ((msg.param2 & 0x80) && Random() > 0.5f)) continue;
        if (SoundManager_K* sm = gCore->SoundMgr) {
          Sound_KHdl sound(param);
          sm->PlaySound(sound, msg.param2, nodeHdl, nullptr);
          sm->SetVolumeFactor(msg.value, sound, nodeHdl, nullptr, -1);
        }
        break;
      }
      case MSG_STOP_SOUND: {
        if (replay & kReplayNoSound) continue;
        Sound_KHdl sound(param);
        if (Sound_K* s = sound.GetPtr())
          if (SoundManager_K* sm = gCore->SoundMgr)
            sm->StopSound(sound, nodeHdl, (s->GetSoundFlag() & Sound_K::SF_FADE_ON_STOP) ? 1.0f : -1.0f);
        break;
      }
      case MSG_HIDE_NODE:
      case MSG_SHOW_NODE:
        if (Node_K* other = Node_KHdl(param).GetPtr()) {
          if (msg.id == MSG_HIDE_NODE)
            other->Hide(false);
          else
            other->UnHide(false);
          // The other node's agent hears of the change as well; the float is the index of the
          // record in the register.
          if (Agent_K* a = other->GetAgent().GetPtr()) Send(msg.id, a, static_cast<float>(i));
        }
        break;
      case MSG_PLAY_ANIM:
        if (Agent_K* a = node->GetAgent().GetPtr())
          if (a->GetClassFlags() & kAgentHasPlayer)
            if (PlayAnim_K* player = a->GetPlayAnim().GetPtr())
              player->SetAnim(Animation_KHdl(param), 0, true, 0.0f);
        break;
      case MSG_MATERIAL_START:
        if (MaterialAnim_K* m = MaterialAnim_KHdl(param).GetPtr()) m->DoStart();
        break;
      case MSG_MATERIAL_STOP:
        if (MaterialAnim_K* m = MaterialAnim_KHdl(param).GetPtr()) m->Stop();
        break;
      default:
        break;
    }
    Agent_K* agent = node->GetAgent().GetPtr();
    if (type == OBJ_TYPE_PARTICLES && agent) {
      auto* particles = dynamic_cast<Particles_K*>(node->GetObject());
      // In an emitters-only replay, particles without that emitter flag get neither the action nor
      // the message.
      if ((replay & kReplayEmittersOnly) && !(particles && particles->HasEmittersFlag(1))) continue;
      if (auto* effect = dynamic_cast<ParticlesAgent_K*>(agent)) {
        switch (msg.id) {
          case MSG_PARTICLES_RESET:
            effect->Reset();
            break;
          case MSG_PARTICLES_REPLAY:
            effect->Replay();
            break;
          case MSG_PARTICLES_PAUSE:
            effect->Pause();
            break;
          case MSG_PARTICLES_RESUME:
            effect->Resume();
            break;
          default:
            break;
        }
      }
    }
    // Messages without a case above still reach the agent and the script manager.
    if (agent) Send(msg.id, agent, static_cast<float>(i));
    if (gCore->ScriptMgr) gCore->ScriptMgr->InterpKeyframeMsg(rec);
  }
}

// Applies the opening state of the note track: visibility and light switches, then a reset of the
// materials. Records go to a local array, so nothing reaches the register, agents, sounds or
// scripts.
void AnimFrame_K::InitNoteTrack(Node_K* node) {
  if (notes_.GetNbKeys() == 0) return;
  // How many messages the stretch holds, so that a reset beyond the local
  // array is reported once with its own words.
  long held = 0;
  for (long k = 0; k < notes_.GetNbKeys(); ++k) {
    const float kt = notes_[k].time;
    // The end is excluded unless the stretch reaches the length. From 0 to 0.5 with length 10, a
    // key at 0 counts and one at 0.5 does not; with length 0.5 both do.
    if (kt >= prevTime_ && (kt < time_ || time_ >= length_)) held += notes_[k].messages.GetSize();
  }
  RegMessage_K local[ANIMFRAME_MAX_MSG_ARRAY_SIZE];
  long count = 0;
  if (held > ANIMFRAME_MAX_MSG_ARRAY_SIZE) {
    ExceptionFonc_K("TempNbMsg<=ANIMFRAME_MAX_MSG_ARRAY_SIZE", "AnimFrame_K", __LINE__,
                    "Increase ANIMFRAME_MAX_MSG_ARRAY_SIZE");
    // The first records are applied; the rest are left out of the reset.
    for (long k = 0; k < notes_.GetNbKeys() && count < ANIMFRAME_MAX_MSG_ARRAY_SIZE; ++k) {
      const float kt = notes_[k].time;
      if (!(kt >= prevTime_ && (kt < time_ || time_ >= length_))) continue;
      for (long m = 0; m < notes_[k].messages.GetSize() && count < ANIMFRAME_MAX_MSG_ARRAY_SIZE; ++m) {
        local[count].message = notes_[k].messages[m];
        local[count].time = kt;
        ++count;
      }
    }
  } else {
    notes_.GetValue(prevTime_, time_, length_, local, count, -1, ANIMFRAME_MAX_MSG_ARRAY_SIZE);
  }

  Light_K* light = nullptr;
  HFog_K* fog = nullptr;
  Omni_K* omni = nullptr;
  GetAnimatedObjects(node, &light, &fog, &omni);
  for (long i = 0; i < count; ++i) {
    const Message_K& msg = local[i].message;
    BaseObject_KHdl param;
    param.SetWord(msg.param);
    switch (msg.id) {
      case MSG_HIDE:
        node->Hide(false);
        break;
      case MSG_SHOW:
        node->UnHide(false);
        break;
      case MSG_SWITCH_ON:
      case MSG_SWITCH_OFF:
        Switch(node, msg.id == MSG_SWITCH_ON, light, fog, omni);
        break;
      case MSG_HIDE_NODE:
      case MSG_SHOW_NODE:
        if (Node_K* other = Node_KHdl(param).GetPtr()) {
          if (msg.id == MSG_HIDE_NODE)
            other->Hide(false);
          else
            other->UnHide(false);
        }
        break;
      default:
        break;
    }
  }

  // Looks at all keys whatever their time, since a material animation started late in the track
  // must be rewound too. One that several keys name is reset once for each.
  for (long k = 0; k < notes_.GetNbKeys(); ++k)
    for (long m = 0; m < notes_[k].messages.GetSize(); ++m) {
      const Message_K& msg = notes_[k].messages[m];
      if (msg.id < MSG_MATERIAL_START || msg.id > MSG_MATERIAL_RESET) continue;
      BaseObject_KHdl param;
      param.SetWord(msg.param);
      if (MaterialAnim_K* a = MaterialAnim_KHdl(param).GetPtr()) a->Reset();
    }
}
