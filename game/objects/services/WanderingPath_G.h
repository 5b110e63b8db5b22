#pragma once
// The level's wandering network: at a game's activation it reads the
// walkways of the world's hierarchy (spline nodes whose keyword lines say
// "WANDERING", with what a walker does at each end: "START" or "END", then
// "ANIM", "WAIT", "WAIT_M_WON", "WAIT_M_OPEN" and "SPLINE" name
// [probability]) into a list the wanderers' tools read in place; the list
// is emptied when the game goes. It neither updates nor draws.
#include "engine/core/BaseObject_K.h"
#include "engine/program/Game_K.h"
#include "game/creatures/WanderingSpline_G.h"

class WanderingPath_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();
  ~WanderingPath_G() override;

  // Keeps the game and reads the walkways below its world's root.
  void SharedDataInit(const Game_KHdl& game);
  // Empties the list (the game goes).
  void Minimize();
  // Reads the walkways below the root, appending them; with `remove` the
  // walkways of those nodes are taken out of the list instead.
  void ParseHierarchy(const Node_KHdl& root, bool remove);

  const WanderingSplines_G& GetSplines() const { return splines_; }

 private:
  void ReadNode(Node_K& node, bool remove);

  WanderingSplines_G splines_;
  Game_KHdl game_;
};
