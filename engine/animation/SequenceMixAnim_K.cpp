#include "engine/animation/SequenceMixAnim_K.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* SequenceMixAnim_K::NewObject() { return NewObjectOf<SequenceMixAnim_K>(); }

long SequenceMixAnim_K::SetSeq(const SeqAnim_K& request, long layer) {
  ManipulatorSetSeq(request, layer);
  return 1;
}
