/*
 * Maps the menu system's dialogs, frames and buttons between texts, numeric ids and Name_K names.
 * An id is a position: three literal tables fix it, and the Name_K tables are derived from them at
 * compile time, index for index. Since a name such as VALIDOK recurs in many dialogs, a frame or
 * button is found by the pair of its own name and its dialog's name, whereas a dialog needs only
 * one name. Ids outside a table give null or -1, and a name that is not found gives -1. Nothing
 * has to be set up before the first call.
 */
#include "game/menus/MenuResourceNames_G.h"

#include <cstddef>

namespace {

// A frame or button: its name and the id of its dialog.
struct MenuNameEntry {
  // Not unique by itself: frames 0 to 9 are all called F1, and only the dialog tells them apart.
  const char* name;
  // An index into kMenuDialogTexts, so 34 stands for NEXTROUND.
  long dialog;
};

// The position of a text is the dialog's id and the number used in the entries below: PROFILES is
// 0, SLIDE 14, ALERT 71. Inserting or moving a text shifts the ids behind it, so the dialog
// numbers of the frame and button entries have to follow. More texts than kNbMenuDialogs do not
// compile, but fewer do, and leave null pointers at the end. SAVEINGAME (56) and ESCTOMAIN (57)
// have neither a frame nor a button, which is why the button entries jump from dialog 55 to 58.
constexpr const char* kMenuDialogTexts[kNbMenuDialogs] = {
    "PROFILES", "ENTERPROFILENAME", "ENTERPROFILENAMEJPN", "STARTLANG", "LEGALTEXT", "PRESSSTART", "AUTOSAVE",
    "MAINMENUFIRST", "CHOOSEMPEG", "CHANGELEVELDEMO", "EXTRAS", "MINIGAMESOLOMENU", "DREAM", "COOKINGSESSION",
    "SLIDE", "CHAMPIONSHIP", "SETUPCHAMPIONSHIP1", "SETUPCHAMPIONSHIP2", "MINIGAMEMULTI", "SETUPMULTIGAME",
    "ENTERYOURNAME", "ENTERYOURNAMEJPN", "SECRETS", "GAMEMODEPURCHASE", "CHEATPURCHASE", "ENTERCHEATCODE",
    "ENTERCHEATCODEJPN", "LEVELSPURCHASE", "IMAGE", "IMAGEVISUALISATION", "VIDEO", "ROUGH", "RESULT", "NEXTPLAYER",
    "NEXTROUND", "ENDCHAMPIONSHIP", "PAUSEMAIN", "SUCCESSMULTI", "MISSIONSUCCESS", "MISSIONCOLLECT",
    "MINIGAMESUCCESS", "MISSIONFAILED", "CHANGELEVEL", "OBJECTIVES", "GAMEOVER", "UNLOCK", "TEXTBOX", "TUTORIAL",
    "OPTIONSMAIN", "OPTIONSSOUND", "OPTIONSVIDEO", "OPTIONSGAME", "DIFFICULTY", "LANGUAGES", "LOAD", "SAVE",
    "SAVEINGAME", "ESCTOMAIN", "DELETE", "CREATE", "ENABLEAUTOSAVE", "CHANGELEVELYESNO", "STATUSINFOS",
    "LEVELSTATUS", "LEVELSUCCESS", "LIFEUPGRADE", "COMMANDS", "SPLASHSCREEN", "CREDITS", "MSGBOX", "SHOPMSGBOX",
    "ALERT"};

// A frame's id is its position here, counted across the dialogs: {"RANK", 34} is 10 and {"RANK",
// 37} is 14. The entries stand in rising dialog order, though the search does not depend on it,
// and dialogs without frames are simply absent. A new entry in the middle renumbers the frames
// after it. Dialog 66 closes the table with four frames, F1, F2, F1TEXT and F2TEXT, at 20 to 23.
constexpr MenuNameEntry kMenuFrameEntries[kNbMenuFrames] = {
    {"F1", 0}, {"F1", 1}, {"F1", 2}, {"F1", 7}, {"F1", 17}, {"F1", 20}, {"F1", 21}, {"F1", 25}, {"F1", 26},
    {"F1", 32}, {"RANK", 34}, {"NAME", 34}, {"TIME", 34}, {"F1", 36}, {"RANK", 37}, {"F1", 38}, {"F1", 48},
    {"F1", 52}, {"F1", 62}, {"F1", 64}, {"F1", 66}, {"F2", 66}, {"F1TEXT", 66}, {"F2TEXT", 66}};

// A button's id is its position in the whole table, not within its dialog; the group comments give
// the first and last id. VALIDOK of AUTOSAVE is the fifth in a group starting at 48, so its id is
// 48 + 4 = 52. Adding a button shifts the ids after it and puts those ranges out of step. Similar
// dialogs need not share an order: LASTPAGE is 344 + 3 = 347 in IMAGE but 373 + 5 = 378 in ROUGH,
// so an offset cannot be carried from one dialog to another.
constexpr MenuNameEntry kMenuButtonEntries[kNbMenuButtons] = {
    // PROFILES, 0 to 6
    {"TMENU", 0}, {"CREATE", 0}, {"LOAD", 0}, {"SAVE", 0}, {"AUTOSAVE", 0}, {"VALIDOK", 0}, {"BACK", 0},
    // ENTERPROFILENAME, 7 to 21
    {"FOND", 1}, {"FONDGRIS", 1}, {"INSTRUCTION", 1}, {"EDITFOND", 1}, {"EDIT1", 1}, {"EDIT2", 1}, {"EDIT3", 1},
    {"ENTER", 1}, {"GHOSTENTER", 1}, {"CLEAR", 1}, {"GHOSTCLEAR", 1}, {"VALIDOK", 1}, {"BACK", 1}, {"ERASE", 1},
    {"CHOOSE", 1},
    // ENTERPROFILENAMEJPN, 22 to 38
    {"FOND", 2}, {"FONDGRIS", 2}, {"INSTRUCTION", 2}, {"EDITFOND", 2}, {"EDIT1", 2}, {"EDIT2", 2}, {"EDIT3", 2},
    {"ENTER", 2}, {"GHOSTENTER", 2}, {"CLEAR", 2}, {"GHOSTCLEAR", 2}, {"HIRAGANA", 2}, {"HIRAGANAVARIANT", 2},
    {"VALIDOK", 2}, {"BACK", 2}, {"ERASE", 2}, {"CHOOSE", 2},
    // STARTLANG, 39 to 41
    {"FOND", 3}, {"FOND_LANGUAGE", 3}, {"VALIDOK", 3},
    // LEGALTEXT, 42 to 42
    {"IMAGE", 4},
    // PRESSSTART, 43 to 47
    {"PRESS", 5}, {"LOGO", 5}, {"FOND", 5}, {"AUTOSAVEWARNING", 5}, {"PRESSX", 5},
    // AUTOSAVE, 48 to 53
    {"AUTOSAVE", 6}, {"ON", 6}, {"OFF", 6}, {"VALID", 6}, {"VALIDOK", 6}, {"BACK", 6},
    // MAINMENUFIRST, 54 to 67
    {"BITMAPMENU", 7}, {"TMENU", 7}, {"START", 7}, {"DREAM1", 7}, {"DREAM2", 7}, {"REPLAYTUTO", 7}, {"CONTINUE", 7},
    {"LOAD", 7}, {"OPTIONS", 7}, {"INFOS", 7}, {"EXTRAS", 7}, {"QUIT", 7}, {"QUITPS2DEMO", 7}, {"VALIDOK", 7},
    // CHOOSEMPEG, 68 to 71
    {"BITMAPDRAVENU", 8}, {"BITMAPTIKO", 8}, {"VALIDOK", 8}, {"BACK", 8},
    // CHANGELEVELDEMO, 72 to 75
    {"BITMAPMENU", 9}, {"TMENU", 9}, {"VALIDOK", 9}, {"BACK", 9},
    // EXTRAS, 76 to 84
    {"BITMAPMENU", 10}, {"TMENU", 10}, {"DESC", 10}, {"MINIGAMEMULTI", 10}, {"MINIGAMESOLO", 10},
    {"CHAMPIONSHIP", 10}, {"SECRETS", 10}, {"VALIDOK", 10}, {"BACK", 10},
    // MINIGAMESOLOMENU, 85 to 94
    {"BITMAPMENU", 11}, {"TMENU", 11}, {"FONDDESC", 11}, {"DESC", 11}, {"PICTDESC", 11}, {"DREAM", 11},
    {"COOKINGSESSION", 11}, {"SLIDE", 11}, {"VALIDOK", 11}, {"BACK", 11},
    // DREAM, 95 to 114
    {"BITMAPMENU", 12}, {"TMENU", 12}, {"FONDDESC", 12}, {"DESC", 12}, {"TITLE", 12}, {"NAME1", 12}, {"RANK1", 12},
    {"POINT1", 12}, {"NAME2", 12}, {"RANK2", 12}, {"POINT2", 12}, {"NAME3", 12}, {"RANK3", 12}, {"POINT3", 12},
    {"BANDE1", 12}, {"BANDE2", 12}, {"BANDE3", 12}, {"PICTDESC", 12}, {"VALIDOK", 12}, {"BACK", 12},
    // COOKINGSESSION, 115 to 134
    {"BITMAPMENU", 13}, {"TMENU", 13}, {"FONDDESC", 13}, {"DESC", 13}, {"PICTDESC", 13}, {"TITLE", 13},
    {"NAME1", 13}, {"RANK1", 13}, {"POINT1", 13}, {"NAME2", 13}, {"RANK2", 13}, {"POINT2", 13}, {"NAME3", 13},
    {"RANK3", 13}, {"POINT3", 13}, {"BANDE1", 13}, {"BANDE2", 13}, {"BANDE3", 13}, {"VALIDOK", 13}, {"BACK", 13},
    // SLIDE, 135 to 154
    {"BITMAPMENU", 14}, {"TMENU", 14}, {"FONDDESC", 14}, {"DESC", 14}, {"PICTDESC", 14}, {"TITLE", 14},
    {"NAME1", 14}, {"RANK1", 14}, {"POINT1", 14}, {"NAME2", 14}, {"RANK2", 14}, {"POINT2", 14}, {"NAME3", 14},
    {"RANK3", 14}, {"POINT3", 14}, {"BANDE1", 14}, {"BANDE2", 14}, {"BANDE3", 14}, {"VALIDOK", 14}, {"BACK", 14},
    // CHAMPIONSHIP, 155 to 162
    {"BITMAPMENU", 15}, {"TMENU", 15}, {"FONDDESC", 15}, {"DESC", 15}, {"PICTDESC", 15}, {"TITLE", 15},
    {"VALIDOK", 15}, {"BACK", 15},
    // SETUPCHAMPIONSHIP1, 163 to 185
    {"BITMAPMENU", 16}, {"TMENU", 16}, {"WINNBDESC", 16}, {"WINNBLEFTARROW", 16}, {"GWINNBLEFTARROW", 16},
    {"WINNB", 16}, {"WINNBRIGHTARROW", 16}, {"GWINNBRIGHTARROW", 16}, {"PLAYERNBDESC", 16},
    {"PLAYERNBLEFTARROW", 16}, {"GPLAYERNBLEFTARROW", 16}, {"PLAYERNB", 16}, {"PLAYERNBRIGHTARROW", 16},
    {"GPLAYERNBRIGHTARROW", 16}, {"FONDDESC", 16}, {"DESC", 16}, {"PICTDESC", 16}, {"VALID", 16}, {"NEXTARROW", 16},
    {"GNEXTARROW", 16}, {"GNEXTARROWP", 16}, {"VALIDOK", 16}, {"BACK", 16},
    // SETUPCHAMPIONSHIP2, 186 to 210
    {"TMENU", 17}, {"NEXTPAGE", 17}, {"LASTPAGE", 17}, {"GNEXTPAGE", 17}, {"GLASTPAGE", 17}, {"FONDDESC", 17},
    {"DESC", 17}, {"PICTDESC", 17}, {"TITLE", 17}, {"NAME1", 17}, {"RANK1", 17}, {"POINT1", 17}, {"NAME2", 17},
    {"RANK2", 17}, {"POINT2", 17}, {"NAME3", 17}, {"RANK3", 17}, {"POINT3", 17}, {"BANDE1", 17}, {"BANDE2", 17},
    {"BANDE3", 17}, {"VALIDOK", 17}, {"BACK", 17}, {"L1", 17}, {"R1", 17},
    // MINIGAMEMULTI, 211 to 218
    {"BITMAPMENU", 18}, {"TMENU", 18}, {"FONDDESC", 18}, {"DESC", 18}, {"PICTDESC", 18}, {"TITLE", 18},
    {"VALIDOK", 18}, {"BACK", 18},
    // SETUPMULTIGAME, 219 to 241
    {"BITMAPMENU", 19}, {"TMENU", 19}, {"WINNBDESC", 19}, {"WINNBLEFTARROW", 19}, {"GWINNBLEFTARROW", 19},
    {"WINNB", 19}, {"WINNBRIGHTARROW", 19}, {"GWINNBRIGHTARROW", 19}, {"LEVEL", 19}, {"LEVELDESC", 19},
    {"LEVELLEFTARROW", 19}, {"LEVELRIGHTARROW", 19}, {"GLEVELLEFTARROW", 19}, {"GLEVELRIGHTARROW", 19},
    {"VALID", 19}, {"FONDDESC", 19}, {"DESC", 19}, {"PICTDESC", 19}, {"NEXTARROW", 19}, {"GNEXTARROW", 19},
    {"GNEXTARROWP", 19}, {"VALIDOK", 19}, {"BACK", 19},
    // ENTERYOURNAME, 242 to 256
    {"BITMAPMENU", 20}, {"TMENU", 20}, {"INSTRUCTION", 20}, {"FONDEDIT", 20}, {"EDIT1", 20}, {"EDIT2", 20},
    {"EDIT3", 20}, {"ENTER", 20}, {"GHOSTENTER", 20}, {"GHOSTCLEAR", 20}, {"CLEAR", 20}, {"VALIDOK", 20},
    {"BACK", 20}, {"ERASE", 20}, {"CHOOSE", 20},
    // ENTERYOURNAMEJPN, 257 to 273
    {"BITMAPMENU", 21}, {"TMENU", 21}, {"INSTRUCTION", 21}, {"FONDEDIT", 21}, {"EDIT1", 21}, {"EDIT2", 21},
    {"EDIT3", 21}, {"ENTER", 21}, {"GHOSTENTER", 21}, {"GHOSTCLEAR", 21}, {"HIRAGANA", 21}, {"HIRAGANAVARIANT", 21},
    {"CLEAR", 21}, {"VALIDOK", 21}, {"BACK", 21}, {"ERASE", 21}, {"CHOOSE", 21},
    // SECRETS, 274 to 284
    {"TMENU", 22}, {"BITMAPMENU", 22}, {"DESC", 22}, {"GAMEMODE", 22}, {"LEVELS", 22}, {"IMAGE", 22}, {"VIDEO", 22},
    {"ROUGH", 22}, {"CHEAT", 22}, {"VALIDOK", 22}, {"BACK", 22},
    // GAMEMODEPURCHASE, 285 to 294
    {"TMENU", 23}, {"NEXTPAGE", 23}, {"LASTPAGE", 23}, {"GNEXTPAGE", 23}, {"GLASTPAGE", 23}, {"FONDDESC", 23},
    {"DESC", 23}, {"ACCOUNT", 23}, {"VALIDOK", 23}, {"BACK", 23},
    // CHEATPURCHASE, 295 to 304
    {"TMENU", 24}, {"NEXTPAGE", 24}, {"LASTPAGE", 24}, {"GNEXTPAGE", 24}, {"GLASTPAGE", 24}, {"FONDDESC", 24},
    {"DESC", 24}, {"ACCOUNT", 24}, {"VALIDOK", 24}, {"BACK", 24},
    // ENTERCHEATCODE, 305 to 317
    {"FOND", 25}, {"FONDGRIS", 25}, {"INSTRUCTION", 25}, {"EDITFOND", 25}, {"EDIT", 25}, {"ENTER", 25},
    {"GHOSTENTER", 25}, {"GHOSTCLEAR", 25}, {"CLEAR", 25}, {"VALIDOK", 25}, {"BACK", 25}, {"ERASE", 25},
    {"CHOOSE", 25},
    // ENTERCHEATCODEJPN, 318 to 332
    {"FOND", 26}, {"FONDGRIS", 26}, {"INSTRUCTION", 26}, {"EDITFOND", 26}, {"EDIT", 26}, {"ENTER", 26},
    {"HIRAGANA", 26}, {"HIRAGANAVARIANT", 26}, {"GHOSTENTER", 26}, {"GHOSTCLEAR", 26}, {"CLEAR", 26},
    {"VALIDOK", 26}, {"BACK", 26}, {"ERASE", 26}, {"CHOOSE", 26},
    // LEVELSPURCHASE, 333 to 343
    {"TMENU", 27}, {"NEXTPAGE", 27}, {"LASTPAGE", 27}, {"GNEXTPAGE", 27}, {"GLASTPAGE", 27}, {"FONDDESC", 27},
    {"DESC", 27}, {"PICTDESC", 27}, {"ACCOUNT", 27}, {"VALIDOK", 27}, {"BACK", 27},
    // IMAGE, 344 to 355
    {"IMAGEHIRES", 28}, {"TMENU", 28}, {"NEXTPAGE", 28}, {"LASTPAGE", 28}, {"GNEXTPAGE", 28}, {"GLASTPAGE", 28},
    {"FONDDESC", 28}, {"DESC", 28}, {"PICTDESC", 28}, {"ACCOUNT", 28}, {"VALIDOK", 28}, {"BACK", 28},
    // IMAGEVISUALISATION, 356 to 360
    {"FONDGRIS", 29}, {"FONDNOIR", 29}, {"LOADING", 29}, {"BACK", 29}, {"FULLSCREEN", 29},
    // VIDEO, 361 to 372
    {"IMAGEHIRES", 30}, {"TMENU", 30}, {"NEXTPAGE", 30}, {"LASTPAGE", 30}, {"GNEXTPAGE", 30}, {"GLASTPAGE", 30},
    {"FONDDESC", 30}, {"DESC", 30}, {"PICTDESC", 30}, {"ACCOUNT", 30}, {"VALIDOK", 30}, {"BACK", 30},
    // ROUGH, 373 to 384
    {"IMAGEHIRES", 31}, {"TMENU", 31}, {"NEXTPAGE", 31}, {"GLASTPAGE", 31}, {"GNEXTPAGE", 31}, {"LASTPAGE", 31},
    {"FONDDESC", 31}, {"DESC", 31}, {"PICTDESC", 31}, {"ACCOUNT", 31}, {"VALIDOK", 31}, {"BACK", 31},
    // RESULT, 385 to 392
    {"FONDGRIS", 32}, {"FOND", 32}, {"RANKINGFOND", 32}, {"TITLE", 32}, {"RECORD", 32}, {"RESULT", 32},
    {"NEXTPS", 32}, {"NEXTPC", 32},
    // NEXTPLAYER, 393 to 397
    {"FONDGRIS", 33}, {"FOND", 33}, {"TITLE", 33}, {"STARTPS", 33}, {"STARTPC", 33},
    // NEXTROUND, 398 to 415
    {"FONDGRIS", 34}, {"FOND", 34}, {"RANKINGFOND", 34}, {"TITLE", 34}, {"RANK1", 34}, {"RANK2", 34}, {"RANK3", 34},
    {"RANK4", 34}, {"NAME1", 34}, {"NAME2", 34}, {"NAME3", 34}, {"NAME4", 34}, {"TIME1", 34}, {"TIME2", 34},
    {"TIME3", 34}, {"TIME4", 34}, {"NEXTPS", 34}, {"NEXTPC", 34},
    // ENDCHAMPIONSHIP, 416 to 423
    {"FONDGRIS", 35}, {"FOND", 35}, {"TITLE", 35}, {"LINKS", 35}, {"BACKMAIN", 35}, {"BACKCHAMPIONSHIP", 35},
    {"RESTART", 35}, {"VALIDOK", 35},
    // PAUSEMAIN, 424 to 452
    {"BITMAPMENU", 36}, {"TMENU", 36}, {"BACKGAME", 36}, {"STATUSINFOS", 36}, {"CHANGELEVEL", 36}, {"OPTIONS", 36},
    {"BACKMAIN", 36}, {"QUITPS2DEMO", 36}, {"LEVELSTATUS", 36}, {"CADRE", 36}, {"FONDCOMPLETION", 36},
    {"COMPLETION", 36}, {"COMPLETIONBITMAP", 36}, {"FONDTIME", 36}, {"TIME", 36}, {"TIMEBITMAP", 36},
    {"RONDCOLONY", 36}, {"FONDCOLONY", 36}, {"COLONY", 36}, {"COLONYBITMAP", 36}, {"RONDSTARS", 36},
    {"FONDSTARS", 36}, {"STARS", 36}, {"STARSBITMAP", 36}, {"FONDPOINTS", 36}, {"POINTS", 36}, {"POINTSBITMAP", 36},
    {"VALIDOK", 36}, {"BACK", 36},
    // SUCCESSMULTI, 453 to 465
    {"FONDGRIS", 37}, {"FOND", 37}, {"BACKMAIN", 37}, {"RESTART", 37}, {"BACKMINIGAMEMULTI", 37}, {"RANKING", 37},
    {"CADRE", 37}, {"P1", 37}, {"P2", 37}, {"P3", 37}, {"P4", 37}, {"TIME", 37}, {"VALIDOK", 37},
    // MISSIONSUCCESS, 466 to 476
    {"BITMAPMENU", 38}, {"DRAVENUPOINTS", 38}, {"TMENU", 38}, {"CONTINUE", 38}, {"SAVE", 38}, {"REWARDTXT", 38},
    {"WALLETTXT", 38}, {"REWARD", 38}, {"WALLET", 38}, {"VALIDOK", 38}, {"SHOP", 38},
    // MISSIONCOLLECT, 477 to 486
    {"TMENU", 39}, {"DRAVENUPOINTS", 39}, {"CONTINUE", 39}, {"REWARDTXT", 39}, {"WALLETTXT", 39}, {"REWARD", 39},
    {"WALLET", 39}, {"VALIDOK", 39}, {"SHOP", 39}, {"FOND", 39},
    // MINIGAMESUCCESS, 487 to 504
    {"FONDGRIS", 40}, {"FOND", 40}, {"RANKINGFOND", 40}, {"TITLE", 40}, {"NAME1", 40}, {"NAME2", 40}, {"NAME3", 40},
    {"RANK1", 40}, {"RANK2", 40}, {"RANK3", 40}, {"POINT1", 40}, {"POINT2", 40}, {"POINT3", 40}, {"RECORD", 40},
    {"RESTART", 40}, {"BACKMINIGAME", 40}, {"BACKMAIN", 40}, {"VALIDOK", 40},
    // MISSIONFAILED, 505 to 509
    {"BITMAPMENU", 41}, {"TMENU", 41}, {"CONTINUE", 41}, {"SAVE", 41}, {"VALIDOK", 41},
    // CHANGELEVEL, 510 to 511
    {"VALIDOK", 42}, {"BACK", 42},
    // OBJECTIVES, 512 to 517
    {"BITMAPMENU", 43}, {"TMENU", 43}, {"BACK", 43}, {"BITMAP", 43}, {"YVARK", 43}, {"TEXT", 43},
    // GAMEOVER, 518 to 519
    {"FOND", 44}, {"TEXT", 44},
    // UNLOCK, 520 to 520
    {"LEVEL", 45},
    // TEXTBOX, 521 to 525
    {"FONDGRIS", 46}, {"FOND", 46}, {"TITLE", 46}, {"TEXT", 46}, {"KEYINFO", 46},
    // TUTORIAL, 526 to 531
    {"FOND", 47}, {"TITLE", 47}, {"TEXT", 47}, {"IMAGE", 47}, {"BOX", 47}, {"HELP", 47},
    // OPTIONSMAIN, 532 to 542
    {"BITMAPMENU", 48}, {"TMENU", 48}, {"GAME", 48}, {"SOUND", 48}, {"VIDEO", 48}, {"LANGUAGES", 48},
    {"DIFFICULTY", 48}, {"PROFILES", 48}, {"CREDITS", 48}, {"VALIDOK", 48}, {"BACK", 48},
    // OPTIONSSOUND, 543 to 556
    {"TMENU", 49}, {"BITMAPMENU", 49}, {"TMUSIC", 49}, {"MUSICFOND", 49}, {"MUSICJAUGE", 49}, {"TDIAL", 49},
    {"DIALFOND", 49}, {"DIALJAUGE", 49}, {"TFX", 49}, {"FXFOND", 49}, {"FXJAUGE", 49}, {"VALID", 49},
    {"VALIDOK", 49}, {"BACK", 49},
    // OPTIONSVIDEO, 557 to 566
    {"TMENU", 50}, {"BITMAPMENU", 50}, {"FORMAT", 50}, {"F169", 50}, {"F43", 50}, {"SETTING", 50},
    {"SETTINGTEXT", 50}, {"VALID", 50}, {"VALIDOK", 50}, {"BACK", 50},
    // OPTIONSGAME, 567 to 580
    {"TMENU", 51}, {"BITMAPMENU", 51}, {"VIBRATIONS", 51}, {"VIB_ON", 51}, {"VIB_OFF", 51}, {"INVERTCAM", 51},
    {"INVCAM_ON", 51}, {"INVCAM_OFF", 51}, {"CAMSENS", 51}, {"CAMSENSFOND", 51}, {"CAMSENSJAUGE", 51}, {"VALID", 51},
    {"VALIDOK", 51}, {"BACK", 51},
    // DIFFICULTY, 581 to 589
    {"TMENU", 52}, {"BABY", 52}, {"EASY", 52}, {"NORMAL", 52}, {"DIFFICULT", 52}, {"NIGHTMARE", 52}, {"VALID", 52},
    {"VALIDOK", 52}, {"BACK", 52},
    // LANGUAGES, 590 to 594
    {"TMENU", 53}, {"VALID", 53}, {"VALIDOK", 53}, {"BACK", 53}, {"FIRSTLANG", 53},
    // LOAD, 595 to 613
    {"TMENU", 54}, {"BITMAPMENU", 54}, {"SLOT0", 54}, {"SLOT1", 54}, {"SLOT2", 54}, {"SLOT3", 54}, {"STATUS", 54},
    {"STATUSTITLE", 54}, {"COMPLETIONFOND", 54}, {"TIMEFOND", 54}, {"POINTSFOND", 54}, {"COMPLETIONBM", 54},
    {"TIMEBM", 54}, {"POINTSBM", 54}, {"COMPLETIONTXT", 54}, {"TIMETXT", 54}, {"POINTSTXT", 54}, {"VALIDOK", 54},
    {"BACK", 54},
    // SAVE, 614 to 632
    {"TMENU", 55}, {"BITMAPMENU", 55}, {"SLOT0", 55}, {"SLOT1", 55}, {"SLOT2", 55}, {"SLOT3", 55}, {"STATUS", 55},
    {"STATUSTITLE", 55}, {"COMPLETIONFOND", 55}, {"TIMEFOND", 55}, {"POINTSFOND", 55}, {"COMPLETIONBM", 55},
    {"TIMEBM", 55}, {"POINTSBM", 55}, {"COMPLETIONTXT", 55}, {"TIMETXT", 55}, {"POINTSTXT", 55}, {"VALIDOK", 55},
    {"BACK", 55},
    // DELETE, 633 to 651
    {"TMENU", 58}, {"BITMAPMENU", 58}, {"SLOT0", 58}, {"SLOT1", 58}, {"SLOT2", 58}, {"SLOT3", 58}, {"STATUS", 58},
    {"STATUSTITLE", 58}, {"COMPLETIONFOND", 58}, {"TIMEFOND", 58}, {"POINTSFOND", 58}, {"COMPLETIONBM", 58},
    {"TIMEBM", 58}, {"POINTSBM", 58}, {"COMPLETIONTXT", 58}, {"TIMETXT", 58}, {"POINTSTXT", 58}, {"VALIDOK", 58},
    {"BACK", 58},
    // CREATE, 652 to 670
    {"TMENU", 59}, {"BITMAPMENU", 59}, {"SLOT0", 59}, {"SLOT1", 59}, {"SLOT2", 59}, {"SLOT3", 59}, {"STATUS", 59},
    {"STATUSTITLE", 59}, {"COMPLETIONFOND", 59}, {"TIMEFOND", 59}, {"POINTSFOND", 59}, {"COMPLETIONBM", 59},
    {"TIMEBM", 59}, {"POINTSBM", 59}, {"COMPLETIONTXT", 59}, {"TIMETXT", 59}, {"POINTSTXT", 59}, {"VALIDOK", 59},
    {"BACK", 59},
    // ENABLEAUTOSAVE, 671 to 689
    {"TMENU", 60}, {"BITMAPMENU", 60}, {"SLOT0", 60}, {"SLOT1", 60}, {"SLOT2", 60}, {"SLOT3", 60}, {"STATUS", 60},
    {"STATUSTITLE", 60}, {"COMPLETIONFOND", 60}, {"TIMEFOND", 60}, {"POINTSFOND", 60}, {"COMPLETIONBM", 60},
    {"TIMEBM", 60}, {"POINTSBM", 60}, {"COMPLETIONTXT", 60}, {"TIMETXT", 60}, {"POINTSTXT", 60}, {"VALIDOK", 60},
    {"BACK", 60},
    // CHANGELEVELYESNO, 690 to 694
    {"FOND", 61}, {"VALIDOK", 61}, {"TEXT", 61}, {"YES", 61}, {"NO", 61},
    // STATUSINFOS, 695 to 700
    {"TMENU", 62}, {"LEVELSTATUS", 62}, {"OBJECTIVES", 62}, {"COMMANDS", 62}, {"VALIDOK", 62}, {"BACK", 62},
    // LEVELSTATUS, 701 to 711
    {"TMENU", 63}, {"CHANGELEVEL", 63}, {"YOUHAVESUCCEEDED", 63}, {"LEVEL", 63}, {"LEFTARROW", 63},
    {"RIGHTARROW", 63}, {"GLEFTARROW", 63}, {"GRIGHTARROW", 63}, {"BONUS", 63}, {"VALIDOK", 63}, {"BACK", 63},
    // LEVELSUCCESS, 712 to 723
    {"LEVELSUCCESS", 64}, {"DRAVENUPOINTS", 64}, {"TMENU", 64}, {"CONTINUE", 64}, {"SAVE", 64}, {"REWARDTXT", 64},
    {"WALLETTXT", 64}, {"REWARD", 64}, {"WALLET", 64}, {"SHOP", 64}, {"VALIDOK", 64}, {"BACK", 64},
    // LIFEUPGRADE, 724 to 730
    {"LIFEUPGRADE", 65}, {"FOND", 65}, {"WELLDONE", 65}, {"LIFEUPGRADETEXT", 65}, {"LIFEUPGRADEBITMAP", 65},
    {"VALIDOK", 65}, {"BACK", 65},
    // COMMANDS, 731 to 762
    {"TMENU", 66}, {"CADRE1", 66}, {"CADRE2", 66}, {"JUMP", 66}, {"DOUBLE", 66}, {"ATTACK", 66}, {"SMELLO", 66},
    {"DROP", 66}, {"HUD", 66}, {"MOVE", 66}, {"MOVEL", 66}, {"CAM", 66}, {"CAMR", 66}, {"CAMTEXT", 66},
    {"SELECT", 66}, {"START", 66}, {"JUMPTEXT", 66}, {"DOUBLETEXT", 66}, {"ATTACKTEXT", 66}, {"SMELLOTEXT", 66},
    {"CANCELTEXT", 66}, {"HUDTEXT", 66}, {"MOVETEXT", 66}, {"SELECTTEXT", 66}, {"STARTTEXT", 66}, {"RUN", 66},
    {"RUNTEXT", 66}, {"CAMRESET", 66}, {"CAMRESETR", 66}, {"CAMRESETTEXT", 66}, {"VALIDOK", 66}, {"BACK", 66},
    // SPLASHSCREEN, 763 to 763
    {"IMAGE", 67},
    // CREDITS, 764 to 764
    {"FONDNOIR", 68},
    // MSGBOX, 765 to 770
    {"FONDGRIS", 69}, {"FOND", 69}, {"TEXT", 69}, {"YES", 69}, {"NO", 69}, {"CONTINUE", 69},
    // SHOPMSGBOX, 771 to 777
    {"FONDGRIS", 70}, {"FOND", 70}, {"TEXT", 70}, {"YES", 70}, {"NO", 70}, {"CONTINUE", 70}, {"VALIDOK", 70},
    // ALERT, 778 to 779
    {"FOND", 71}, {"TEXT", 71}
};

// N is deduced from the array passed, so the result has as many ids as there are texts. The
// function is constexpr because its result initialises a constexpr table; Name_K's constructor
// from a text has to stay usable at compile time for that.
template <std::size_t N>
constexpr std::array<Name_K, N> MenuIdsOfTexts(const char* const (&texts)[N]) {
  std::array<Name_K, N> ids{};
  // ids[i] comes from texts[i], with nothing skipped or sorted, which is what lets FindDialogId
  // return the matching position as the dialog's id.
  for (std::size_t i = 0; i < N; ++i) ids[i] = Name_K(texts[i]);
  return ids;
}

// Takes each entry's own name and ignores its dialog, so equal names give equal elements. The
// result alone therefore cannot identify a frame or button, and is searched together with the one
// from MenuIdsOfDialogs.
template <std::size_t N>
constexpr std::array<Name_K, N> MenuIdsOfNames(const MenuNameEntry (&entries)[N]) {
  std::array<Name_K, N> ids{};
  for (std::size_t i = 0; i < N; ++i) ids[i] = Name_K(entries[i].name);
  return ids;
}

// Gives the name of the dialog each entry belongs to, at the entry's own index, so that element i
// here and element i of MenuIdsOfNames describe the same frame or button. A dialog with several
// entries has its name repeated: buttons 0 to 6 all get PROFILES.
template <std::size_t N>
constexpr std::array<Name_K, N> MenuIdsOfDialogs(const MenuNameEntry (&entries)[N]) {
  std::array<Name_K, N> ids{};
  // Two steps: the entry gives the dialog number, and the number gives the text. Frame 10 is
  // {"RANK", 34} and kMenuDialogTexts[34] is NEXTROUND, so element 10 becomes Name_K("NEXTROUND").
  for (std::size_t i = 0; i < N; ++i) ids[i] = Name_K(kMenuDialogTexts[entries[i].dialog]);
  return ids;
}

// Searches two parallel tables for an index where both names match. The arrays share one N, so a
// single bound serves both, and a frame table combined with a button table does not compile as
// long as the two counts differ. The order of the last two arguments matters: they have the same
// type, so swapping them compiles but looks for the wrong pair.
template <std::size_t N>
long FindMenuNameIn(const std::array<Name_K, N>& names, const std::array<Name_K, N>& dialogs, const Name_K& name,
                    const Name_K& dialog) {
  // Goes up from index 0 and stops at the first match, so if a pair were entered twice, the later
  // entry could not be found. A miss costs a pass over the whole table, which is long for the
  // buttons.
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name && dialogs[i] == dialog) return static_cast<long>(i);
  // -1 lies outside the id range, so passing it on to DialogOfFrame or ButtonNameText gives -1 or
  // null again rather than an entry.
  return -1;
}

}  // namespace

// Computed by the compiler: the tables hold their ids before anything runs.
constexpr std::array<Name_K, kNbMenuDialogs> DialogNames = MenuIdsOfTexts(kMenuDialogTexts);
// FrameNames and DialogFrameNames are built from the same entries and must stay that way, because
// FindFrameId compares them index by index. Frame 14 is RANK in the first and SUCCESSMULTI in the
// second.
constexpr std::array<Name_K, kNbMenuFrames> FrameNames = MenuIdsOfNames(kMenuFrameEntries);
// Not a list of distinct dialogs: COMMANDS stands at 20 to 23, once for each of its four frames.
constexpr std::array<Name_K, kNbMenuFrames> DialogFrameNames = MenuIdsOfDialogs(kMenuFrameEntries);
constexpr std::array<Name_K, kNbMenuButtons> ButtonNames = MenuIdsOfNames(kMenuButtonEntries);
// Being constexpr, this line also checks the button entries: a dialog number beyond the end of
// kMenuDialogTexts makes the initialiser invalid and stops the build.
constexpr std::array<Name_K, kNbMenuButtons> DialogButtonNames = MenuIdsOfDialogs(kMenuButtonEntries);

// Returns the literal held by the table, so the caller must not free it, and gives null for an id
// outside 0 to kNbMenuDialogs - 1, which has to be tested before the text is used. This is the way
// back from an id found by FindDialogId.
const char* DialogNameText(long dialog) {
  return dialog >= 0 && dialog < kNbMenuDialogs ? kMenuDialogTexts[dialog] : nullptr;
}

// Gives the bare frame name, which does not tell the dialog: 0 and 1 both give F1. To label a
// frame fully, pass the result of DialogOfFrame to DialogNameText; frame 14 gives RANK and, by way
// of 37, SUCCESSMULTI.
const char* FrameNameText(long frame) {
  return frame >= 0 && frame < kNbMenuFrames ? kMenuFrameEntries[frame].name : nullptr;
}

const char* ButtonNameText(long button) {
  // The lower bound is tested as well because the id is signed and -1 is what a failed search
  // returns.
  return button >= 0 && button < kNbMenuButtons ? kMenuButtonEntries[button].name : nullptr;
}

// Dialog ids start at 0, so -1 cannot be mistaken for one. Chained calls keep working:
// DialogNameText(DialogOfFrame(-1)) passes -1 on and ends in null.
long DialogOfFrame(long frame) { return frame >= 0 && frame < kNbMenuFrames ? kMenuFrameEntries[frame].dialog : -1; }

// Reads the number from the entry without a search; the ids of one group share the result, so 48
// to 53 give 6.
long DialogOfButton(long button) {
  return button >= 0 && button < kNbMenuButtons ? kMenuButtonEntries[button].dialog : -1;
}

// Compares Name_K values rather than texts, and the position found is the id, so SLIDE gives 14.
// Dialog names are separate from button names: IMAGE gives dialog 28 here, although LEGALTEXT also
// has a button called IMAGE, with id 42.
long FindDialogId(const Name_K& name) {
  for (long i = 0; i < kNbMenuDialogs; ++i)
    if (DialogNames[i] == name) return i;
  // 0 is a valid id, PROFILES, so a caller has to test for a negative result and not for zero.
  return -1;
}

// For RANK with SUCCESSMULTI, index 10 matches the name but belongs to NEXTROUND, so the search
// runs on to 14, where both agree. RANK with PROFILES matches nowhere and gives -1.
long FindFrameId(const Name_K& name, const Name_K& dialog) {
  return FindMenuNameIn(FrameNames, DialogFrameNames, name, dialog);
}

// The dialog decides between equal names: VALIDOK gives 5 with PROFILES, 41 with STARTLANG and 52
// with AUTOSAVE. A button that exists only under other dialogs counts as not found, so BACK with
// STARTLANG gives -1.
long FindButtonId(const Name_K& name, const Name_K& dialog) {
  // The id returned counts over the whole table, so it can go straight into ButtonNameText and
  // DialogOfButton: 52 leads back to VALIDOK and dialog 6.
  return FindMenuNameIn(ButtonNames, DialogButtonNames, name, dialog);
}
