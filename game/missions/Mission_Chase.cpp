/*
 * Leaves both death cut-scene notices without effect on the chase.
 */
#include "game/missions/Mission_Chase.h"

void Mission_Chase::DeathRTCWillStart() {}
void Mission_Chase::DeathRTCWillEnd() {}
