/*
 * Derives the rules of each mission kind from comparisons on the kind and hands them out by row.
 * The table is built once, at the first call of Of, and is constant from then on.
 */
#include "game/missions/MissionInfo_G.h"

namespace {

struct Table {
  MissionInfo_G rows[MISSION_TYPE_COUNT];
  MissionInfo_G none;
  Table() {
    for (int k = 0; k < MISSION_TYPE_COUNT; ++k) {
      // Flag bytes not written below stay 0 from their initialiser.
      uint8_t* f = rows[k].flags;
      f[MissionInfo_G::FLAG_KEEP_OPENED_ON_RESET] = k == MISSION_CHECK || k == MISSION_TIMECOUNT;
      f[MissionInfo_G::FLAG_COUNTS_FOR_ALL_WON] = k != MISSION_CHECK;
      f[MissionInfo_G::FLAG_KEEPS_HIGH_SCORES] = k != MISSION_TUTORIAL && k != MISSION_CHECK && k != MISSION_SWITCH;
      // The play-through tester completes every kind but the checkpoints and
      // the multiplayer games; the kinds ranked first when one is chosen.
      const bool multi = k >= MISSION_MULTI_RACE && k <= MISSION_MULTI_ROPE;
      rows[k].autoCompletion = k != MISSION_CHECK && !multi;
      const bool ranked0 = k == MISSION_GLOBAL || k == MISSION_CHECK || k == MISSION_COLONY || k == MISSION_COLLECT;
      // The ranges rely on the enum's order: a kind inserted between two bounds takes their rank.
      // Rank 0 is tested first, then 2, and the rest get 1.
      const bool ranked2 = (k >= MISSION_COOKINGCAKE && k <= MISSION_COOKINGSOUPYESNO) || k == MISSION_PUSHBUTTON ||
                           (k >= MISSION_SHOOTTARGET && k <= MISSION_CUTTINGPOTATOES) || k == MISSION_COOKINGPLATE;
      rows[k].priority = ranked0 ? 0 : ranked2 ? 2 : 1;
    }
  }
};

}  // namespace

const MissionInfo_G& MissionInfo_G::Of(MISSION_TYPE kind) {
  static const Table table;
  // A kind outside the table gets the default row: priority 0, no auto-completion and every flag
  // 0.
  return kind >= 0 && kind < MISSION_TYPE_COUNT ? table.rows[kind] : table.none;
}
