#pragma once
// The sequence queue with one queue per player slot. Stand-in: the animation
// sequences fill in the queues; this least form starts a set request on the
// slot it names.
#include "engine/animation/SequenceAnim_K.h"

class SequenceMixAnim_K : public SequenceAnim_K {
 public:
  static BaseObject_K* NewObject();
  long SetSeq(const SeqAnim_K& request, long layer) override;
  long GetNbRsc() override { return 3; }
};
