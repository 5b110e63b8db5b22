#pragma once
// The front-end and in-game menu system with its styles. For now its least
// form: made by a logic agent, it records the menu it is asked to open and
// whether a movie plays, and opens nothing yet; it already keeps the named
// styles the menu script defines and the buttons will draw with. A menu asked for by a console
// line that holds the console for it has no screen to close it later: it
// closes as it opens, ending its game's pause and giving the console back.
// Closing the menus (KillMenu) hands control back to the mission manager.
#include <array>

#include "game/core/MenuLink_G.h"
#include "game/hud/BaseInGameDatas_G.h"
#include "game/menus/MenuStyles_G.h"

class MenuManager_G : public BaseInGameDatas_G, public MenuLink_G {
 public:
  static constexpr ActivableGroup_K kGroup = static_cast<ActivableGroup_K>(20);
  static constexpr long kNbStyleText = 64;
  static constexpr long kNbStyleBox = 32;
  static constexpr long kNbStyleBitmap = 64;
  static constexpr long kNbStyleBitmapColor = 16;
  static constexpr long kNbSurroundingBitmapsStyle = 16;
  static constexpr long kNbCyclicAnimStyle = 16;

  static BaseObject_K* NewObject();
  MenuManager_G();

  void ActiveInGameMenu(long viewport, MENU_TYPE type, MenuParams* params) override;
  void DeactivateDatas() override;
  // Closes the menus and tells the mission manager (AfterMenu).
  void KillMenu();
  void MovieStarted() override { moviePlaying_ = true; }
  void MovieEnded() override { moviePlaying_ = false; }

  // The menu asked for last and its viewport; MENU_NONE once closed.
  MENU_TYPE GetActiveMenu() const { return activeMenu_; }
  // The menu asked for last, kept once it closes.
  MENU_TYPE GetLastMenu() const { return lastMenu_; }
  long GetMenuViewport() const { return viewport_; }
  bool IsMoviePlaying() const { return moviePlaying_; }

  // The style tables. Every lookup runs in index order and the first record
  // of the name wins; a null name finds nothing (it marks an empty record).
  // An index is -1 or inside its table, -1 meaning no style.
  styleText* GetStyleTextByName(const Name_K& name);
  long GetStyleTextIdByName(const Name_K& name) const;
  // The index of a record of the table, -1 for any other address.
  long GetIdStyleText(const styleText* style) const;
  // The record at an index; null for -1 and for an index past the table.
  styleText* GetStyleTextId(long index);
  // The first record without a name, null when all are named.
  styleText* GetNextEmptyStyleText();

  styleBox* GetStyleBoxByName(const Name_K& name);
  long GetStyleBoxIdByName(const Name_K& name) const;
  long GetIdStyleBox(const styleBox* style) const;
  styleBox* GetNextEmptyStyleBox();

  styleBitmap* GetStyleBitmapByName(const Name_K& name);
  long GetStyleBitmapIdByName(const Name_K& name) const;
  long GetIdStyleBitmap(const styleBitmap* style) const;
  styleBitmap* GetNextEmptyStyleBitmap();

  styleBitmapColor* GetStyleBitmapColorByName(const Name_K& name);
  long GetStyleBitmapColorIdByName(const Name_K& name) const;
  long GetIdStyleBitmapColor(const styleBitmapColor* style) const;
  styleBitmapColor* GetNextEmptyStyleBitmapColor();

  SurroundingBitmapsStyle* GetSurroundingBitmapsStyleByName(const Name_K& name);
  long GetSurroundingBitmapsStyleIdByName(const Name_K& name) const;
  long GetIdSurroundingBitmapsStyle(const SurroundingBitmapsStyle* style) const;
  SurroundingBitmapsStyle* GetNextEmptySurroundingBitmapsStyle();

  CyclicAnimationStyle* GetCyclicAnimStyleByName(const Name_K& name);
  long GetCyclicAnimStyleIdByName(const Name_K& name) const;
  CyclicAnimationStyle* GetNextEmptyCyclicAnimStyle();

  // Unnames the text and box styles before a run of the menu script, which
  // defines those afresh. Only the names go: a redefinition overwrites only
  // the fields its lines set, and the other kinds keep their names, to be
  // found again by the next run.
  void ResetStyles();

 private:
  MENU_TYPE activeMenu_ = MENU_NONE;
  MENU_TYPE lastMenu_ = MENU_NONE;
  long viewport_ = -1;
  bool moviePlaying_ = false;

  std::array<styleText, kNbStyleText> stylesText_{};
  std::array<styleBox, kNbStyleBox> stylesBox_{};
  std::array<styleBitmap, kNbStyleBitmap> stylesBitmap_{};
  std::array<styleBitmapColor, kNbStyleBitmapColor> stylesBitmapColor_{};
  std::array<SurroundingBitmapsStyle, kNbSurroundingBitmapsStyle> stylesSurrounding_{};
  std::array<CyclicAnimationStyle, kNbCyclicAnimStyle> stylesCyclic_{};
};
