/*
 * Lets the game core reach creatures, the first player and light volumes through plain records and
 * pointers. Creatures are found by index and their movers by cast; SetDistances writes the core's
 * ranking back onto those movers. Install registers one constant instance and Uninstall clears it.
 */
#include "game/objects/WorldForCore_G.h"

#include "engine/geometry/SeadHandle_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Player_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/objects/volumes/LightVolumeAgent_G.h"

namespace {
const WorldForCore_G kWorld;

CreaturesMove_G* MoverOf(const Creatures_G* creature) {
  return creature ? dynamic_cast<CreaturesMove_G*>(creature->GetMover().GetPtr()) : nullptr;
}
}  // namespace

long WorldForCore_G::GetCreatureCount() const { return Creatures_G::GetAgentCount(); }

// Test `mover` first: without one, `node` and `inactive` keep their defaults, although `isPlayer`
// may already be set.
RankedCreature_G WorldForCore_G::GetCreature(long i) const {
  RankedCreature_G out;
  Creatures_G* creature = Creatures_G::GetIndAgent(i);
  if (!creature) return out;
  out.isPlayer = creature->IsPlayer();
  out.mover = MoverOf(creature);
  if (out.mover) {
    out.node = creature->GetNode().GetPtr();
    out.inactive = out.mover->currentState == INACTIVE;
  }
  return out;
}

void WorldForCore_G::PermanentUpdate(CreaturesMove_G& mover, float dt) const { mover.PermanentUpdate(dt); }

// Ranks follow the table's order and start at 1, so the entry at index 2 gets rank 3. Nothing is
// sorted here, and each entry needs a non-null mover.
void WorldForCore_G::SetDistances(const CreatureDist_G* table, long n) const {
  for (long i = 0; i < n; ++i) {
    table[i].mover->distanceKey = table[i].key;
    table[i].mover->distanceRank = static_cast<int32_t>(i + 1);
  }
}

// The outputs may be written even when the result is false, so use them only after true.
bool WorldForCore_G::GetFirstPlayer(Node_K*& node, long& playerId, Game_K*& game) const {
  if (Player_G::GetNbPlayers() == 0) return false;
  Player_G* player = Player_G::GetIndAgent(0);
  CreaturesMove_G* mover = MoverOf(player);
  if (!player || !mover) return false;
  node = player->GetNode().GetPtr();
  game = player->GetGame().GetPtr();
  // The slot of the player in its game, which indexes the game's cameras.
  playerId = game ? game->GetPlayerId(Agent_KHdl(player->GetHandle())) : -1;
  return node != nullptr && playerId >= 0;
}

FoundLightVolume_G WorldForCore_G::FindLightVolume(World_K* world, const Sphere_K& sphere) const {
  FoundLightVolume_G out;
  if (!world) return out;
  // The zone works on this local array, so it is flushed before both go out of scope; only the
  // volume pointer leaves the function.
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
  zone.SetWorld(world);
  LightVolumeAgent_G* volume = nullptr;
  if (LightVolumeAgent_G::GetSmallestLightVolume(zone, &volume, sphere)) out.volume = volume;
  zone.Flush();
  return out;
}

void WorldForCore_G::Install() { WorldServices_G::Install(&kWorld); }

void WorldForCore_G::Uninstall() { WorldServices_G::Install(nullptr); }
