// The fixed ids of the menus' dialogs, frames and buttons.
#include "game/menus/MenuResourceNames_G.h"

#include <gtest/gtest.h>

namespace menuresourcenames_gtest {

namespace {

// A button or frame name is not unique by itself, so the lookups take the dialog as well and give
// -1 when the pair does not exist.
TEST(MenuResourceNames_GTest, AFrameOrButtonNameResolvesOnlyWithItsDialog) {
  // The frame flag picks the lookup, because frames and buttons are numbered separately: id 16 as
  // a frame has nothing to do with id 16 as a button.
  struct Case {
    const char* name;
    const char* dialog;
    bool frame;
    long id;
  };
  // VALIDOK shows why the dialog matters: it is 5 in PROFILES, 18 in ENTERPROFILENAME and absent
  // from ALERT. The lower-case pair gives 41 like its upper-case form would, since names compare
  // without regard to case.
  const Case cases[] = {
      {"VALIDOK", "PROFILES", false, 5},   {"VALIDOK", "ENTERPROFILENAME", false, 18},
      {"VALIDOK", "ALERT", false, -1},     {"F1", "PROFILES", true, 0},
      {"F1", "OPTIONSMAIN", true, 16},     {"F1", "NEXTROUND", true, -1},
      {"BACK", "SAVEINGAME", false, -1},   {"validok", "startlang", false, 41},
      {"FIRSTLANG", "LANGUAGES", false, 594}, {"TEXT", "ALERT", false, 779},
      {"F2TEXT", "COMMANDS", true, 23},    {"RANK", "SUCCESSMULTI", true, 14},
      {"NOSUCHBUTTON", "PROFILES", false, -1}, {"VALIDOK", "NOSUCHDIALOG", false, -1},
  };
  for (const Case& c : cases) {
    const long id = c.frame ? FindFrameId(Name_K(c.name), Name_K(c.dialog)) : FindButtonId(Name_K(c.name), Name_K(c.dialog));
    EXPECT_EQ(id, c.id) << c.name << " of " << c.dialog;
  }
  EXPECT_EQ(FindDialogId(Name_K("PROFILES")), 0);
  // A dialog without buttons still takes a dialog id, so SAVEINGAME sits at 56 although no button
  // refers to it.
  EXPECT_EQ(FindDialogId(Name_K("SaveInGame")), 56);
  EXPECT_EQ(FindDialogId(Name_K("ALERT")), 71);
  // F1 is a frame name; the dialog lookup does not search the frames.
  EXPECT_EQ(FindDialogId(Name_K("F1")), -1);
  EXPECT_EQ(FindDialogId(Name_K()), -1);
  EXPECT_STREQ(DialogNameText(53), "LANGUAGES");
  // ALERT at 71 is the last dialog, so 72 is the first index past the end. Both it and -1 give a
  // null text.
  EXPECT_EQ(DialogNameText(72), nullptr);
  EXPECT_EQ(DialogNameText(-1), nullptr);
}

// Each dialog's buttons, as the dialogs' code counts them: a shifted, lost or
// doubled entry moves every id after it and fails here by dialog name.
TEST(MenuResourceNames_GTest, EveryDialogOwnsItsRangeOfButtonIdsInOrder) {
  // Both ends are inclusive, so a dialog with a single button, such as LEGALTEXT at 42, has first
  // equal to last.
  struct Range {
    const char* dialog;
    long first, last;
    const char* firstName;
    const char* lastName;
  };
  const Range ranges[] = {
    {"PROFILES", 0, 6, "TMENU", "BACK"}, {"ENTERPROFILENAME", 7, 21, "FOND", "CHOOSE"},
    {"ENTERPROFILENAMEJPN", 22, 38, "FOND", "CHOOSE"}, {"STARTLANG", 39, 41, "FOND", "VALIDOK"},
    {"LEGALTEXT", 42, 42, "IMAGE", "IMAGE"}, {"PRESSSTART", 43, 47, "PRESS", "PRESSX"},
    {"AUTOSAVE", 48, 53, "AUTOSAVE", "BACK"}, {"MAINMENUFIRST", 54, 67, "BITMAPMENU", "VALIDOK"},
    {"CHOOSEMPEG", 68, 71, "BITMAPDRAVENU", "BACK"}, {"CHANGELEVELDEMO", 72, 75, "BITMAPMENU", "BACK"},
    {"EXTRAS", 76, 84, "BITMAPMENU", "BACK"}, {"MINIGAMESOLOMENU", 85, 94, "BITMAPMENU", "BACK"},
    {"DREAM", 95, 114, "BITMAPMENU", "BACK"}, {"COOKINGSESSION", 115, 134, "BITMAPMENU", "BACK"},
    {"SLIDE", 135, 154, "BITMAPMENU", "BACK"}, {"CHAMPIONSHIP", 155, 162, "BITMAPMENU", "BACK"},
    {"SETUPCHAMPIONSHIP1", 163, 185, "BITMAPMENU", "BACK"}, {"SETUPCHAMPIONSHIP2", 186, 210, "TMENU", "R1"},
    {"MINIGAMEMULTI", 211, 218, "BITMAPMENU", "BACK"}, {"SETUPMULTIGAME", 219, 241, "BITMAPMENU", "BACK"},
    {"ENTERYOURNAME", 242, 256, "BITMAPMENU", "CHOOSE"}, {"ENTERYOURNAMEJPN", 257, 273, "BITMAPMENU", "CHOOSE"},
    {"SECRETS", 274, 284, "TMENU", "BACK"}, {"GAMEMODEPURCHASE", 285, 294, "TMENU", "BACK"},
    {"CHEATPURCHASE", 295, 304, "TMENU", "BACK"}, {"ENTERCHEATCODE", 305, 317, "FOND", "CHOOSE"},
    {"ENTERCHEATCODEJPN", 318, 332, "FOND", "CHOOSE"}, {"LEVELSPURCHASE", 333, 343, "TMENU", "BACK"},
    {"IMAGE", 344, 355, "IMAGEHIRES", "BACK"}, {"IMAGEVISUALISATION", 356, 360, "FONDGRIS", "FULLSCREEN"},
    {"VIDEO", 361, 372, "IMAGEHIRES", "BACK"}, {"ROUGH", 373, 384, "IMAGEHIRES", "BACK"},
    {"RESULT", 385, 392, "FONDGRIS", "NEXTPC"}, {"NEXTPLAYER", 393, 397, "FONDGRIS", "STARTPC"},
    {"NEXTROUND", 398, 415, "FONDGRIS", "NEXTPC"}, {"ENDCHAMPIONSHIP", 416, 423, "FONDGRIS", "VALIDOK"},
    {"PAUSEMAIN", 424, 452, "BITMAPMENU", "BACK"}, {"SUCCESSMULTI", 453, 465, "FONDGRIS", "VALIDOK"},
    {"MISSIONSUCCESS", 466, 476, "BITMAPMENU", "SHOP"}, {"MISSIONCOLLECT", 477, 486, "TMENU", "FOND"},
    {"MINIGAMESUCCESS", 487, 504, "FONDGRIS", "VALIDOK"}, {"MISSIONFAILED", 505, 509, "BITMAPMENU", "VALIDOK"},
    {"CHANGELEVEL", 510, 511, "VALIDOK", "BACK"}, {"OBJECTIVES", 512, 517, "BITMAPMENU", "TEXT"},
    {"GAMEOVER", 518, 519, "FOND", "TEXT"}, {"UNLOCK", 520, 520, "LEVEL", "LEVEL"},
    {"TEXTBOX", 521, 525, "FONDGRIS", "KEYINFO"}, {"TUTORIAL", 526, 531, "FOND", "HELP"},
    {"OPTIONSMAIN", 532, 542, "BITMAPMENU", "BACK"}, {"OPTIONSSOUND", 543, 556, "TMENU", "BACK"},
    {"OPTIONSVIDEO", 557, 566, "TMENU", "BACK"}, {"OPTIONSGAME", 567, 580, "TMENU", "BACK"},
    {"DIFFICULTY", 581, 589, "TMENU", "BACK"}, {"LANGUAGES", 590, 594, "TMENU", "FIRSTLANG"},
    {"LOAD", 595, 613, "TMENU", "BACK"}, {"SAVE", 614, 632, "TMENU", "BACK"}, {"DELETE", 633, 651, "TMENU", "BACK"},
    {"CREATE", 652, 670, "TMENU", "BACK"}, {"ENABLEAUTOSAVE", 671, 689, "TMENU", "BACK"},
    {"CHANGELEVELYESNO", 690, 694, "FOND", "NO"}, {"STATUSINFOS", 695, 700, "TMENU", "BACK"},
    {"LEVELSTATUS", 701, 711, "TMENU", "BACK"}, {"LEVELSUCCESS", 712, 723, "LEVELSUCCESS", "BACK"},
    {"LIFEUPGRADE", 724, 730, "LIFEUPGRADE", "BACK"}, {"COMMANDS", 731, 762, "TMENU", "BACK"},
    {"SPLASHSCREEN", 763, 763, "IMAGE", "IMAGE"}, {"CREDITS", 764, 764, "FONDNOIR", "FONDNOIR"},
    {"MSGBOX", 765, 770, "FONDGRIS", "CONTINUE"}, {"SHOPMSGBOX", 771, 777, "FONDGRIS", "VALIDOK"},
    {"ALERT", 778, 779, "FOND", "TEXT"},
  };
  // The id the next dialog must start at. PROFILES ends at 6, so next becomes 7, which is where
  // ENTERPROFILENAME begins; a gap or an overlap between two rows fails at once.
  long next = 0;
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.dialog);
    const long dialog = FindDialogId(Name_K(r.dialog));
    // Fatal, because the index is used on DialogNames just below and -1 would read outside the
    // table.
    ASSERT_GE(dialog, 0);
    EXPECT_EQ(r.first, next);
    long count = 0;
    // The whole table is scanned for each dialog, not just its range, so an entry filed under the
    // right dialog but in the wrong place is found as well.
    for (long i = 0; i < kNbMenuButtons; ++i)
      if (DialogButtonNames[i] == DialogNames[dialog]) {
        EXPECT_EQ(DialogOfButton(i), dialog) << i;
        EXPECT_TRUE(i >= r.first && i <= r.last) << i;
        ++count;
      }
    // Together with the range check this proves the range is full: PROFILES must own 6 - 0 + 1 = 7
    // entries, all between 0 and 6.
    EXPECT_EQ(count, r.last - r.first + 1);
    EXPECT_STREQ(ButtonNameText(r.first), r.firstName);
    EXPECT_STREQ(ButtonNameText(r.last), r.lastName);
    // The text and the hashed or interned name come from separate accessors, so both are compared
    // at the same id.
    EXPECT_EQ(ButtonNames[r.first], Name_K(r.firstName));
    // Looking up the last button by name also shows that no earlier button of the dialog carries
    // the same name, as that one would be found with a lower id.
    EXPECT_EQ(FindButtonId(Name_K(r.lastName), Name_K(r.dialog)), r.last);
    next = r.last + 1;
  }
  // ALERT ends at 779, so the table must hold exactly 780 buttons; an entry added at the end
  // without a row here fails on this line.
  EXPECT_EQ(next, kNbMenuButtons);
  // The two dialogs without buttons of their own.
  for (const char* empty : {"SAVEINGAME", "ESCTOMAIN"})
    for (long i = 0; i < kNbMenuButtons; ++i) EXPECT_NE(DialogButtonNames[i], Name_K(empty)) << empty << " " << i;
  // The frames belong to dialogs of the table too.
  for (long f = 0; f < kNbMenuFrames; ++f) {
    // Fatal for the same reason as above: the result indexes DialogNames on the next line.
    ASSERT_GE(DialogOfFrame(f), 0);
    EXPECT_EQ(DialogFrameNames[f], DialogNames[DialogOfFrame(f)]) << f;
    EXPECT_EQ(FrameNames[f], Name_K(FrameNameText(f))) << f;
  }
}

// The ids the dialogs' code will name.
TEST(MenuResourceNames_GTest, TheIdsTheDialogsUseFallWhereTheyAreCounted) {
  // There is no frame flag here, as these ids are all buttons.
  struct Case {
    const char* name;
    const char* dialog;
    long id;
  };
  // Mostly first and last buttons of a dialog, which move as soon as an entry is inserted before
  // them. BACK appears twice, 452 in PAUSEMAIN and 511 in CHANGELEVEL, so each id depends on its
  // dialog.
  const Case cases[] = {
      {"BITMAPMENU", "PAUSEMAIN", 424}, {"BACK", "PAUSEMAIN", 452},     {"VALIDOK", "CHANGELEVEL", 510},
      {"BACK", "CHANGELEVEL", 511},     {"LEVEL", "UNLOCK", 520},       {"BITMAPMENU", "OBJECTIVES", 512},
      {"TEXT", "OBJECTIVES", 517},      {"FONDGRIS", "TEXTBOX", 521},   {"KEYINFO", "TEXTBOX", 525},
      {"FOND", "TUTORIAL", 526},        {"HELP", "TUTORIAL", 531},      {"FOND", "GAMEOVER", 518},
      {"TEXT", "GAMEOVER", 519},        {"BITMAPMENU", "OPTIONSMAIN", 532}, {"BACK", "OPTIONSMAIN", 542},
      {"TMENU", "LANGUAGES", 590},      {"IMAGE", "SPLASHSCREEN", 763}, {"FONDNOIR", "CREDITS", 764},
      {"FONDGRIS", "MSGBOX", 765},      {"CONTINUE", "MSGBOX", 770},    {"FOND", "ALERT", 778},
  };
  for (const Case& c : cases) EXPECT_EQ(FindButtonId(Name_K(c.name), Name_K(c.dialog)), c.id) << c.name << " of " << c.dialog;
}

}  // namespace

}  // namespace menuresourcenames_gtest
