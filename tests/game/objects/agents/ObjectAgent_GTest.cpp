// The common pattern of the level objects as each class sets it up: the kind
// bits and class flags of the class table, the object agent's own mover and
// its taking, the class declarations that leave the lists empty, and the
// category look-ups that no holder answers.
#include "game/objects/agents/ObjectAgent_G.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/agents/MovingAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/scene/Node_K.h"
#include "game/objects/agents/IT_BREAKBASE_G.h"
#include "game/objects/agents/IT_Break.h"
#include "game/objects/agents/IT_Bumper.h"
#include "game/objects/agents/IT_COLLECTMove_G.h"
#include "game/objects/agents/IT_COLLECT_G.h"
#include "game/objects/agents/IT_Carrying.h"
#include "game/objects/agents/IT_TIMED_PLATFORM_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "game/objects/volumes/VolumeDelayedStart_G.h"
#include "tests/support/GameLayerFixture.h"

namespace objectagent_gtest {

namespace {

class ObjectPattern : public StartedGameLayerFixture {
 protected:
  // The cast gives null for whatever is no Agent_K, so callers assert on the result before they
  // use it.
  Agent_K* Make(const char* cls) { return dynamic_cast<Agent_K*>(Sm()->NewAgent(cls).GetPtr()); }
  Node_K* NewNode() {
    const Node_KHdl h(gData.ClassMgr->NewObject(Name_K("Node_K")));
    return h.GetPtr();
  }
};

TEST_F(ObjectPattern, EachClassSetsTheKindBitsAndClassFlagsOfTheClassTable) {
  // The flag is read from Agent_K, so the rows compare against the engine's own constant and not a
  // copied number.
  constexpr uint32_t kSound = Agent_K::kSoundClassFromNode;
  struct Row {
    const char* cls;
    uint32_t kinds;      // all set
    uint32_t classFlags; // all set
  } rows[] = {
      {"ObjectAgent_G", 0x40000, 0},
      {"IT_COLLECT_G", 0x40000 | 0x80, kSound},
      {"IT_BREAKBASE_G", 0x10 | 0x80000, 0},
      {"IT_TIMED_PLATFORM_G", 0x800, 0},
      {"IT_Bumper", 0x40000000, 0},
      {"IT_Break", 0, kSound},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cls);
    Agent_K* a = Make(r.cls);
    ASSERT_NE(a, nullptr);
    // Only the bits named in the row are compared, so an agent may carry others. IT_COLLECT_G must
    // have both bits of 0x40080, and a 0 in a row asks nothing of that field.
    EXPECT_EQ(a->agentFlags & r.kinds, r.kinds);
    EXPECT_EQ(a->GetClassFlags() & r.classFlags, r.classFlags);
  }
}

TEST_F(ObjectPattern, AnObjectAgentMovesWithTheCollectablesMoverAndTakenHidesItsNodeAloneAndTellsItself) {
  auto* o = dynamic_cast<ObjectAgent_G*>(Make("ObjectAgent_G"));
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(o->GetClassFlags() & MovingAgent_K::AF_LOD_MOVE) << "no level-of-detail mover";
  // The mover is made with the agent: it is already there before any node is given.
  EXPECT_NE(dynamic_cast<IT_COLLECTMove_G*>(o->GetObjectMove().GetPtr()), nullptr);
  EXPECT_TRUE(o->pulse);
  EXPECT_TRUE(o->spin);

  Node_K* node = NewNode();
  Node_K* son = NewNode();
  // The son is there to show how far the hiding goes: a hide that spread down the hierarchy would
  // set its flag too.
  node->AddSon(son->GetNodeHdl(), false, false);
  Node_KHdl h = node->GetNodeHdl();
  // The node must be given before Collected, since that is the node it hides. The null passed to
  // Collected shows that hiding and telling need no collector.
  o->UseNode(h);
  o->Collected(nullptr);
  EXPECT_TRUE(node->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_FALSE(son->GetFlag() & Node_K::NF_HIDDEN) << "the node alone";
  bool told = false;
  // Walks the queue through its next links. One message must match in number, value and sender
  // together, and other messages before or after it do no harm. Comparing the float exactly works
  // because -1612 is a whole number a float holds exactly.
  for (const ABC_Message* m = o->GetIncomingMessages(); m; m = m->next)
    told = told || (m->id == ObjectAgent_G::kMsgCollected && m->param == -1612.0f && m->sender == o->GetHandle());
  EXPECT_TRUE(told) << "message 109 with -1612 to itself";
}

TEST_F(ObjectPattern, DeclaringAClassLeavesItsListEmptyAndNoHolderKnowsAnUnknownCategory) {
  // The counts are taken first and compared afterwards, so the test does not depend on what the
  // started game layer has already listed.
  const unsigned long collects = IT_COLLECT_G::GetAgentCount();
  const long breaks = IT_Break::GetAgentCount(), carried = IT_Carrying::GetAgentCount();
  const long missions = MissionVolumeAgent_G::GetAgentCount();
  IT_COLLECT_G::InitClass();
  IT_Break::InitClass();
  IT_Carrying::InitClass();
  MissionVolumeAgent_G::InitClass();
  EXPECT_EQ(IT_COLLECT_G::GetAgentCount(), collects);
  EXPECT_EQ(IT_Break::GetAgentCount(), breaks);
  EXPECT_EQ(IT_Carrying::GetAgentCount(), carried);
  EXPECT_EQ(MissionVolumeAgent_G::GetAgentCount(), missions);

  for (const char* cls : {"ObjectAgent_G", "IT_COLLECT_G", "VolumeDelayedStart_G", "MissionVolumeAgent_G"}) {
    // A new agent of each class is asked, and -1 is the answer for a name that none of its class's
    // holders has.
    Agent_K* a = Make(cls);
    ASSERT_NE(a, nullptr) << cls;
    EXPECT_EQ(a->GetCategory("NO_SUCH_CATEGORY"), -1) << cls;
  }
  // Each class reads and writes its own holder list, not its parent's.
  Agent_K* gate = Make("VolumeDelayedStart_G");
  ABC_CategoryHolder holder;
  // The list head is static, shared by all agents of the class, and the holder set next lives on
  // this stack. The old head is kept so that it can be put back before the function returns;
  // otherwise the class would be left pointing at a dead object.
  ABC_CategoryHolder* const before = VolumeDelayedStart_G::categories.head;
  gate->SetCategories(&holder);
  EXPECT_EQ(VolumeDelayedStart_G::categories.head, &holder);
  EXPECT_NE(VolumeAgent_K::categories.head, &holder);
  // Asked through an Agent_K pointer, it still answers with the list of the agent's real class.
  EXPECT_EQ(gate->GetCategories(), &holder);
  gate->SetCategories(before);
}

}  // namespace

}  // namespace objectagent_gtest
