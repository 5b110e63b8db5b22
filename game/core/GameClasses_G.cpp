/*
 * Holds a constant table of class rows and registers them one after another with the class
 * manager. For each row it looks up the factory that was given for the class the row builds, then
 * passes on the name, the parent and that factory. The factories are fetched at this moment, so
 * the folders that own the classes must have given theirs before the registration runs.
 */
#include "game/core/GameClasses_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/program/Globals.h"
#include "game/core/GameClassFactories_G.h"

namespace {

// A parent is only a name here, so a row may stand before the row of its parent: PlayerMove_G
// names FriendsMove_G, which comes two rows later.
const GameClassRow_G kRows[] = {
    // The engine's game manager makes its free cameras under this name.
    {"CameraUser_K", "Manipulator_K", "CameraUser_C"},
    {"PlayerMove_G", "FriendsMove_G", "PlayerMove_G"},
    {"CreaturesMove_G", "LodMove_K", "CreaturesMove_G"},
    {"FriendsMove_G", "CreaturesMove_G", "FriendsMove_G"},
    // Enemies move as friends do: there is no mover of their own.
    {"EnemiesMove_G", "FriendsMove_G", "FriendsMove_G"},
    {"CameraMove_G", "CameraEngineZone", "CameraMove_G"},
    {"PhysicObj_G", "LodMove_K", "PhysicObj_G"},
    {"IT_BallMove_G", "PhysicObj_G", "IT_BallMove_G"},
    {"IT_DYNOBJMove_G", "PhysicObj_G", "IT_DYNOBJMove_G"},
    {"IT_FishMove_G", "IT_DYNOBJMove_G", "IT_FishMove_G"},
    {"V_RaftMove", "PhysicObj_G", "V_RaftMove"},
    {"PhysicWorld_G", "ObjectGame_K", "PhysicWorld_G"},
    {"ProGroundMgr_G", "ObjectGame_K", "ProGroundMgr_G"},
    {"Game_SoundMgr", "ObjectGame_K", "Game_SoundMgr"},
    {"GameParticleMgr_G", "ObjectGame_K", "GameParticleMgr_G"},
    {"CreaturesMgr_G", "ObjectGame_K", "CreaturesMgr_G"},
    // A plain interface object of the engine's, parent of the game's displays.
    {"BaseInGameDatas_G", "InGameDatas", "InGameDatas_K"},
    {"GlobalInGameDatas_G", "BaseInGameDatas_G", "GlobalInGameDatas_G"},
    {"InGamePlayer_G", "BaseInGameDatas_G", "InGamePlayer_G"},
    {"InGameCreatures_G", "InGameDatas", "InGameCreatures_G"},
    {"MenuManager_G", "BaseInGameDatas_G", "MenuManager_G"},
    {"LoadingDraw_C", "ManipulatorDraw", "LoadingDraw_C"},
    {"PermanentDraw", "ManipulatorDraw", "PermanentDraw"},
    {"TextGameDraw_G", "ManipulatorSceneDraw_K", "TextGameDraw_G"},
    {"ActionHelper_G", "ManipulatorSceneDraw_K", "ActionHelper_G"},
    {"FootPrints_G", "ManipulatorSceneDraw_K", "FootPrints_G"},
    {"Ropes_G", "ManipulatorSceneDraw_K", "Ropes_G"},
    {"PointJump_G", "Manipulator_K", "PointJump_G"},
    {"Smell_G", "ManipulatorSceneDraw_K", "Smell_G"},
    {"IT_Condition", "Manipulator_K", "IT_Condition"},
    {"LiquidFlow_G", "ManipulatorSceneDraw_K", "LiquidFlow_G"},
    {"PaddleChecker_G", "Manipulator", "PaddleChecker_G"},
    {"IT_COLLECTMove_G", "ObjectMove", "IT_COLLECTMove_G"},
    {"IT_SOURCEENERGYMove_G", "ObjectMove", "IT_SOURCEENERGYMove_G"},
    {"RtcScripted_G", "RtcPlayer", "RtcScripted_G"},
    {"MemoryCardManager_C", "Manipulator", "MemoryCardManager_C"},
    {"VibrationManager_C", "Manipulator", "VibrationManager_C"},
    {"MusicManager_G", "Manipulator", "MusicManager_G"},
    {"ThrownMove_G", "PhysicObj_G", "ThrownMove_G"},
    {"LinkedThrownMove_G", "ThrownMove_G", "LinkedThrownMove_G"},
    {"ItemMgr_G", "ObjectGame_K", "ItemMgr_G"},
    {"EnemyGenerator_G", "ObjectGame_K", "EnemyGenerator_G"},
    {"LevelData_G", "BaseObject_K", "LevelData_G"},
    {"CharsData_G", "BaseObject_K", "CharsData_G"},
    {"LevelAdvancement_G", "BaseObject_K", "LevelAdvancement_G"},
    {"LogicLevel_G", "BaseObject_K", "LogicLevel_G"},
    {"VolumeDelayedStartMove_G", "Manipulator", "VolumeDelayedStartMove_G"},
    {"IT_CarryingMove", "ObjectThrow_K", "IT_CarryingMove"},
    {"InGameFX_G", "ManipulatorSceneDraw_K", "InGameFX_G"},
    {"PersoLight_G", "Manipulator", "PersoLight_G"},
    {"CreaturesBoneManip", "Manipulator", "CreaturesBoneManip"},
    {"IT_BreakMove", "Manipulator", "IT_BreakMove"},
    {"MissionManager_G", "Manipulator", "MissionManager_G"},
    {"CreaturesGroupMove_G", "ObjectMove_K", "CreaturesGroupMove_G"},
    {"IT_LinkObjMove", "PhysicObj_G", "IT_LinkObjMove"},
    {"IT_LinkHameconMove", "IT_LinkObjMove", "IT_LinkHameconMove"},
    {"IT_BallWalkMove_G", "LodMove_K", "IT_BallWalkMove_G"},
    {"LevelManipulator_G", "Manipulator", "LevelManipulator_G"},
    {"WanderingPath_G", "BaseObject_K", "WanderingPath_G"},
    {"DravenuMove", "LodMove_K", "DravenuMove"},
    {"GuardMove_G", "Manipulator", "GuardMove_G"},
    {"DialogGroup_G", "BaseObject_K", "DialogGroup_G"},
};

}  // namespace

const GameClassRow_G* GetGameClassRows(long& count) {
  // The count follows from the size of the array, so a row can be added without changing a number
  // elsewhere. The rows are static and stay owned by this table.
  count = static_cast<long>(sizeof kRows / sizeof kRows[0]);
  return kRows;
}

void RegisterGameClasses() {
  // Without a class manager nothing is registered and nothing is reported.
  if (!gData.ClassMgr) return;
  for (const GameClassRow_G& row : kRows) {
    const Name_K builds(row.builds);
    // The lookup goes by the built class, not by the registered name: the row EnemiesMove_G asks
    // for FriendsMove_G, so one given factory serves both movers. A class given as an agent yields
    // null here, as the lookup answers for plain classes.
    const ClassFactory_K factory = FindGameClass_G(builds);
    if (!factory)
      ConsoleSink_K::PrintErrorString(0, "RegisterGameClasses: no factory was given for %s", row.builds);
    // The row is registered even when its factory is null, so its name and parent still reach the
    // class manager; the error line above is what tells that the factory is absent.
    gData.ClassMgr->RegisterClass(row.name, row.parent, factory);
  }
}
