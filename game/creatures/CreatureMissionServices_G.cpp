/*
 * Holds the answers the creatures get while no mission code is installed: queries say no and
 * events are ignored. Get picks the installed object over these defaults on each call, so an
 * Install takes effect from the next Get.
 */
#include "game/creatures/CreatureMissionServices_G.h"

namespace {
const CreatureMissionServices_G kMissionDefaults;
const CreatureMissionServices_G* gMissionServices = nullptr;
}  // namespace

bool CreatureMissionServices_G::IsMissionActive(long, MissionTemplate_G** mission) const {
  // Cleared even though the answer is false, so the caller's pointer is never left uninitialised.
  if (mission) *mission = nullptr;
  return false;
}
bool CreatureMissionServices_G::CancelCheckPoint(Creatures_G*) const { return false; }
void CreatureMissionServices_G::CarryingEaten(ObjectThrow_K*, CreaturesMove_G*) const {}
void CreatureMissionServices_G::PlayerDied(Creatures_G*) const {}
void CreatureMissionServices_G::PlayerToCheckPoint(Creatures_G*) const {}
void CreatureMissionServices_G::StaticActionEnded(Creatures_G*) const {}

const CreatureMissionServices_G& CreatureMissionServices_G::Get() { return gMissionServices ? *gMissionServices : kMissionDefaults; }

void CreatureMissionServices_G::Install(const CreatureMissionServices_G* services) { gMissionServices = services; }
