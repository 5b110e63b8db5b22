/*
 * Feeds animation requests from a queue to a player, one after another. The position is the index
 * of the next request, so the one playing sits just before it and 0 means none has been started.
 * SetSeq starts afresh, SetNextSeq and AddSeq queue more, Next hands over the following request
 * and WarnNext sends the playing one's end message. WarnNext must come before Next, which moves
 * the position on to another request.
 */
#include "engine/animation/SequenceAnim_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {

// The request that ends what a slot plays and leaves it idle.
SeqAnim_K StopRequest() { return SeqAnim_K{}; }

}  // namespace

SequenceAnim_K* SequenceAnim_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<SequenceAnim_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* SequenceAnim_K::NewObject() { return NewObjectOf<SequenceAnim_K>(); }

SequenceAnim_K::~SequenceAnim_K() = default;

void SequenceAnim_K::SetResourceManipulator(const Manipulator_KHdl& player) {
  ResourceManipulatorHdl = player;
  if (!ResourceManipulatorHdl.IsValid())
    ExceptionFonc_K("ResourceManipulatorHdl.IsValid()", "SequenceAnim_K", __LINE__, "");
  if (auto* p = dynamic_cast<PlayAnim_K*>(ResourceManipulatorHdl.GetPtr()))
    p->SetSequenceManager(SequenceAnim_KHdl(GetHandle()));
}

// A manipulator that is not a PlayAnim_K is passed over silently; only a missing one is reported.
void SequenceAnim_K::ManipulatorSetSeq(const SeqAnim_K& request, long slot) {
  Manipulator_K* m = ResourceManipulatorHdl.GetPtr();
  if (!m) ExceptionFonc_K("ResourceManipulatorHdl.IsValid()", "SequenceAnim_K", __LINE__, "");
  if (auto* p = dynamic_cast<PlayAnim_K*>(m)) p->SetAnim(request, slot);
}

void SequenceAnim_K::CutBack(Queue& queue, long n) {
  if (n >= queue.GetSize()) return;
  if (n < 0) n = 0;
  // The first n requests stay where they are.
  queue.Empty();
  for (long i = 0; i < n; ++i) queue.Add(queue[i]);
}

void SequenceAnim_K::ResetQueue(Queue& queue, int32_t& position, long slot, bool stop) {
  position = 0;
  queue.Empty();
  if (stop) ManipulatorSetSeq(StopRequest(), slot);
}

// After SetSeq and one AddSeq the queue holds two requests and the position is 1. The first call
// plays index 1 and returns true; the second finds position 2 at the end and returns false,
// leaving the slot as it is.
bool SequenceAnim_K::NextIn(Queue& queue, int32_t& position, long slot) {
  if (position < 0 || position >= queue.GetSize()) return false;
  const SeqAnim_K request = queue[position];
  ++position;
  ManipulatorSetSeq(request, slot);
  return true;
}

void SequenceAnim_K::WarnIn(Queue& queue, int32_t position) {
  if (position <= 0 || position > queue.GetSize()) return;
  SeqAnim_K& playing = queue[position - 1];
  if (playing.endMessage == 0) return;
  ABC_Agent* agent = agent_.GetPtr();
  // Without an agent the message is kept, not cleared, so a later call can still send it.
  if (!agent) return;
  const int32_t message = playing.endMessage;
  // Cleared before sending, so that nothing the agent does in return sends
  // it again.
  playing.endMessage = 0;
  Send(message, agent, playing.endParam);
}

// Expects an emptied queue, since position 1 claims that the request just added is at index 0.
// SetSeq empties it first.
void SequenceAnim_K::SetSeqIn(Queue& queue, int32_t& position, const SeqAnim_K& request, long slot) {
  AddTo(queue, request);
  ManipulatorSetSeq(request, slot);
  position = 1;
}

void SequenceAnim_K::SetNextSeqIn(Queue& queue, int32_t position, const SeqAnim_K& request) {
  CutBack(queue, position);
  // At position kQueueSize the last entry is the one playing, and AddTo would overwrite it, so the
  // request is dropped.
  if (position < kQueueSize) AddTo(queue, request);
}

// A full queue does not refuse a request: the newest replaces the last entry.
void SequenceAnim_K::AddTo(Queue& queue, const SeqAnim_K& request) {
  if (queue.GetSize() < kQueueSize)
    queue.Add(request);
  else
    queue[kQueueSize - 1] = request;
}

void SequenceAnim_K::ResetSeqMan(long slot, bool stop) {
  position_ = 0;
  queue_.Empty();
  if (!stop) return;
  // Slot -1 stops every slot of the player.
  if (slot == -1) {
    for (long i = 0; i < GetNbRsc(); ++i) ManipulatorSetSeq(StopRequest(), i);
  } else {
    ManipulatorSetSeq(StopRequest(), slot);
  }
}

bool SequenceAnim_K::Next(long) { return NextIn(queue_, position_, 0); }

void SequenceAnim_K::WarnNext(long) { WarnIn(queue_, position_); }

void SequenceAnim_K::SetSeq(const SeqAnim_K& request, long) {
  // No stop is sent, because the new request goes to slot 0 straight away.
  ResetSeqMan(0, false);
  SetSeqIn(queue_, position_, request, 0);
}

void SequenceAnim_K::SetNextSeq(const SeqAnim_K& request, long) { SetNextSeqIn(queue_, position_, request); }

void SequenceAnim_K::AddSeq(const SeqAnim_K& request, long) { AddTo(queue_, request); }
