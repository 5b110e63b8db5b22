#pragma once
// The node tracks of a skeletal animation. The keys of all bones are held
// in one data record per animation (one keyframer per quantity); each bone's
// track is a small record naming the bone and giving its range of keys in
// each keyframer. The evaluators apply one track to one bone: fully (every
// search from the start, with fallbacks to the bind pose), incrementally
// (continuing from the player's hints), or for its messages only.
#include <cstdint>

#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/KeyframerBezierRot_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/animation/KeyframerRot_K.h"
#include "engine/animation/KeyframerVec3fComp_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/BoneNode_K.h"

// The keys of every node track of one animation.
struct AnimationNodeData_K {
  uint16_t word = 0;  // loaded, never read by the evaluators
  KeyframerVec3fComp_K translation;
  KeyframerRot_K rotation;
  KeyframerBezierRot_K euler;
  KeyframerVec3fComp_K scale;
  KeyframerMessage_K messages;

  // The word at 0 and every key array freed.
  void Flush();
};

// A range of keys in one keyframer of the data.
struct AnimationKeyRange_K {
  uint16_t first = 0;
  uint16_t count = 0;
};

// One node track, 28 bytes in the animation's stream.
struct AnimationConcatNode_K {
  enum : int16_t { FALLBACK_TRANSLATION = 1, FALLBACK_ROTATION = 2, FALLBACK_SCALE = 4 };
  Name_K name;
  int16_t nodeId = 0;  // the animation manager's id for the name, once bound
  int16_t fallback = 0;
  AnimationKeyRange_K translation;
  AnimationKeyRange_K rotation;
  AnimationKeyRange_K euler;
  AnimationKeyRange_K scale;
  AnimationKeyRange_K messages;
};

// A player's search hints for one node track, relative to each range's
// first key; 1 to start over.
struct AnimationNodeKeyId_K {
  int16_t translation = 1;
  int16_t rotation = 1;  // the quaternion or the Euler range, whichever is used
  int16_t scale = 1;
};

// Offsets a player adds to the evaluated scale and translation of one node.
struct AnimationNodeModifier_K {
  Vec3f scale{0, 0, 0};
  Vec3f translation{0, 0, 0};
  int32_t nodeId = 0;
};

// What one evaluation of one node track works on, filled by the caller.
struct AnimationCctNodeFrame_K {
  AnimationNodeModifier_K* modifier = nullptr;
  AnimationNodeKeyId_K* hints = nullptr;  // the incremental evaluation's
  BoneNode_K* pNode = nullptr;            // the animated bone
  BoneTRS_K* out = nullptr;               // receives rotation, scale and translation
  BoneNode_K* reference = nullptr;        // the bind-pose bone (full evaluation)
  RegMessage_K* messages = nullptr;       // null for none
  long messageRoom = AnimationManager_K::MAX_REGMSG_ARRAY_SIZE;  // records the array holds
  const AnimationConcatNode_K* track = nullptr;
  const AnimationNodeData_K* data = nullptr;
};

// The evaluators. The times are x: the start of the stretch played this
// frame, y: the time evaluated, z: the length of the timeline (for messages
// that wrap). count is where the next raised message goes, moved on.
class AnimationNode_K {
 public:
  // Reads the data's stream form: the word, then the rotation, Euler, scale,
  // translation and message keyframers. A refused keyframer leaves the data
  // empty; false then.
  static bool Load(AnimationNodeData_K& data, void** cursor, const char* owner = nullptr);

  // Full evaluation at y, every search from the start. Quaternion keys come
  // before Euler keys; a quantity without keys takes the reference bone's
  // value where the track's fallback bit asks for it, else stays. The
  // modifier's offsets are added to the scale and translation set. Messages
  // of the stretch are gathered when the frame has an output array.
  static void GetCct(const Vec3f& times, AnimationCctNodeFrame_K& frame, long& count);
  // Incremental evaluation at y from the frame's hints, which it updates:
  // only ranges of more than one key (a single key was set by the full
  // evaluation), no fallbacks; messages always gathered.
  static void UpdateCct(const Vec3f& times, AnimationCctNodeFrame_K& frame, long& count);
  // The messages of the stretch only.
  static void CctMessage(const Vec3f& times, AnimationCctNodeFrame_K& frame, long& count);
};
