#pragma once
// Follows a camera with the fog of the zone it is in. For now its least form:
// it keeps its game and the last node and position it was given, and changes
// no fog.
#include "engine/core/Math3D_K.h"
#include "engine/agents/AgentSeams_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"

class CamFog_C {
 public:
  CamFog_C() { Init(); }
  void Init();
  void Reset();
  void SetGame(const Game_KHdl& game) { game_ = game; }
  // The fog under the position in the world, for the node.
  void Ray(World_K* world, const Vec3f& pos, Node_K* node);
  void Update(Node_K* node, float dt);

  const Game_KHdl& GetGame() const { return game_; }
  const Vec3f& GetLastPos() const { return lastPos_; }

 private:
  uint32_t words_[2] = {0, 0};
  Game_KHdl game_;
  Vec3f lastPos_{0, 0, 0};
  Node_K* node_ = nullptr;
};
