#pragma once
// The sky box of a world: six faces drawn around the camera and a small scene
// inside them. For now it holds its scene root and animations and updates
// them; its record, faces and drawing come later.
#include "engine/animation/AnimFrame_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/scene/Node_K.h"

class Warp_K;
class DrawInfo_K;

class Warp_KHdl : public BaseObject_KHdl {
 public:
  Warp_KHdl() = default;
  Warp_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Warp_K* GetPtr() const;
};

class Warp_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();
  ~Warp_K() override;

  virtual void Update();
  // The sky box's faces around the camera; draws nothing yet.
  virtual void Draw(DrawInfo_K&) {}
  virtual void UpdateAnims(float dt);
  virtual void ResetAnimFrames();
  bool MarkHandles() override;

  const Node_KHdl& GetSceneRoot() const { return root_; }
  void SetSceneRoot(const Node_KHdl& root) { root_ = root; }
  DynArray_K<AnimFrame_KHdl, 32>& GetAnimations() { return anims_; }

 private:
  Node_KHdl root_;
  DynArray_K<AnimFrame_KHdl, 32> anims_;
};
