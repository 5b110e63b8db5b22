#pragma once
// The queue of play requests an agent chains on its animation player.
// Stand-in: the animation sequences fill in the queue itself; this least
// form binds to its player and agent and starts a set request at once.
#include <cstdint>

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/Handle_K.h"

class SequenceAnim_K : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();

  void SetResourceManipulator(const BaseObject_KHdl& player);
  void ManipulatorSetSeq(const SeqAnim_K& request, long slot);

  virtual void ResetSeqMan(long, bool) {}
  virtual bool Next(long) { return false; }
  virtual void WarnNext(long) {}
  virtual long SetSeq(const SeqAnim_K& request, long slot);
  virtual long SetNextSeq(const SeqAnim_K&, long) { return 0; }
  virtual long AddSeq(const SeqAnim_K&, long) { return 0; }
  virtual long GetNbRsc() { return 1; }

  const PlayAnim_KHdl& GetResourceManipulator() const { return ResourceManipulatorHdl; }

  // The agent told of the requests' end messages.
  BaseObject_KHdl agent;

 protected:
  PlayAnim_KHdl ResourceManipulatorHdl;
};

class SequenceAnim_KHdl : public BaseObject_KHdl {
 public:
  SequenceAnim_KHdl() = default;
  SequenceAnim_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  SequenceAnim_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
