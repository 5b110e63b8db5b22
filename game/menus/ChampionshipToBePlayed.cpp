/*
 * Records a round time, so finishedGameTime must already be written when it is called.
 */
#include "game/menus/ChampionshipToBePlayed.h"

void ChampionshipToBePlayed::UpdateTimesForCurrentRound() { roundTimes[GetCurrentPlayer()] = finishedGameTime; }
