#pragma once
// What the core's per-game services (the creature ranking, the character
// lights and the ground decoration) ask of the folders above it: the
// creatures and their movers, the first player, and the level's light
// volumes. The game installs its answers at start-up; until then there is no
// creature, no player and no light volume.
#include <cstdint>

class Agent_K;
class CreaturesMove_G;
class Game_K;
class LightData_K;
class Node_K;
class World_K;
struct Sphere_K;

// One creature as the ranking sees it.
struct RankedCreature_G {
  CreaturesMove_G* mover = nullptr;  // null: no mover
  Node_K* node = nullptr;            // the mover's node
  bool isPlayer = false;
  bool inactive = false;  // its mover is in the inactive move state
};

// One entry of a ranking: a creature's distance key and its mover.
struct CreatureDist_G {
  float key = 0.0f;
  CreaturesMove_G* mover = nullptr;
};

// The smallest light volume around a point, and the light data of its light
// (null while the volume has none).
struct FoundLightVolume_G {
  Agent_K* volume = nullptr;
  LightData_K* light = nullptr;
};

class WorldServices_G {
 public:
  virtual ~WorldServices_G() = default;

  // The creatures registered with their games, in registration order.
  virtual long GetCreatureCount() const { return 0; }
  virtual RankedCreature_G GetCreature(long) const { return {}; }
  virtual void PermanentUpdate(CreaturesMove_G&, float) const {}
  // Writes the distance keys and ranks the creature states read: entry i of
  // the sorted table ranks i + 1 (1 the nearest).
  virtual void SetDistances(const CreatureDist_G*, long) const {}
  // The first registered player: the node of its mover, its player id and
  // its game; false without one.
  virtual bool GetFirstPlayer(Node_K*&, long&, Game_K*&) const { return false; }
  // The smallest light volume of the world that holds the sphere.
  virtual FoundLightVolume_G FindLightVolume(World_K*, const Sphere_K&) const { return {}; }

  static const WorldServices_G& Get();
  // Null puts the empty answers back.
  static void Install(const WorldServices_G* services);
};
