// The game-wide services: the player's vitals, the refused names, the
// dialogue groups' texts, the once-shown class texts and the debug switches.
#include "game/core/ScriptManager_G.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/PopupMenu_K.h"
#include "game/core/DialogGroup_G.h"
#include "tests/support/GameLayerFixture.h"

namespace scriptmanagerservices_gtest {

namespace {

// Checks the vitals' bounds and the refused names without a game, then the services that need a
// started layer. The vitals test runs one operation per row on a fresh struct and compares the
// whole state afterwards. The later tests reach the manager directly, through console commands or
// through popup items, and read the result from the queue, the group objects or the global debug
// bytes. Those bytes are global, so tests that use them write a starting value first.
TEST(PlayerSaveStruct_GTest, VitalsKeepTheirBounds) {
  enum Op { kIncrease, kDecrease, kSetMax, kIncreaseMax, kLife };
  // A row holds the state before, the operand n, the state after and the result. Health 2 + 5
  // stops at the maximum of 3; 3 - 5 stops at 0 and returns true. A maximum of 12 is cut to 8,
  // while lowering it to 2 leaves health at 6. Losing a life refills health to the maximum, and 0
  // lives become -1 with the result still false.
  struct Case {
    Op op;
    long health, max, lives, n;
    long health2, max2, lives2;
    bool result;
  } cases[] = {
      {kIncrease, 2, 3, 5, 5, 3, 3, 5, false},  {kDecrease, 3, 3, 5, 5, 0, 3, 5, true},
      {kDecrease, 3, 3, 5, 1, 2, 3, 5, false},  {kSetMax, 3, 3, 5, 12, 3, 8, 5, false},
      {kIncreaseMax, 3, 8, 5, 1, 3, 8, 5, false}, {kSetMax, 6, 8, 5, 2, 6, 2, 5, false},
      {kLife, 0, 4, 5, 1, 4, 4, 4, false},        {kLife, 1, 4, 0, 1, 4, 4, -1, false},
  };
  for (const Case& c : cases) {
    PlayerSaveStruct_G v;
    v.health = c.health;
    v.healthMax = c.max;
    v.lives = c.lives;
    // Stays false for the operations whose call yields no result here, matching the false in their
    // rows.
    bool result = false;
    switch (c.op) {
      case kIncrease: v.IncreaseHealth(c.n); break;
      case kDecrease: result = v.DecreaseHealth(c.n); break;
      case kSetMax: v.SetHealthMax(c.n); break;
      case kIncreaseMax: v.IncreaseHealthMax(c.n); break;
      case kLife: result = v.DecreaseLife(c.n); break;
    }
    // The pointer difference is the row's index in the table, which names the failing row.
    EXPECT_EQ(v.health, c.health2) << "case " << (&c - cases);
    EXPECT_EQ(v.healthMax, c.max2) << "case " << (&c - cases);
    EXPECT_EQ(v.lives, c.lives2) << "case " << (&c - cases);
    EXPECT_EQ(result, c.result) << "case " << (&c - cases);
  }
}

TEST(ScriptManager_GNames, OnlyWholeRefusedWordsAreRefused) {
  for (const char* name : {"sex", "SEX", "Kkk", "cum"}) EXPECT_TRUE(ScriptManager_G::IsMotPasJoli(name)) << name;
  // SEXTON begins and ESSEX ends with a refused word, so a search for parts of words would fail
  // here. Empty and null names are not refused either.
  for (const char* name : {"SEXTON", "ESSEX", "END", "end", "", "TOM"})
    EXPECT_FALSE(ScriptManager_G::IsMotPasJoli(name)) << name;
  EXPECT_FALSE(ScriptManager_G::IsMotPasJoli(nullptr));
}

class ScriptManagerServices_GTest : public StartedGameLayerFixture {
 protected:
  // Empties the queue and returns its lines in the order they would run. The buffer is reused for
  // each pop, so every line is copied.
  static std::vector<std::string> Drain() {
    std::vector<std::string> out;
    char line[CommandQueue_K::kLineSize];
    while (gData.Cons->PopCommand(line)) out.push_back(line);
    return out;
  }
};

TEST_F(ScriptManagerServices_GTest, TheRumbleSwitchFollowsTheOption) {
  Sm()->ActivateVibrations();
  EXPECT_TRUE(Sm()->AreVibrationsEnabled());
  Sm()->DeactivateVibrations();
  EXPECT_FALSE(Sm()->AreVibrationsEnabled());
}

TEST_F(ScriptManagerServices_GTest, DialogueTextsGoOnlyToADeclaredGroup) {
  // The result is the group's index, which the later calls use to address it.
  const long g = Sm()->AddInGameDialog(Name_K("HELLO"), 1, 2, 3, 4, true);
  ASSERT_GE(g, 0);
  Sm()->AddTTDialog(g, 7);
  // g + 1 is one past the last group and -1 is no group at all. Both texts must be dropped without
  // touching the declared group, which ends with one text.
  Sm()->AddTTDialog(g + 1, 8);
  Sm()->AddTTDialog(-1, 9);
  auto* group = dynamic_cast<DialogGroup_G*>(ResolveHandle_K(Sm()->GetDialogGroup(g)));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->textIds.GetSize(), 1);
  EXPECT_EQ(Sm()->GetNbDialogGroups(), g + 1);
  // The arguments 3 and 4 are stored crossed: the 4 lands in values[2] and the 3 in values[3].
  EXPECT_EQ(group->values[2], 4.0f);
  EXPECT_EQ(group->values[3], 3.0f);
}

TEST_F(ScriptManagerServices_GTest, AClassTextIsShownOnceUntilReset) {
  CloneClassTextList list;
  CloneClassTextInfo info;
  info.classId = Name_K("COIN");
  list.Add(info);
  // Clears what the start queued, so the comparison sees the lines of these calls alone.
  Drain();
  // Of the three calls just the first shows anything: the second finds COIN already shown, and GEM
  // has no entry in the list. One display queues two lines, the text and a VOID.
  Sm()->DisplayObjectTextInfo(Name_K("COIN"), 42, 0.0f, list);
  Sm()->DisplayObjectTextInfo(Name_K("COIN"), 42, 0.0f, list);
  Sm()->DisplayObjectTextInfo(Name_K("GEM"), 43, 0.0f, list);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"AddTextInfos -1 42", "VOID"}));
  // The reset is static and gets nothing but the list, so the mark for a shown text lives there
  // and not in the manager.
  ScriptManager_G::ResetObjectTextInfo(list);
  Sm()->DisplayObjectTextInfo(Name_K("COIN"), 42, 0.0f, list);
  EXPECT_EQ(Drain().size(), 2u);
}

TEST_F(ScriptManagerServices_GTest, DebugSwitchesToggleAndTheCreatureViewsExcludeEachOther) {
  // The switches are global bytes that outlive the fixture, and the commands toggle them, so the
  // start must be known.
  FLAG_DebugCreatureState = FLAG_DebugCreatureUD = FLAG_DebugCreatureUDLod = 0;
  ASSERT_TRUE(gData.Cons->InterpCommand("DeBugCreatureUD"));
  // Turning on one creature view turns off the others: this clears the UD view set by the line
  // before.
  ASSERT_TRUE(gData.Cons->InterpCommand("DBCUDL"));
  EXPECT_EQ(FLAG_DebugCreatureUD, 0);
  EXPECT_EQ(FLAG_DebugCreatureUDLod, 1);
  ASSERT_TRUE(gData.Cons->InterpCommand("DeBugCreatureState"));
  EXPECT_EQ(FLAG_DebugCreatureState, 1);
  EXPECT_EQ(FLAG_DebugCreatureUDLod, 0);
  // Set directly, past the command, so that two views are on at once. Turning the state view off
  // must then leave this one alone; the clearing happens on switching on.
  FLAG_DebugCreatureUD = 1;
  ASSERT_TRUE(gData.Cons->InterpCommand("DeBugCreatureState"));
  EXPECT_EQ(FLAG_DebugCreatureState, 0);
  EXPECT_EQ(FLAG_DebugCreatureUD, 1);
  FLAG_DebugCreatureUD = 0;

  // The short and the long command toggle the same byte, so the second undoes the first.
  ASSERT_TRUE(gData.Cons->InterpCommand("PI"));
  EXPECT_EQ(FLAG_PlayerInvincible, 1);
  ASSERT_TRUE(gData.Cons->InterpCommand("PlayerInvincible"));
  EXPECT_EQ(FLAG_PlayerInvincible, 0);

  // A letter in either case selects its byte and clears the other two. OFF and an unknown letter
  // follow rows that leave a byte set, so their clearing can be seen; the unknown letter is still
  // an accepted command.
  struct Case {
    const char* line;
    uint8_t a, b, c;
  } cases[] = {{"DebugLevelMusic b", 0, 1, 0}, {"DebugLevelMusic A", 1, 0, 0}, {"DebugLevelMusic OFF", 0, 0, 0},
               {"DebugLevelMusic C", 0, 0, 1}, {"DebugLevelMusic x", 0, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(gData.Cons->InterpCommand(c.line));
    EXPECT_EQ(FLAG_LevelMusicA, c.a) << c.line;
    EXPECT_EQ(FLAG_LevelMusicB, c.b) << c.line;
    EXPECT_EQ(FLAG_LevelMusicC, c.c) << c.line;
  }
}

TEST_F(ScriptManagerServices_GTest, CheatItemsSwitchTheirByteAndShowIt) {
  PopupMenu_K* popup = gData.Cons->GetPopupMenu();
  ASSERT_NE(popup, nullptr);
  // Pairs a popup item's id with the byte it should switch, so a mix-up between items shows as the
  // wrong byte.
  struct Case {
    int32_t id;
    uint8_t* flag;
  } cases[] = {{40130, &FLAG_PlayerInvincible}, {40135, &GBL_CheatNoRtc}, {40137, &FLAG_DebugAllWeapons}};
  for (const Case& c : cases) {
    PopupItem_K* item = popup->FindItem(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    *c.flag = 0;
    // The action flips the byte, while the item's displayed state follows only once stateProc is
    // called. The second round flips it back, which also leaves the global byte at 0.
    item->action(item);
    EXPECT_EQ(*c.flag, 1) << c.id;
    item->stateProc(item);
    EXPECT_EQ(item->state, 1) << c.id;
    item->action(item);
    item->stateProc(item);
    EXPECT_EQ(item->state, 0) << c.id;
  }
}

}  // namespace

}  // namespace scriptmanagerservices_gtest
