#pragma once
// The demo's hero: a player that jumps, double-jumps, rides bumper pads,
// walks ropes and beams, wades through sticky ground and turns its bones on top of its animation
// (the pelvis tilt, the head and the bone of the "TONCUL" node), the least
// form of the heroes to come.
#include "game/characters/Player_G.h"

class Hero_G : public Player_G {
  ABC_AGENT_CLASS(Player_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  bool HasJump() override { return true; }
  bool HasDoubleJump() override { return true; }
  bool HasBumper() override { return true; }
  bool HasRope() override { return true; }
  bool HasSticky() override { return true; }
  bool HasBoneManipulator() override { return true; }
  // Its bones go to the manipulator once the node's skeleton holds all its
  // bones (those its node inserted too).
  void RegisterWithGame(Game_KHdl& game) override;
};
