/*
 * Answers the race's spline query with "none".
 */
#include "game/missions/Mission_Multi_Race.h"

bool Mission_Multi_Race::GetSplineInfo(RaceSplineInfo_G& info) const {
  // Clears what an earlier query left in info, so no stale spline goes with the false result.
  info = RaceSplineInfo_G();
  return false;
}
