#pragma once
// A collectable of the level. For now only what the creatures call of it, with
// none in the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"
#include "game/objects/ObjectAgent_G.h"

class Player_G;

class IT_COLLECT_G : public ObjectAgent_G {
  ABC_AGENT_CLASS(ObjectAgent_G)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  virtual ~IT_COLLECT_G() = default;
  // Every collectable flying to the player stops.
  static void ResetAllGotoPlayer(Player_G* player);
  // The node's collectable cannot be taken for the time and animates from
  // the start position.
  static void WaitBeforeToTake(const Node_KHdl& node, float seconds, const Vec3f& start);
  // Moves the collectable and its node.
  virtual void ChangePos(const Vec3f& pos);
};
