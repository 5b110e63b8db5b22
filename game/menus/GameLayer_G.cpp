#include "game/menus/GameLayer_G.h"

#include "game/characters/Player_G.h"
#include "game/creatures/Creatures_G.h"

#include "game/camera/CameraClasses_G.h"
#include "game/camera/RtcForCore_G.h"
#include "game/characters/CharacterClasses_G.h"
#include "game/characters/CharactersForCreatures_G.h"
#include "game/characters/CharactersForHits_G.h"
#include "game/core/CoreClasses_G.h"
#include "game/core/GameProgram_G.h"
#include "game/creatures/CreatureClasses_G.h"
#include "game/hud/HudClasses_G.h"
#include "game/menus/GameFlowForCore_G.h"
#include "game/menus/LevelFlowForCore_G.h"
#include "game/menus/MenuClasses_G.h"
#include "game/menus/MenuCommands_G.h"
#include "game/missions/MissionClasses_G.h"
#include "game/objects/ObjectClasses_G.h"
#include "game/objects/ObjectsForCreatures_G.h"
#include "game/objects/WorldForCore_G.h"
#include "game/physics/PhysicsClasses_G.h"
#include "game/physics/PhysicsForCreatures_G.h"

void ProvideGameClasses_G() {
  ProvideCoreClasses_G();
  ProvideCreatureClasses_G();
  ProvideCharacterClasses_G();
  ProvideCameraClasses_G();
  ProvidePhysicsClasses_G();
  ProvideObjectClasses_G();
  ProvideMissionClasses_G();
  ProvideHudClasses_G();
  ProvideMenuClasses_G();
  ProvideMenuCommands_G(RegisterMenuCommand);
}

namespace {
// The creatures reach the physics and the objects above them through these
// answers, installed before any creature exists and removed at the close.
void InitGameLayer() {
  GameProgramInit();
  PhysicsForCreatures_G::Install();
  ObjectsForCreatures_G::Install();
  CharactersForCreatures_G::Install();
  CharactersForHits_G::Install();
  WorldForCore_G::Install();
  // The cut-scene agent of the core reaches the creatures and the camera.
  RtcForCore_G::Install();
  // The game flow commands reach the missions, the players and the menus.
  GameFlowForCore_G::Install();
  // The logic agents and the level agent reach the players, the missions,
  // the creatures and the cut-scene agent.
  LevelFlowForCore_G::Install();
}

void CloseGameLayer() {
  LevelFlowForCore_G::Uninstall();
  GameFlowForCore_G::Uninstall();
  RtcForCore_G::Uninstall();
  WorldForCore_G::Uninstall();
  CharactersForCreatures_G::Uninstall();
  CharactersForHits_G::Uninstall();
  ObjectsForCreatures_G::Uninstall();
  PhysicsForCreatures_G::Uninstall();
  // Agents the program did not delete before it closes (one a cut-scene
  // still held, say) leave the class-wide lists now, while their memory can
  // still be given back.
  Player_G::FlushPlayers();
  Creatures_G::FlushInstances();
  FlushObjectLists_G();
  GameProgramClose();
}
}  // namespace

GameLayer_K GameLayer_G() {
  ProvideGameClasses_G();
  GameLayer_K layer;
  layer.GetFlagsFromGame = GetFlagsFromGame;
  layer.RegisterGameClasses = RegisterGameClasses;
  layer.GameProgramInit = InitGameLayer;
  layer.RegisterGameCommands = RegisterGameCommands;
  layer.GameProgramClose = CloseGameLayer;
  return layer;
}
