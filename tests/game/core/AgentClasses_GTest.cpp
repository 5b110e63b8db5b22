// The game's agent class registry: every row makes its agent by name, a
// class that is no agent makes none, and the shut-down gives every holder
// back.
#include "game/core/AgentClasses_G.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClassManager_K.h"
#include "game/core/GameClassFactories_G.h"
#include "tests/support/GameLayerFixture.h"

namespace agentclasses_gtest {

namespace {

class AgentClasses_GTest : public StartedGameLayerFixture {};

TEST_F(AgentClasses_GTest, EveryRowMakesAnAgentOfItsOwnClassRegisteredUnderItsParent) {
  long count = 0;
  const AgentClassRow_G* rows = GetGameAgentClassRows(count);
  // The number of rows is fixed here on purpose: adding or removing an agent class means changing
  // this number too.
  ASSERT_EQ(count, 101);
  ClassManager_K& cm = *gData.ClassMgr;
  for (long i = 0; i < count; ++i) {
    // The index has to be valid before the class description is read with it.
    const long index = cm.GetClassIndex(Name_K(rows[i].name));
    ASSERT_GE(index, 0) << rows[i].name;
    EXPECT_EQ(cm.GetClassDesc(index).parent, Name_K(rows[i].parent)) << rows[i].name;
    const ABC_AgentHdl h = Sm()->NewAgent(Name_K(rows[i].name), nullptr);
    ABC_Agent* agent = h.GetPtr();
    ASSERT_NE(agent, nullptr) << rows[i].name;
    // The name of the object's real type is compared, so a row whose factory makes some other
    // class fails even though an agent was made.
    EXPECT_EQ(TypeName(*agent), rows[i].name);
    // The script manager lets go of the agent before its handle is deleted, and this is done per
    // row so that the agents do not pile up.
    Sm()->RemoveAgent(h);
    cm.DeleteHandle(h);
  }
}

TEST_F(AgentClasses_GTest, AClassThatIsNoAgentMakesNoAgentAndCaseDoesNotMatter) {
  EXPECT_TRUE(Sm()->NewAgent("IT_SOURCEENERGYMove_G").IsNull());
  EXPECT_TRUE(Sm()->NewAgent("MissionManager_G").IsNull());
  // The lower-case name finds the class, and the agent made still has the type P_TIKO.
  const ABC_AgentHdl h = Sm()->NewAgent("p_tiko");
  ASSERT_NE(h.GetPtr(), nullptr);
  EXPECT_EQ(TypeName(*h.GetPtr()), "P_TIKO");
}

TEST_F(AgentClasses_GTest, ShutGivesEveryHolderBackAndNullsEveryClassList) {
  long count = 0;
  const AgentClassRow_G* rows = GetGameAgentClassRows(count);
  const GameAgentClass_G* base = FindGameAgentClass_G(Name_K("BaseAgent_G"));
  ASSERT_NE(base, nullptr);
  ASSERT_NE(base->categories->head, nullptr);
  // Holders must be in use before the shut-down, or the zero expected after it would prove
  // nothing.
  EXPECT_GT(Sm()->CategoryHolderReserve().GetNbUsed(), 0);
  Sm()->Shut();
  for (long i = 0; i < count; ++i) {
    // The class entries themselves outlast the shut-down and can still be found by name; what goes
    // is the list of categories behind each.
    const GameAgentClass_G* given = FindGameAgentClass_G(Name_K(rows[i].name));
    ASSERT_NE(given, nullptr) << rows[i].name;
    EXPECT_EQ(given->categories->head, nullptr) << rows[i].name;
  }
  EXPECT_EQ(Sm()->CategoryHolderReserve().GetNbUsed(), 0);
  EXPECT_EQ(Sm()->BehaviorHolderReserve().GetNbUsed(), 0);
}

}  // namespace

}  // namespace agentclasses_gtest
