#pragma once
// The mover of a collectable. For now only its flight's target: the player
// it flies to, cleared to send it home (its idle, appearance, flight and
// refusal fade are still to come).
#include "engine/agents/ObjectMove_K.h"

class Player_G;

class IT_COLLECTMove_G : public ObjectMove_K {
 public:
  static BaseObject_K* NewObject();

  // With a player: the collectable flies to it, from a standstill. With
  // none: a collectable that had one goes back to its home at once.
  void SetTargetPlayer(Player_G* player);
  // The player it flies to, null when none (or once that player is gone).
  Player_G* GetTargetPlayer() const;

  // Set once a frame by the first collectable that works out its factor;
  // the script manager clears it every frame.
  static bool factorDone;

  Vec3f flightSpeed{0, 0, 0};

 private:
  // A handle, so that a player deleted first leaves no dangling target.
  Agent_KHdl target_;
};
