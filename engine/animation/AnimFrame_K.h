#pragma once
// An animated scene fragment: a small resource that animates one scene node
// of a level over a timeline (doors, lifts, switches, dimming lights,
// drifting fog, objects riding a spline). It carries fixed tracks for the
// node's transform, for the light, fog or omni light the node carries, a
// follow track along a spline, a start/stop track acting on other fragments
// and a note track of timed messages.
//
// The clock and the posing are separate steps: UpdateMessage advances the
// clock and raises what happens in the elapsed stretch, Update poses the node
// at the clock's time. A world runs the first on all its fragments, then the
// second on all of them.
#include <cstdint>

#include "engine/animation/KeyframerFloatComp_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/animation/KeyframerRot_K.h"
#include "engine/animation/KeyframerVec3fComp_K.h"
#include "engine/animation/KeyframerVec3fLinear_K.h"
#include "engine/animation/KeyframerVec3f_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class AnimFrame_K;
class Light_K;
class HFog_K;
class Omni_K;
class Spline_K;

class AnimFrame_KHdl : public BaseObject_KHdl {
 public:
  AnimFrame_KHdl() = default;
  AnimFrame_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  AnimFrame_K* GetPtr() const;
};

// One follow key: the spline to ride and how the node looks along it.
struct KeyFollow_K {
  float startTime = 0.0f;  // not stored; loaded keys all start at 0
  Node_KHdl spline;        // the node whose object is the spline
  float lock[3] = {0, 0, 0};  // non-zero: that component of the look direction is locked
  float lookAhead = 0.0f;  // seconds along the timeline
  uint32_t orient = 0;     // non-zero: the follow also turns the node
};

class KeyframerFollow_K : public DynArray_K<KeyFollow_K, 4, 1, 1, 4> {
 public:
  // The position at time t of a timeline of the given length and, when the
  // key orients, the rotation looking along the spline (ahead when rising,
  // behind otherwise); true when a rotation was produced. A spline node
  // that does not resolve leaves both alone and answers false.
  bool GetValue(float t, float length, Vec3f& position, Quat& rotation, bool rising) const;
  // The key used at time t: the last one starting before t, else the last.
  long KeyAt(float t) const;
  // The spline of that key, or null when there is no key or it does not
  // resolve to a spline.
  Spline_K* GetSpline(float t) const;
};

// One action of a start/stop key.
struct StartStop_K {
  enum : uint32_t { STOP = 0, START = 1, PAUSE = 2 };
  AnimFrame_KHdl target;  // may be the fragment itself
  uint32_t action = STOP;
};

struct KeyStartStop_K {
  float time = 0.0f;
  DynArray_K<StartStop_K, 4, 1, 1, 4> entries;
};

class KeyframerStartStop_K : public DynArray_K<KeyStartStop_K, 32, 1, 1, 4> {
 public:
  // Runs the actions of the keys in [prev, time] (wrapping through the
  // length when time < prev). False when the owner stopped or paused itself;
  // time then holds the owner's stop time.
  bool GetValue(float prev, float& time, float length, AnimFrame_K* owner) const;

 private:
  bool Run(float prev, float& time, AnimFrame_K* owner) const;
};

class AnimFrame_K : public ResourceObject_K {
 public:
  // Bits of the flag word.
  enum : uint16_t {
    AF_PLAYING = 0x001,
    AF_ENABLED = 0x002,
    AF_STARTSTOP = 0x004,
    AF_PLAY_ONCE = 0x008,
    AF_NO_RESTART = 0x010,
    AF_ENDED = 0x020,
    AF_START_AT_RESET = 0x040,
    AF_STEPPED = 0x080,
    AF_PAUSED = 0x100,
    AF_NEVER_POSED = 0x200,
  };
  // Node flag that holds every fragment of the node still.
  static constexpr uint32_t kNodeHeld = 0x10000000;
  // Messages keyed at time 0 that a reset applies at most.
  static constexpr long ANIMFRAME_MAX_MSG_ARRAY_SIZE = 64;
  // The times a reset and a self-stop place the clock at.
  static constexpr float kResetTime = 0.000001f;
  static constexpr float kStopOvershoot = 0.001f;

  static BaseObject_K* NewObject();
  AnimFrame_K();

  void Load(void** cursor) override;
  void EndLoad() override;
  bool MarkHandles() override;
  virtual void Update(float) {}

  // Starts (delay, clock time, previous time; a negative previous time is
  // left alone), or resumes a paused fragment where it stood.
  virtual void DoStart(float delay, float time, float previousTime);
  // Steps by dt and poses a last time, then ends.
  virtual void Stop(float dt);
  // The message step: the clock advances by dt and the stretch's start/stop
  // actions and note messages run.
  virtual void UpdateMessage(float dt);
  // The pose step: the node (or its light, fog or omni) at the clock's time.
  virtual void Update();
  // Poses the start of the timeline and stops, or plays from 0 when the
  // fragment starts at reset.
  virtual void ResetAnim();
  // Jumps to time t, raising every non-sound message of 0 .. t.
  virtual void SetAnimOnTime(float t);

  void InitNoteTrack(Node_K* node);
  void UpdateNoteTrack(Node_K* node);
  // The light, fog or omni light the node carries (the others null); the
  // object's type, or -1 without an object.
  static long GetAnimatedObjects(Node_K* node, Light_K** light, HFog_K** fog, Omni_K** omni);

  // Whether a start may (re)start the fragment now.
  bool CanStart() const;

  const Node_KHdl& GetNode() const { return node_; }
  void SetNode(const Node_KHdl& node) { node_ = node; }
  bool IsPlaying() const { return (flags_ & AF_PLAYING) != 0; }
  float GetTime() const { return time_; }
  void SetTime(float t) { time_ = t; }
  float GetLength() const { return length_; }
  void SetLength(float l) { length_ = l; }
  float GetStartDelay() const { return delay_; }
  void SetStartDelay(float d) { delay_ = d; }
  float GetPreviousTime() const { return prevTime_; }
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t f) { flags_ = f; }
  void EnableFlags(uint16_t f) { flags_ = static_cast<uint16_t>(flags_ | f); }
  void DisableFlags(uint16_t f) { flags_ = static_cast<uint16_t>(flags_ & ~f); }

  KeyframerVec3f_K& GetTranslationTrack() { return translation_; }
  KeyframerRot_K& GetRotationTrack() { return rotation_; }
  KeyframerVec3fComp_K& GetScaleTrack() { return scale_; }
  KeyframerFloatComp_K& GetProgressTrack() { return progress_; }
  KeyframerFollow_K& GetFollowTrack() { return follow_; }
  KeyframerStartStop_K& GetStartStopTrack() { return startStop_; }
  KeyframerVec3fLinear_K& GetColorTrack() { return color_; }
  KeyframerVec3fLinear_K& GetAmbientTrack() { return ambient_; }
  KeyframerMessage_K& GetNoteTrack() { return notes_; }

 private:
  // The pose of steps 5 to 10 of the pose step; at reset the follow
  // progress defaults to the clock.
  void Pose(Node_K* node, bool atReset);
  // A looping timeline without a positive length never steps.
  bool CanLoop() const { return (flags_ & AF_PLAY_ONCE) || length_ > 0.0f; }
  void Refuse(const char* why);

  Node_KHdl node_;
  float length_ = 0.0f;
  KeyframerVec3f_K translation_{1};
  KeyframerRot_K rotation_;
  KeyframerVec3fComp_K scale_{1};
  KeyframerFloatComp_K progress_{1};
  KeyframerFollow_K follow_;
  KeyframerStartStop_K startStop_;
  KeyframerVec3fLinear_K color_{2};
  KeyframerVec3fLinear_K ambient_{2};
  KeyframerMessage_K notes_;
  float time_ = 0.0f;
  float delay_ = 0.0f;
  float prevTime_ = 0.0f;
  uint16_t flags_ = 0;
  bool stepping_ = false;  // inside its own message step
};
