#pragma once
// Hands out world ids and keeps the worlds of the program: every loaded world
// registers here and gets the lowest free id, which is stamped into every
// node of its tree so that a node finds its world from its own id.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/scene/World_K.h"

class WorldManager_K : public MemObject_K {
 public:
  WorldManager_K();
  virtual ~WorldManager_K();
  WorldManager_K(const WorldManager_K&) = delete;
  WorldManager_K& operator=(const WorldManager_K&) = delete;

  void AddWorld(World_KHdl world);
  void RemoveWorld(const World_KHdl& world, bool checkHandles);
  // The id of the first registered world of that name, or -1.
  long GetWorldByName(Name_K& name);
  void StartAnimationOnNode(const Node_KHdl& node);
  // A stage of the handle check: every registered world marks itself, so
  // that a check does not take a world from the game that plays it.
  bool MarkHandles();
  // Tells every registered world that a handle sweep begins.
  void Assume();

  // The registered world of an id; null for an id not in use.
  World_K* GetWorld(long id) const;
  World_KHdl GetWorldHdl(long id) const;
  bool IsIdUsed(long id) const { return id >= 0 && id < mark_ && ids_.GetBit(id); }
  long GetMark() const { return mark_; }
  long GetNbWorlds() const { return count_; }

  // The world of a node's id through the program's world manager; null when
  // there is none.
  static World_K* WorldOfId(short id);

 private:
  DynArray_K<World_KHdl, 8> worlds_;
  BitArray_K ids_;
  int32_t mark_ = 0;
  int32_t count_ = 0;
};
