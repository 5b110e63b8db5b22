// The creatures' debug switches: "FreezeTheCons", on the console and as a
// cheat item of the debug menu, stops the enemies' patterns.
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/PopupMenu_K.h"
#include "game/creatures/CreatureClasses_G.h"
#include "game/creatures/PCom_K.h"

namespace {

constexpr int32_t kFreezeItem = 40133;

bool FreezeTheCons() {
  FLAG_FreezeTheCons = FLAG_FreezeTheCons ? 0 : 1;
  return true;
}

void ItemProc_Freeze(PopupItem_K*) { FreezeTheCons(); }

void ItemState_Freeze(PopupItem_K* item) { item->state = FLAG_FreezeTheCons ? 1 : 0; }

}  // namespace

void RegisterCreatureCommands_G() {
  if (!gData.Cons) return;
  gData.Cons->AddCommand("FreezeTheCons", FreezeTheCons, "No Comment");
  PopupMenu_K* popup = gData.Cons->GetPopupMenu();
  if (!popup || popup->FindItem(kFreezeItem)) return;
  popup->PushSubItem("Game");
  popup->PushSubItem("Cheats");
  popup->AddItem(kFreezeItem, "Freeze the Cons    (fzc)", ItemProc_Freeze, ItemState_Freeze, 0, nullptr);
  popup->PopSubItem();
  popup->PopSubItem();
}
