#pragma once
// A queue of play requests chained on slot 0 of one animation player: the
// first starts at once, the next each time the player reports that the one
// playing has reached its end, and the agent that owns the queue receives
// the end message a request carries, once.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/StaticArray_K.h"

class SequenceAnim_K : public BaseObject_K {
 public:
  static constexpr long kQueueSize = 8;
  using Queue = StaticArray_K<SeqAnim_K, kQueueSize>;

  static BaseObject_K* NewObject();
  SequenceAnim_K() = default;
  ~SequenceAnim_K() override;

  // Clears the queue; with stop, the stop request is started on the slot
  // (each of the GetNbRsc() slots for -1), which leaves it idle.
  virtual void ResetSeqMan(long slot, bool stop);
  // Whether a next request was started.
  virtual bool Next(long slot);
  // Sends the end message of the request playing, once.
  virtual void WarnNext(long slot);
  virtual void SetSeq(const SeqAnim_K& request, long slot);
  // Drops the requests not started yet and queues this one next.
  virtual void SetNextSeq(const SeqAnim_K& request, long slot);
  // Appends a copy; a full queue has its last request replaced.
  virtual void AddSeq(const SeqAnim_K& request, long slot);
  virtual long GetNbRsc() const { return 1; }

  void SetResourceManipulator(const Manipulator_KHdl& player);
  void ManipulatorSetSeq(const SeqAnim_K& request, long slot);

  const Manipulator_KHdl& GetResourceManipulator() const { return ResourceManipulatorHdl; }
  void SetAgent(const ABC_AgentHdl& agent) { agent_ = agent; }
  const ABC_AgentHdl& GetAgent() const { return agent_; }
  long GetPosition() const { return position_; }
  const Queue& GetQueue() const { return queue_; }

 protected:
  // Cuts a queue back to its first n requests.
  static void CutBack(Queue& queue, long n);
  // The queue's operations on one queue and its position, starting on `slot`.
  void ResetQueue(Queue& queue, int32_t& position, long slot, bool stop);
  bool NextIn(Queue& queue, int32_t& position, long slot);
  void WarnIn(Queue& queue, int32_t position);
  void SetSeqIn(Queue& queue, int32_t& position, const SeqAnim_K& request, long slot);
  void SetNextSeqIn(Queue& queue, int32_t position, const SeqAnim_K& request);
  static void AddTo(Queue& queue, const SeqAnim_K& request);

  Manipulator_KHdl ResourceManipulatorHdl;
  ABC_AgentHdl agent_;
  int32_t position_ = 0;
  Queue queue_;
};
