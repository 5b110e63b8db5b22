// The enemy agent's settings and AI command kinds, read from the keyword lines
// of its node when it registers with its game.
#include "game/characters/Enemies_G.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/GameLayerFixture.h"

namespace enemies_gtest {

namespace {

// Builds enemies from keyword text and checks what they hold once registered. Each test states its
// text and expected values, mostly as a table, and gets a new agent on a new node for each text,
// so nothing one row sets can carry over into the next. The defaults are pinned by registering
// with a null text, which leaves the node without a user define.
class Enemies_GTest : public StartedGameLayerFixture {
 protected:
  // A registered enemy whose node carries the given text (none when null).
  Enemies_G* Registered(const char* text) {
    auto* e = dynamic_cast<Enemies_G*>(Sm()->NewAgent("Enemies_G").GetPtr());
    EXPECT_NE(e, nullptr);
    // The EXPECT above records a failure but does not stop, and an ASSERT cannot be used in a
    // function that returns a value. Returning null here lets the caller's own ASSERT_NE end the
    // test before the agent is used.
    if (!e) return nullptr;
    Node_KHdl node(gData.ClassMgr->NewObject("Node_K"));
    if (text) {
      auto* u = dynamic_cast<UserDefine_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("UserDefine_K")));
      // The text is handed over with its length and then split into commands, all before the node
      // is given to the agent: registration reads the keywords, so text added after it would come
      // too late for these checks.
      u->GetCmd().SetText(text, static_cast<long>(std::strlen(text)));
      u->GetCmd().MakeCommandList();
      node.GetPtr()->SetUserDefine(u);
    }
    e->UseNode(node);
    // An empty game handle is enough here, as the settings come from the node and not from the
    // game.
    Game_KHdl none;
    e->RegisterWithGame(none);
    return e;
  }
};

TEST_F(Enemies_GTest, NumbersComeFromTheWordsAfterTheKeywordAndABadOneCountsAsMissing) {
  // Each row names one field through a member pointer, so a single loop can check them all. A
  // setting can have two defaults: dazedTime is 0 without DAZED, but 5 when DAZED stands alone or
  // its number is bad. A number must fill its whole word, so "4.5x" leaves attackDist at 2.
  // SEE_DIST keeps whole numbers only: 7.9 gives 7, and a value too large for 32 bits gives the
  // default 3.
  struct Case {
    const char* text;
    float Enemies_G::*field;
    float expected;
  } cases[] = {
      {nullptr, &Enemies_G::seeDist, 3.0f},
      {nullptr, &Enemies_G::attackDist, 2.0f},
      {nullptr, &Enemies_G::slideDist, 1.3f},
      {nullptr, &Enemies_G::dazedTime, 0.0f},
      {"ATTACK_DIST 4.5", &Enemies_G::attackDist, 4.5f},
      {"attack_dist 4.5", &Enemies_G::attackDist, 4.5f},
      {"ATTACK_DIST", &Enemies_G::attackDist, 2.0f},
      {"ATTACK_DIST abc", &Enemies_G::attackDist, 2.0f},
      {"ATTACK_DIST 4.5x", &Enemies_G::attackDist, 2.0f},
      {"ATTACK_DIST 1e99", &Enemies_G::attackDist, 2.0f},
      {"ATTACK_DIST nan", &Enemies_G::attackDist, 2.0f},
      {"ATTACK_DIST inf", &Enemies_G::attackDist, 2.0f},
      {"ATTACK_DIST 9;ATTACK_DIST oops", &Enemies_G::attackDist, 9.0f},
      {"SEE_DIST 7.9", &Enemies_G::seeDist, 7.0f},
      {"SEE_DIST 99999999999", &Enemies_G::seeDist, 3.0f},
      {"SEE_VOL", &Enemies_G::seeDist, 1000.0f},
      {"SEE_VOL;SEE_DIST 6", &Enemies_G::seeDist, 6.0f},
      {"NEAR_ATTACK", &Enemies_G::nearAttackValue, 0.5f},
      {"NEAR_ATTACK 0.9", &Enemies_G::nearAttackValue, 0.9f},
      {"BOUNCE_ATTACK junk", &Enemies_G::bounceAttackValue, 0.5f},
      {"THIEF_ATTACK", &Enemies_G::thiefAttackValue, 0.6f},
      {"THROW 2", &Enemies_G::throwValue, 2.0f},
      {"THROW", &Enemies_G::throwValue, 4.0f},
      {"NO_STICK_IMPACT", &Enemies_G::stickImpact, -1.0f},
      {"STICK_IMPACT 3", &Enemies_G::stickImpact, 3.0f},
      {"NO_PUNCH_IMPACT", &Enemies_G::punchImpact, -1.0f},
      {"BOMB_IMPACT 2", &Enemies_G::bombImpact, 2.0f},
      {"DAZED", &Enemies_G::dazedTime, 5.0f},
      {"DAZED 1.5", &Enemies_G::dazedTime, 1.5f},
      {"DAZED -", &Enemies_G::dazedTime, 5.0f},
      {"FLY 12;SLIDE_DIST_X 4", &Enemies_G::slideDist, 1.3f},
      {nullptr, &Enemies_G::runningGravity, 9.81f},
      {"NO_DECOR", &Enemies_G::runningGravity, 0.0f},
      {"WANDERINGSPLINE 1", &Enemies_G::runningGravity, 0.0f},
      {"CHASE", &Enemies_G::runningGravity, 9.81f},
  };
  for (const Case& c : cases) {
    Enemies_G* e = Registered(c.text);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->*c.field, c.expected) << (c.text ? c.text : "(no text)");
  }
}

// The two arrays are paired by index, so a new flag and its keyword must go in at the same place
// in both.
TEST_F(Enemies_GTest, FlagKeywordsSetOnlyTheirOwnSetting) {
  bool Enemies_G::*const flags[] = {&Enemies_G::alarm,        &Enemies_G::instaDefeat,    &Enemies_G::seeVolume,
                                    &Enemies_G::seeGuard,     &Enemies_G::seeFront,       &Enemies_G::chargeAttack,
                                    &Enemies_G::ballImpact,   &Enemies_G::dazedImpact,    &Enemies_G::wrath,
                                    &Enemies_G::noHighDetection, &Enemies_G::nearAttack, &Enemies_G::stickEject};
  const char* keywords[] = {"ALARM",       "INSTA_DEFEAT", "SEE_VOL",      "SEE_GUARD", "SEE_FRONT",         "CHARGE_ATTACK",
                            "BALL_IMPACT", "DAZED_IMPACT", "WRATH",        "NO_HIGH_DETECTION", "NEAR_ATTACK", "STICK_EJECT"};
  for (size_t k = 0; k < std::size(keywords); ++k) {
    Enemies_G* e = Registered(keywords[k]);
    ASSERT_NE(e, nullptr);
    // All twelve flags are checked for each keyword, not just its own: with k = 2, SEE_VOL must
    // turn on seeVolume and leave the other eleven off.
    for (size_t f = 0; f < std::size(flags); ++f) EXPECT_EQ(e->*flags[f], f == k) << keywords[k] << " flag " << f;
  }
}

TEST_F(Enemies_GTest, TheEnemysOwnSettingsAnswerTheCreatureQuestions) {
  // Held as Creatures_G, so that the questions are asked through the base class, as code that
  // knows nothing of enemies would ask them.
  Creatures_G* plain = Registered(nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_FLOAT_EQ(plain->GetPersoHeight(), 0.2f);
  EXPECT_FLOAT_EQ(plain->GetParameterSPEED(), 1.4f);
  EXPECT_FALSE(plain->HasBallImpactable());
  Creatures_G* set = Registered("HEIGHT 1.1;SPEED 2.5;RUN_ANIM_SPEED 3;WALK_ANIM_SPEED 0.5;BALL_IMPACT;NO_DECOR");
  ASSERT_NE(set, nullptr);
  EXPECT_FLOAT_EQ(set->GetPersoHeight(), 1.1f);
  EXPECT_FLOAT_EQ(set->GetParameterSPEED(), 2.5f);
  EXPECT_FLOAT_EQ(set->GetRunAnimSpeed(), 3.0f);
  EXPECT_FLOAT_EQ(set->GetWalkAnimSpeed(), 0.5f);
  EXPECT_FLOAT_EQ(set->GetRunningGravity(), 0.0f);
  EXPECT_TRUE(set->HasBallImpactable());
}

// A bad word still uses up its place: "1 bad 3" gives 1, the default 0.4 and 3, rather than moving
// the 3 forward. A fourth number is ignored.
TEST_F(Enemies_GTest, EjectionsTakeUpToThreeNumbersAndDefaultTheRest) {
  struct Case {
    const char* text;
    bool stick;
    EnemyEject_G jump;
  } cases[] = {
      {"STICK_EJECT", true, {0.2f, 0.4f, 0.7f}},
      {"STICK_EJECT 1 2", true, {1.0f, 2.0f, 0.7f}},
      {"STICK_EJECT 1 bad 3", true, {1.0f, 0.4f, 3.0f}},
      {"PUNCH_EJECT", false, {0.15f, 0.25f, 0.6f}},
      {"PUNCH_EJECT 5 6 7 8", false, {5.0f, 6.0f, 7.0f}},
  };
  for (const Case& c : cases) {
    Enemies_G* e = Registered(c.text);
    ASSERT_NE(e, nullptr);
    const EnemyEject_G& got = c.stick ? e->stickEjectJump : e->punchEjectJump;
    EXPECT_TRUE(c.stick ? e->stickEject : e->punchEject) << c.text;
    EXPECT_FLOAT_EQ(got.height, c.jump.height) << c.text;
    EXPECT_FLOAT_EQ(got.length, c.jump.length) << c.text;
    EXPECT_FLOAT_EQ(got.speed, c.jump.speed) << c.text;
  }
  Enemies_G* fx = Registered("EJECT_FX FX_STARS");
  ASSERT_NE(fx, nullptr);
  EXPECT_STREQ(fx->ejectFx, "FX_STARS");
  EXPECT_STREQ(Registered(nullptr)->ejectFx, "");
}

TEST_F(Enemies_GTest, ACommandSlotStaysEmptyUntilOneOfItsKeywordsSetsIt) {
  // A kind of -1 means the slot is empty. The three slots fill independently, so one text can set
  // them all, and a keyword must match as a whole word in either case: "square" counts, "CHASEX"
  // does not.
  struct Case {
    const char* text;
    int32_t defaultKind, attackKind, respawnKind;
  } cases[] = {
      {nullptr, -1, -1, -1},
      {"ALARM;FLY 2;SEE_DIST 4", -1, -1, -1},
      {"ROUND 2 1", Enemies_G::kGoRound, -1, -1},
      {"square", Enemies_G::kGoSquare, -1, -1},
      {"TAPETTE", Enemies_G::kTapette, -1, -1},
      {"CHASE 1.5", -1, Enemies_G::kChase, -1},
      {"STAY_ATTACK;THIEF", -1, Enemies_G::kThief, -1},
      {"RESPAWNONSPLINE SPLINE01", -1, -1, Enemies_G::kRespawnOnSpline},
      {"DONTMOVE;CHASE;RESPAWNONSPLINE S", Enemies_G::kDontMove, Enemies_G::kChase, Enemies_G::kRespawnOnSpline},
      {"CHASEX", -1, -1, -1},
  };
  for (const Case& c : cases) {
    Enemies_G* e = Registered(c.text);
    ASSERT_NE(e, nullptr);
    const char* what = c.text ? c.text : "(no text)";
    EXPECT_EQ(e->defaultCommand.type, c.defaultKind) << what;
    EXPECT_EQ(e->attackCommand.type, c.attackKind) << what;
    EXPECT_EQ(e->respawnCommand.type, c.respawnKind) << what;
  }
}

TEST_F(Enemies_GTest, RegisteringAgainStartsFromTheDefaults) {
  Enemies_G* e = Registered("ALARM;CHASE;ATTACK_DIST 7");
  ASSERT_NE(e, nullptr);
  // Taking the text off the node leaves the second registration with no keywords to read, so any
  // value left from the first, such as the attack distance of 7, would show up below.
  e->GetNode().GetPtr()->SetUserDefine(nullptr);
  Game_KHdl none;
  e->RegisterWithGame(none);
  EXPECT_FALSE(e->alarm);
  EXPECT_EQ(e->attackCommand.type, -1);
  EXPECT_FLOAT_EQ(e->attackDist, 2.0f);
}

}  // namespace

}  // namespace enemies_gtest
