// The characters' answers to the enemies' attack states: an enemy's keyword
// lines become its attack settings and commands; any other agent is no
// enemy.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "game/characters/CharactersForCreatures_G.h"
#include "game/characters/Enemies_G.h"
#include "game/creatures/EnemyAttackStates.h"
#include "tests/support/GameLayerFixture.h"

namespace enemyattackanswerstest {

namespace {

// Agents come from the running game layer's script manager, so this fixture needs only a helper
// that builds an enemy from keyword text and the answers object under test.
class EnemyAttackAnswers : public StartedGameLayerFixture {
 protected:
  // The keyword text becomes a command list in a UserDefine_K, which hangs on a new node. This
  // happens before UseNode and RegisterWithGame, so the keywords are there whichever of the two
  // steps looks for them.
  Enemies_G* Registered(const char* text) {
    auto* e = dynamic_cast<Enemies_G*>(Sm()->NewAgent("Enemies_G").GetPtr());
    // The ASSERT macros return void and cannot stand in a function with a result, so the failure
    // is recorded here and null goes back for the test's own ASSERT_NE.
    EXPECT_NE(e, nullptr);
    if (!e) return nullptr;
    Node_KHdl node(gData.ClassMgr->NewObject("Node_K"));
    auto* u = dynamic_cast<UserDefine_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("UserDefine_K")));
    u->GetCmd().SetText(text, static_cast<long>(std::strlen(text)));
    u->GetCmd().MakeCommandList();
    node.GetPtr()->SetUserDefine(u);
    e->UseNode(node);
    Game_KHdl none;
    e->RegisterWithGame(none);
    return e;
  }
  CharactersForCreatures_G answers;
};

TEST_F(EnemyAttackAnswers, TheKeywordLinesGiveTheAttackSettings) {
  // CHARGE is left out on purpose, so chargeAttack has to stay false. NEAR_ATTACK and THIEF_ATTACK
  // come without a number, BOUNCE_ATTACK and THROW with one.
  Enemies_G* e = Registered("ALARM;NEAR_ATTACK;BOUNCE_ATTACK 0.7;THROW 2;THIEF_ATTACK;SLIDE_DIST 2.5;CHASE;"
                            "ROUND 2 1;NO_TAPETTE_IMPACT;ATTACK_DIST 3");
  ASSERT_NE(e, nullptr);
  CreatureEnemyAttack_G a;
  ASSERT_TRUE(answers.GetEnemyAttack(*e, a));
  EXPECT_TRUE(a.alarm);
  EXPECT_TRUE(a.nearAttack);
  // The line NEAR_ATTACK gives no reach, so 0.5 is the value used when the number is missing;
  // THIEF_ATTACK gets 0.6 the same way.
  EXPECT_FLOAT_EQ(a.nearReach, 0.5f);
  EXPECT_TRUE(a.bounceAttack);
  EXPECT_FLOAT_EQ(a.bounceReach, 0.7f);
  EXPECT_TRUE(a.throwAttack);
  EXPECT_FLOAT_EQ(a.throwTime, 2.0f);
  EXPECT_FALSE(a.chargeAttack);
  EXPECT_TRUE(a.thiefAttack);
  EXPECT_FLOAT_EQ(a.thiefReach, 0.6f);
  EXPECT_FLOAT_EQ(a.slideDist, 2.5f);
  EXPECT_FLOAT_EQ(a.attackDist, 3.0f);
  EXPECT_TRUE(a.noTapetteImpact);
  // The two movement keywords go to different commands: CHASE is taken up for the attack, ROUND
  // for the default.
  EXPECT_EQ(a.attackCommand.type, PCOM_CHASE);
  EXPECT_EQ(a.defaultCommand.type, PCOM_GOROUND);
  // A plain creature is no enemy.
  auto* plain = dynamic_cast<Creatures_G*>(Sm()->NewAgent("Creatures_G").GetPtr());
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(answers.GetEnemyAttack(*plain, a));
}

}  // namespace

}  // namespace enemyattackanswerstest
