/*
 * Adds a menu and a set of interface items to the big file as two text records. Their names
 * separate the path with > where kMenuPath and kItemsPath use backslashes, so a rename has to be
 * made in both places.
 */
#include "tools/demodisc/DemoMenus.h"

#include "tools/bigfile/BigFileWriter.h"

namespace DemoMenus {

namespace {

// The lives line repeats kLivesFormat and kLivesParam as plain text; keep them in step.
const char* const kMenu =
    "MENU_TYPE SCROLL_ANIM\n"
    "NB_ELEM 3\n"
    "FONT { DB:>DEMO.TFONT }\n"
    "START_COLOR 255 255 255\n"
    "END_COLOR 255 255 255\n"
    "START_COLOR_SELECT 0 255 0\n"
    "END_COLOR_SELECT 0 255 0\n"
    "ITEM { NAME { TT(1) } ALIGN CENTER }\n"
    "ITEM { NAME { Lives %d } PARAM { LIVES } KEYWORD {PLAYER} ACCESS TRUE ALIGN CENTER }\n"
    "ITEM { NAME { Press ITEM_CROSS to play } ACCESS TRUE ALIGN CENTER }\n"
    "ITEM { NAME { Never shown } HIDE TRUE }\n";

// The second item spans two literals without a line break; the space after 90 keeps START_COLOR a
// word of its own.
const char* const kItems =
    "ITEM { NAME { PRESS ITEM_CROSS TO JUMP } KEYWORD {JUMP} ALIGN LEFT ALIGN TOP FONT {DB:>DEMO.TFONT} }\n"
    "ITEM { NAME { ITEM_L1 ITEM_R1 TO TURN } KEYWORD {TURN} ALIGN HCENTER ALIGN BOTTOM CENTER 50 90 "
    "START_COLOR 255 255 0 }\n";

}  // namespace

void AddMenus(BigFileWriter& w) {
  w.AddRecord("Txt_K", "DB:>MENUS>DEMO.MNU", {}, BigFileWriter::TextData(kMenu));
  w.AddRecord("Txt_K", "DB:>HUD>DEMO.ITM", {}, BigFileWriter::TextData(kItems));
}

}  // namespace DemoMenus
