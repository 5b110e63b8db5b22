#pragma once
// The base of the manipulators that move a viewport's camera node: the
// viewport it drives, the mover it follows (none: a free camera) and the game
// it belongs to.
#include <cstdint>

#include "engine/agents/AgentSeams_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"

class Viewport_K;
class Camera_K;

class CameraEngine_K : public Manipulator_K {
 public:
  // The world and the camera node of its viewport; null without them.
  World_KHdl GetWorld() const;
  Node_KHdl GetCameraNode() const;
  // The camera object on the camera node, or null.
  Camera_K* GetCamera() const;
  Viewport_K* GetViewportPtr() const;

  // Refreshes the viewport's frustum.
  void ActionOnActivate() override;
  bool MarkHandles() override;

  virtual void SetGame(const Game_KHdl& game) { game_ = game; }
  const Game_KHdl& GetGame() const { return game_; }
  void SetViewport(long viewport) { viewport_ = viewport; }
  long GetViewport() const { return viewport_; }
  void SetLodMove(const LodMove_KHdl& mover) { lodMove_ = mover; }
  const LodMove_KHdl& GetLodMove() const { return lodMove_; }

 protected:
  int32_t viewport_ = -1;
  LodMove_KHdl lodMove_;
  Game_KHdl game_;
};
