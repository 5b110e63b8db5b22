#pragma once
// A keyframed animation of one node hierarchy, with its own messages. For now
// it knows the node it animates and counts what the world asks of it; the
// player itself fills it in later.
#include "engine/core/BaseObject_K.h"
#include "engine/scene/Node_K.h"

class AnimFrame_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();

  // Dispatches the messages due within the step.
  virtual void UpdateMessage(float dt);
  // Moves the animated nodes.
  virtual void Update();
  virtual void ResetAnim();
  virtual void DoStart(float start, float blend, long loops);

  const Node_KHdl& GetNode() const { return node_; }
  void SetNode(const Node_KHdl& node) { node_ = node; }
  bool MarkHandles() override;

 private:
  Node_KHdl node_;
};

class AnimFrame_KHdl : public BaseObject_KHdl {
 public:
  AnimFrame_KHdl() = default;
  AnimFrame_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  AnimFrame_K* GetPtr() const;
};
