#pragma once
// A keyframed animation of one node hierarchy, with its own messages. For now
// it knows the node it animates and keeps a playing state and a clock: a start
// sets the clock and plays, each step's messages advance the clock while it
// plays, a reset puts it back at the start without playing. The keys, the
// messages and the moving of the nodes come with the animation player.
#include "engine/core/BaseObject_K.h"
#include "engine/scene/Node_K.h"

class AnimFrame_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();

  // Dispatches the messages due within the step; the clock runs while playing.
  virtual void UpdateMessage(float dt);
  // Moves the animated nodes to the clock's pose.
  virtual void Update();
  // Back to the start, not playing.
  virtual void ResetAnim();
  // Plays from the start time; the world passes 0, 0 and -1.
  virtual void DoStart(float start, float blend, long loops);

  const Node_KHdl& GetNode() const { return node_; }
  void SetNode(const Node_KHdl& node) { node_ = node; }
  bool IsPlaying() const { return playing_; }
  float GetTime() const { return time_; }
  bool MarkHandles() override;

 private:
  Node_KHdl node_;
  bool playing_ = false;
  float time_ = 0.0f;
};

class AnimFrame_KHdl : public BaseObject_KHdl {
 public:
  AnimFrame_KHdl() = default;
  AnimFrame_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  AnimFrame_K* GetPtr() const;
};
