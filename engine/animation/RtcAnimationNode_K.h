#pragma once
// A cut-scene's track of one scene node: its rotation, uniform scale and
// translation, and the messages it raises. Unlike a skeletal animation's
// tracks it owns its keyframers, and every evaluation searches from the
// start, so the cut-scene's time may jump either way.
#include <cstdint>

#include "engine/animation/KeyframerExtVec3f_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/animation/KeyframerRot_K.h"
#include "engine/core/Name_K.h"

class Node_K;

class RtcAnimationNode_K {
 public:
  Name_K name;             // the target's name
  int16_t nodeIndex = -1;  // the cut-scene's node record that the track drives
  KeyframerExtVec3f_K translation{1};
  KeyframerRot_K rotation;
  KeyframerExtVec3f_K scale{0x11};  // only x is used
  KeyframerMessage_K messages;

  // The name id, the node index, then the rotation, scale, translation and
  // message tracks. A short record or a refused track is reported with the
  // owner and leaves every track empty; false then.
  bool Load(void** cursor, const char* owner = nullptr);
  // Links the messages' resource names.
  void EndLoad() { messages.EndLoad(); }
  void MarkHandles() const { messages.MarkHandles(); }

  // Poses the node at time t (each track that has keys) and marks it
  // changed, also when no track has keys; appends the messages of the stretch
  // from the previous time p to t of a timeline of the given length at
  // out[count] on (out holds room records) and moves count on.
  void UpdateFrame(float p, float t, float length, Node_K* node, RegMessage_K* out, long& count, long room) const;
};
