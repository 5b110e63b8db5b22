/*
 * Keeps a separate request queue and position for each player slot and passes them to the queue
 * operations inherited from the base class. Outside ResetSeqMan, which takes -1 for all layers, an
 * invalid layer does nothing and Next returns false.
 */
#include "engine/animation/SequenceMixAnim_K.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* SequenceMixAnim_K::NewObject() { return NewObjectOf<SequenceMixAnim_K>(); }

SequenceMixAnim_K::~SequenceMixAnim_K() = default;

void SequenceMixAnim_K::ResetSeqMan(long layer, bool stop) {
  if (layer == -1) {
    for (long i = 0; i < kNbLayers; ++i) ResetQueue(queues_[i], positions_[i], i, stop);
  } else if (ValidLayer(layer)) {
    ResetQueue(queues_[layer], positions_[layer], layer, stop);
  }
}

bool SequenceMixAnim_K::Next(long layer) {
  return ValidLayer(layer) && NextIn(queues_[layer], positions_[layer], layer);
}

void SequenceMixAnim_K::WarnNext(long layer) {
  if (ValidLayer(layer)) WarnIn(queues_[layer], positions_[layer]);
}

void SequenceMixAnim_K::SetSeq(const SeqAnim_K& request, long layer) {
  if (!ValidLayer(layer)) return;
  // The layer's old queue is cleared without starting a stop request, and the new request is
  // queued before the player gets it. The position then moves past it.
  ResetSeqMan(layer, false);
  AddTo(queues_[layer], request);
  ManipulatorSetSeq(request, layer);
  ++positions_[layer];
}

void SequenceMixAnim_K::SetNextSeq(const SeqAnim_K& request, long layer) {
  if (ValidLayer(layer)) SetNextSeqIn(queues_[layer], positions_[layer], request);
}

void SequenceMixAnim_K::AddSeq(const SeqAnim_K& request, long layer) {
  if (ValidLayer(layer)) AddTo(queues_[layer], request);
}
