/*
 * Copies the ended mission's ranking into the dialog; without timing, times keeps its former
 * values.
 */
#include "game/menus/Dialog_SUCCESSMULTI.h"

#include "game/missions/MissionTemplate_G.h"

void Dialog_SUCCESSMULTI::ReadResults(MissionTemplate_G& mission) {
  mission.GetPlayersPosition(places);
  hasTimes = mission.HasTimeInMission();
  if (hasTimes) mission.GetPlayersTime(times);
}
