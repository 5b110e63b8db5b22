/*
 * Remembers which menu was asked for and on which viewport, and looks up named style records in
 * six fixed tables. Asking for a menu only records it, unless the console is paused: then KillMenu
 * closes it at once and the console resumes. The style methods are thin calls into four templates
 * shared by the tables, so a change to a lookup rule there reaches the other kinds of style as
 * well.
 */
#include "game/menus/MenuManager_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/GlobalScriptManager_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/missions/MissionManager_G.h"

namespace {

template <class Table>
long MenuStyleIndexOfName(const Table& table, const Name_K& name) {
  // Checked first because empty records carry the null name too: without this, the search would
  // return the first empty record.
  if (name.IsNull()) return -1;
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].name == name) return static_cast<long>(i);
  return -1;
}

// Compares addresses, not names, so an unnamed record still gets its index and a copy of a record
// gives -1.
template <class Table, class Style>
long MenuStyleIndexOfRecord(const Table& table, const Style* style) {
  for (size_t i = 0; i < table.size(); ++i)
    if (&table[i] == style) return static_cast<long>(i);
  return -1;
}

template <class Table>
auto* MenuStyleAt(Table& table, long index) {
  // The sign is tested before the cast, since -1 as size_t would be a huge number; -1 gives null,
  // so the result of a failed name search can be passed straight in.
  return index >= 0 && static_cast<size_t>(index) < table.size() ? &table[static_cast<size_t>(index)] : nullptr;
}

template <class Table>
auto* MenuStyleFirstEmpty(Table& table) {
  // Finding a record does not reserve it: the same one comes back until the caller gives it a
  // name.
  for (auto& style : table)
    if (style.name.IsNull()) return &style;
  // The cast is needed because auto* must deduce one type from both returns, and a bare nullptr
  // would not match.
  return static_cast<typename Table::value_type*>(nullptr);
}

}  // namespace

BaseObject_K* MenuManager_G::NewObject() { return NewObjectOf<MenuManager_G>(); }

MenuManager_G::MenuManager_G() { SetInitialGroup(kGroup); }

void MenuManager_G::ActiveInGameMenu(long viewport, MENU_TYPE type, MenuParams*) {
  activeMenu_ = type;
  lastMenu_ = type;
  viewport_ = viewport;
  // Without a paused console the menu recorded above stands until DeactivateDatas clears it or
  // another request replaces it.
  if (!gData.Cons || !gData.Cons->IsFlagEnable(CONSOLE_PAUSED)) return;
  KillMenu();
  gData.Cons->DisableFlag(CONSOLE_PAUSED);
}

void MenuManager_G::KillMenu() {
  // An owner that is a logic agent is told to end its pause; with another kind of owner, or none,
  // the manager clears its own record. AfterMenu follows in both cases, provided there is a
  // mission manager.
  if (auto* logic = dynamic_cast<LogicAgent_G*>(owner.GetPtr()))
    logic->StopPauseGame();
  else
    DeactivateDatas();
  ScriptManager_G* sm = global_script_manager_g::Sm();
  if (auto* missions = sm ? dynamic_cast<MissionManager_G*>(ResolveHandle_K(sm->GetMissionManager())) : nullptr)
    missions->AfterMenu();
}

void MenuManager_G::DeactivateDatas() {
  // lastMenu_ is left alone so that GetLastMenu still answers after the close.
  activeMenu_ = MENU_NONE;
  viewport_ = -1;
}

styleText* MenuManager_G::GetStyleTextByName(const Name_K& name) {
  return MenuStyleAt(stylesText_, MenuStyleIndexOfName(stylesText_, name));
}
long MenuManager_G::GetStyleTextIdByName(const Name_K& name) const { return MenuStyleIndexOfName(stylesText_, name); }
long MenuManager_G::GetIdStyleText(const styleText* style) const { return MenuStyleIndexOfRecord(stylesText_, style); }
styleText* MenuManager_G::GetStyleTextId(long index) { return MenuStyleAt(stylesText_, index); }
styleText* MenuManager_G::GetNextEmptyStyleText() { return MenuStyleFirstEmpty(stylesText_); }

styleBox* MenuManager_G::GetStyleBoxByName(const Name_K& name) {
  return MenuStyleAt(stylesBox_, MenuStyleIndexOfName(stylesBox_, name));
}
long MenuManager_G::GetStyleBoxIdByName(const Name_K& name) const { return MenuStyleIndexOfName(stylesBox_, name); }
long MenuManager_G::GetIdStyleBox(const styleBox* style) const { return MenuStyleIndexOfRecord(stylesBox_, style); }
styleBox* MenuManager_G::GetNextEmptyStyleBox() { return MenuStyleFirstEmpty(stylesBox_); }

styleBitmap* MenuManager_G::GetStyleBitmapByName(const Name_K& name) {
  return MenuStyleAt(stylesBitmap_, MenuStyleIndexOfName(stylesBitmap_, name));
}
long MenuManager_G::GetStyleBitmapIdByName(const Name_K& name) const {
  return MenuStyleIndexOfName(stylesBitmap_, name);
}
long MenuManager_G::GetIdStyleBitmap(const styleBitmap* style) const {
  return MenuStyleIndexOfRecord(stylesBitmap_, style);
}
styleBitmap* MenuManager_G::GetNextEmptyStyleBitmap() { return MenuStyleFirstEmpty(stylesBitmap_); }

styleBitmapColor* MenuManager_G::GetStyleBitmapColorByName(const Name_K& name) {
  return MenuStyleAt(stylesBitmapColor_, MenuStyleIndexOfName(stylesBitmapColor_, name));
}
long MenuManager_G::GetStyleBitmapColorIdByName(const Name_K& name) const {
  return MenuStyleIndexOfName(stylesBitmapColor_, name);
}
long MenuManager_G::GetIdStyleBitmapColor(const styleBitmapColor* style) const {
  return MenuStyleIndexOfRecord(stylesBitmapColor_, style);
}
styleBitmapColor* MenuManager_G::GetNextEmptyStyleBitmapColor() { return MenuStyleFirstEmpty(stylesBitmapColor_); }

SurroundingBitmapsStyle* MenuManager_G::GetSurroundingBitmapsStyleByName(const Name_K& name) {
  return MenuStyleAt(stylesSurrounding_, MenuStyleIndexOfName(stylesSurrounding_, name));
}
long MenuManager_G::GetSurroundingBitmapsStyleIdByName(const Name_K& name) const {
  return MenuStyleIndexOfName(stylesSurrounding_, name);
}
long MenuManager_G::GetIdSurroundingBitmapsStyle(const SurroundingBitmapsStyle* style) const {
  return MenuStyleIndexOfRecord(stylesSurrounding_, style);
}
SurroundingBitmapsStyle* MenuManager_G::GetNextEmptySurroundingBitmapsStyle() {
  return MenuStyleFirstEmpty(stylesSurrounding_);
}

CyclicAnimationStyle* MenuManager_G::GetCyclicAnimStyleByName(const Name_K& name) {
  return MenuStyleAt(stylesCyclic_, MenuStyleIndexOfName(stylesCyclic_, name));
}
long MenuManager_G::GetCyclicAnimStyleIdByName(const Name_K& name) const {
  return MenuStyleIndexOfName(stylesCyclic_, name);
}
CyclicAnimationStyle* MenuManager_G::GetNextEmptyCyclicAnimStyle() { return MenuStyleFirstEmpty(stylesCyclic_); }

// The records keep their places, so GetNextEmptyStyleText hands out index 0 again afterwards, with
// its old field values still in it.
void MenuManager_G::ResetStyles() {
  for (styleText& s : stylesText_) s.name = Name_K();
  for (styleBox& s : stylesBox_) s.name = Name_K();
}
