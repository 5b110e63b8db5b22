/*
 * Lists the game's core classes for the engine, pairing the text name of each one with the static
 * functions that build it. Managers, data records and effects go through ProvideGameClass_G with a
 * factory alone. Agent classes go through ProvideGameAgentClass_G, which also takes their class
 * initialiser and the address of their static categories. The list itself creates no object: it
 * passes function pointers and addresses on.
 */
#include "game/core/CoreClasses_G.h"

#include "engine/platform/InGameDatas_K.h"
#include "game/core/GameClassFactories_G.h"
#include "game/core/BaseAgent_G.h"
#include "game/core/CharsData_G.h"
#include "game/core/DialogGroup_G.h"
#include "game/core/CreaturesMgr_G.h"
#include "game/core/GameLogicAgent_G.h"
#include "game/core/GameParticleMgr_G.h"
#include "game/core/Game_SoundMgr.h"
#include "game/core/IT_SOUND.h"
#include "game/core/IT_SOURCEENERGYMove_G.h"
#include "game/core/InGameFX_G.h"
#include "game/core/ItemMgr_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelManipulator_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/LogicLevel_G.h"
#include "game/core/MenuLogicAgent_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/PersoLight_G.h"
#include "game/core/ProGroundMgr_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/RtcScripted_G.h"
#include "game/core/StreamGameAgent_G.h"

// A new core class needs its header above and one line here. The text is a key in its own right:
// the compiler does not check it against the class beside it, so a misspelt name still builds.
void ProvideCoreClasses_G() {
  ProvideGameClass_G("IT_SOURCEENERGYMove_G", IT_SOURCEENERGYMove_G::NewObject);
  ProvideGameClass_G("ProGroundMgr_G", ProGroundMgr_G::NewObject);
  ProvideGameClass_G("Game_SoundMgr", Game_SoundMgr::NewObject);
  ProvideGameClass_G("GameParticleMgr_G", GameParticleMgr_G::NewObject);
  ProvideGameClass_G("CreaturesMgr_G", CreaturesMgr_G::NewObject);
  ProvideGameClass_G("RtcScripted_G", RtcScripted_G::NewObject);
  ProvideGameClass_G("MusicManager_G", MusicManager_G::NewObject);
  ProvideGameClass_G("ItemMgr_G", ItemMgr_G::NewObject);
  ProvideGameClass_G("LevelData_G", LevelData_G::NewObject);
  // Decl_AddCharacter asks the class manager for this class by the same text, so the two strings
  // must change together.
  ProvideGameClass_G("CharsData_G", CharsData_G::NewObject);
  ProvideGameClass_G("DialogGroup_G", DialogGroup_G::NewObject);
  // The base of the game's displays is the engine's own interface object.
  ProvideGameClass_G("InGameDatas_K", InGameDatas_K::NewObject);
  ProvideGameClass_G("LevelAdvancement_G", LevelAdvancement_G::NewObject);
  ProvideGameClass_G("LogicLevel_G", LogicLevel_G::NewObject);
  ProvideGameClass_G("InGameFX_G", InGameFX_G::NewObject);
  ProvideGameClass_G("PersoLight_G", PersoLight_G::NewObject);
  ProvideGameClass_G("LevelManipulator_G", LevelManipulator_G::NewObject);
  // From here on the classes are agents. Their categories are passed by address, so the static
  // member itself is shared rather than its present value.
  ProvideGameAgentClass_G("BaseAgent_G", BaseAgent_G::NewObject, BaseAgent_G::InitClass, &BaseAgent_G::categories);
  ProvideGameAgentClass_G("IT_SOUND", IT_SOUND::NewObject, IT_SOUND::InitClass, &IT_SOUND::categories);
  ProvideGameAgentClass_G("RtcScriptAgent_G", RtcScriptAgent_G::NewObject, RtcScriptAgent_G::InitClass, &RtcScriptAgent_G::categories);
  ProvideGameAgentClass_G("LogicAgent_G", LogicAgent_G::NewObject, LogicAgent_G::InitClass, &LogicAgent_G::categories);
  ProvideGameAgentClass_G("MenuLogicAgent_G", MenuLogicAgent_G::NewObject, MenuLogicAgent_G::InitClass, &MenuLogicAgent_G::categories);
  ProvideGameAgentClass_G("GameLogicAgent_G", GameLogicAgent_G::NewObject, GameLogicAgent_G::InitClass, &GameLogicAgent_G::categories);
  ProvideGameAgentClass_G("LevelAgent_G", LevelAgent_G::NewObject, LevelAgent_G::InitClass, &LevelAgent_G::categories);
  ProvideGameAgentClass_G("StreamGameAgent_G", StreamGameAgent_G::NewObject, StreamGameAgent_G::InitClass, &StreamGameAgent_G::categories);
}
