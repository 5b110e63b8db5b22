#pragma once
// A sequence queue for each of the three slots of an animation player: each
// layer chains its own requests on the player slot of its number, with its
// own play position, and sends its own end messages.
#include "engine/animation/SequenceAnim_K.h"

class SequenceMixAnim_K : public SequenceAnim_K {
 public:
  static constexpr long kNbLayers = PlayAnim_K::kNbSlots;

  static BaseObject_K* NewObject();
  SequenceMixAnim_K() = default;
  ~SequenceMixAnim_K() override;

  // The layer -1 is every layer, in order 0, 1, 2.
  void ResetSeqMan(long layer, bool stop) override;
  bool Next(long layer) override;
  void WarnNext(long layer) override;
  void SetSeq(const SeqAnim_K& request, long layer) override;
  void SetNextSeq(const SeqAnim_K& request, long layer) override;
  void AddSeq(const SeqAnim_K& request, long layer) override;
  long GetNbRsc() const override { return kNbLayers; }

  long GetPosition(long layer) const { return ValidLayer(layer) ? positions_[layer] : 0; }
  const Queue& GetQueue(long layer) const { return queues_[ValidLayer(layer) ? layer : 0]; }

 private:
  static bool ValidLayer(long layer) { return layer >= 0 && layer < kNbLayers; }

  int32_t positions_[kNbLayers] = {0, 0, 0};
  Queue queues_[kNbLayers];
};
