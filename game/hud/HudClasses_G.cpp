/*
 * Gives the core a factory by name for each display class made here, along with the tester's
 * command and a hook for the text display.
 */
#include "game/hud/HudClasses_G.h"

#include "game/core/GameClassFactories_G.h"
#include "game/core/GameHooks_G.h"
#include "game/hud/ActionHelper_G.h"
#include "game/hud/AutoCompletion_G.h"
#include "game/hud/GlobalInGameDatas_G.h"
#include "game/hud/InGameCreatures_G.h"
#include "game/hud/InGamePlayer_G.h"
#include "game/hud/LoadingDraw_C.h"
#include "game/hud/PermanentDraw.h"
#include "game/hud/TextGameDraw_G.h"

void ProvideHudClasses_G() {
  // The hook takes a plain BaseObject_K, which spares the core any knowledge of TextGameDraw_G. A
  // null pointer or an object of another class fails the cast and is left alone.
  GetGameHooks_G().minimizeTextDraw = [](BaseObject_K* textDraw) {
    if (auto* draw = dynamic_cast<TextGameDraw_G*>(textDraw)) draw->Minimize();
  };
  ProvideGameClass_G("GlobalInGameDatas_G", GlobalInGameDatas_G::NewObject);
  ProvideGameClass_G("InGamePlayer_G", InGamePlayer_G::NewObject);
  ProvideGameClass_G("InGameCreatures_G", InGameCreatures_G::NewObject);
  ProvideGameClass_G("LoadingDraw_C", LoadingDraw_C::NewObject);
  ProvideGameClass_G("TextGameDraw_G", TextGameDraw_G::NewObject);
  ProvideGameClass_G("ActionHelper_G", ActionHelper_G::NewObject);
  ProvideGameClass_G("PermanentDraw", PermanentDraw::NewObject);
  AutoCompletion_G::ProvideCommand();
}
