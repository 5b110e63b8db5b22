/*
 * Checks the state table by id and by name: each id must lead to a terminated name, a bound
 * function and permitted flag bits, and its name must lead back to the same id.
 */
#include "game/creatures/MoveStates.h"

#include <gtest/gtest.h>

#include <string>

#include "game/creatures/CreaturesMove_G.h"
#include "game/physics/RaftStates.h"

namespace movestatestest {

namespace {

TEST(MoveStates, EveryStateHasItsOwnTerminatedNameAndAFunctionOnceTheRaftsAreBound) {
  // Binding comes first because the loop demands a non-null function for every id.
  BindRaftStates_G();
  for (long id = 0; id < MOVE_STATES_COUNT; ++id) {
    const StateInfo_G& info = g_StateInfos[id];
    SCOPED_TRACE(id);
    EXPECT_EQ(info.name[sizeof(info.name) - 1], '\0');
    // Unique names: each finds its own id.
    EXPECT_EQ(PST_TOOL_GetStateIdFromName(info.name), id);
    EXPECT_NE(CreaturesMove_G::GetStateFuncTab().funcs[id], nullptr);
    // Bits 0x4, 0x8, 0x10 and 0x2000000 up are never set.
    EXPECT_EQ(info.flags & ~0x1FFFFE3u, 0u);
  }
}

TEST(MoveStates, NamesFromScriptsFindTheirStateExactlyOrNothing) {
  struct Row {
    const char* name;
    long id;
  };
  const std::string longName(40, 'W');
  const std::string deathEndPadded = std::string("DEATHEND") + std::string(30, ' ');
  // The rows hold borrowed pointers, so both strings above must outlive them; the 30 trailing
  // spaces show that a name is not trimmed before matching.
  const Row rows[] = {{"WAIT", 2},  {"wait", -1},        {"WALK", 7},    {"INIT", 0},
                      {"DEATHEND", 146}, {"WAI", -1},    {"WAITS", -1},  {"", -1},
                      {longName.c_str(), -1}, {deathEndPadded.c_str(), -1}, {nullptr, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name ? r.name : "(null)");
    EXPECT_EQ(PST_TOOL_GetStateIdFromName(r.name), r.id);
  }
}

}  // namespace

}  // namespace movestatestest
