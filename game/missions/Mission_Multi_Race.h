#pragma once
// The multiplayer raft race: what the creatures' race command asks of it.
// For now the least form: the race has no spline yet. (The pointer fishing
// game, Mission_Wii_Fish, places its hero itself every frame through the
// mover's SetMyPos and SetMyFuturePos; it comes with the mini-games.)
#include "engine/scene/Node_K.h"
#include "game/missions/MissionTemplate_G.h"

class Spline_K;

// The race's spline and the node that carries it.
struct RaceSplineInfo_G {
  Node_KHdl node;
  const Spline_K* spline = nullptr;
};

class Mission_Multi_Race : public MissionTemplate_G {
 public:
  // False, info left empty, while the race has no spline.
  bool GetSplineInfo(RaceSplineInfo_G& info) const;
};
