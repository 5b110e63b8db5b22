#pragma once
// The creature manager of one game. Every frame it runs the permanent update
// of every creature's mover; ten times a second it ranks the creatures that
// are not players by their distance from the first player, those out of the
// player's view counting farther, so that the creature states can tell which
// enemies are close.
#include <cstdint>

#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/DynArray_K.h"
#include "game/core/WorldServices_G.h"

class Camera_K;

class CreaturesMgr_G : public ObjectGame_K {
 public:
  // Seconds between two ranking passes.
  static constexpr float kRankingPeriod = 0.1f;
  // Added to the distance of a creature out of the player's view.
  static constexpr float kOffScreenPenalty = 25.0f;

  static BaseObject_K* NewObject();
  void Init() override;
  void Reset() override;
  void Update(float dt) override;

  // One ranking pass (the argument is not used).
  void SortCreatureDist(float);
  // Sorts the table by distance key, nearest first; equal keys in any order.
  static void SortCreatureDistTab(long n, CreatureDist_G* table);

  float GetRankingTimer() const { return timer_; }

 private:
  // The camera that shows the player of that id in the game; null when its
  // camera agent, viewport or camera mover is missing.
  static Camera_K* PlayerCamera(Game_K* game, long playerId);

  float timer_ = 0.0f;
  // Kept between passes so that a pass allocates only when the creatures grow.
  DynArray_K<CreatureDist_G, 64, 1, 1, 4> table_;
};
