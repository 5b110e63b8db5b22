/*
 * Reads one scene node's track from a byte stream, then at each step poses the node from the
 * keyframers and gathers the messages of the stretch just played.
 */
#include "engine/animation/RtcAnimationNode_K.h"

#include "engine/scene/Node_K.h"

bool RtcAnimationNode_K::Load(void** cursor, const char* owner) {
  KeyStream_K in(cursor);
  uint16_t index = 0;
  if (!in.Name(name) || !in.U16(index)) {
    KeyStream_K::Refuse(owner, "cut-scene node track", "the name or node index is cut off");
  } else {
    nodeIndex = static_cast<int16_t>(index);
    // The tracks share one cursor and are read in stream order; the chain stops at the first
    // refusal and falls through to the flushes.
    if (rotation.Load(cursor, owner) && scale.Load(cursor, owner) && translation.Load(cursor, owner) &&
        messages.Load(cursor, owner))
      return true;
  }
  rotation.Flush();
  scale.Flush();
  translation.Flush();
  messages.Flush();
  return false;
}

void RtcAnimationNode_K::UpdateFrame(float p, float t, float length, Node_K* node, RegMessage_K* out, long& count,
                                     long room) const {
  if (node) {
    Quat q;
    if (rotation.GetNbKeys()) {
      rotation.GetValue(t, q, 1);
      node->SetRotation(q);
    }
    Vec3f v;
    if (scale.GetNbKeys()) {
      scale.GetValue(t, v, 1);
      node->SetScale(v.x);
    }
    if (translation.GetNbKeys()) {
      translation.GetValue(t, v, 1);
      node->SetTranslation(v);
    }
  }
  // Stands outside the node test, so a null node still yields its messages.
  if (messages.GetNbKeys()) messages.GetValue(p, t, length, out, count, -1, room);
  if (node) node->Changed();
}
