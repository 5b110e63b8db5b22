#pragma once
// The calls that the game's script manager makes into the game folders above
// it (characters, camera, head-up display, objects) while levels load, run
// and go. Each folder fills in its own when its classes are registered; an
// empty slot is skipped.
class ABC_Agent;
class BaseObject_K;
#include "engine/agents/AgentSeams_K.h"

class BitArray_K;
class Game_K;
class Node_K;

struct LevelHooks_G {
  // The enemy generator of a game: forget every enemy, make the spawn points
  // of a subtree, forget those of a subtree about to go.
  void (*flushEnemies)(BaseObject_K* generator) = nullptr;
  void (*parseEnemies)(BaseObject_K* generator, Node_K* node) = nullptr;
  void (*enemiesStreamRemoving)(BaseObject_K* generator, Node_K* node) = nullptr;
  // The rumble manager: play a pattern for a player, stop one player's, stop all.
  void (*playVibration)(BaseObject_K* mgr, ABC_Agent* player, long pattern, unsigned char strength) = nullptr;
  void (*stopVibration)(BaseObject_K* mgr, ABC_Agent* player) = nullptr;
  void (*stopAllVibrations)(BaseObject_K* mgr) = nullptr;
  // The menus' sound bank: play or stop one of its sounds by number.
  void (*playMenuSound)(long sound) = nullptr;
  void (*stopMenuSound)(long sound) = nullptr;
  // A player asked whether its head-up display must be drawn.
  void (*updateNeedToBeDrawn)(ABC_Agent* player) = nullptr;
  // The friend characters, in order.
  long (*friendCount)() = nullptr;
  ABC_Agent* (*friendAt)(long i) = nullptr;
  // A camera command without record to the camera mover of a camera agent.
  void (*cameraCommand)(ABC_Agent* camera, long id) = nullptr;
  // A fade of the shared head-up display, from or to black.
  void (*fade)(bool toBlack, float seconds) = nullptr;
  // The platforms' default animation length, which the platform clock follows.
  float* platformDuration = nullptr;
  // Asks a player's mover to teleport to a position on its next update.
  void (*teleportPlayer)(ABC_Agent* player, const float to[3]) = nullptr;
  // The mission manager: a level is about to be played (its index); the
  // player lost a life.
  void (*levelWillChange)(long level) = nullptr;
  // Whether a mission forbids the loading screen of the level about to be
  // played (asked once per level played).
  bool (*missionForbidLoadingScreen)() = nullptr;
  void (*playerLifeDecreased)() = nullptr;
  // Every collectable flying to the player stops.
  void (*resetAllGotoPlayer)(ABC_Agent* player) = nullptr;
  // A game shown again after being hidden: its awake characters move again
  // (hiding a game stops every mover; showing it restarts only the players').
  void (*gameShownAgain)(const Game_K* game) = nullptr;
  // A level-wide service of the objects (conditions, ropes, jump points,
  // smell trails, liquid flows, wandering paths): reads a game's world as
  // the game is activated, lets go of what it read as the game goes.
  void (*serviceSharedDataInit)(BaseObject_K* service, const Game_KHdl& game) = nullptr;
  void (*serviceMinimize)(BaseObject_K* service) = nullptr;
  // Once the services have read an activated game: the condition objects
  // hear of every mission volume whose mission is already won.
  void (*wonMissionConditions)() = nullptr;
  // A game reset: the breakables, carried objects and switches reset once
  // more, in their lists' order.
  void (*resetObjects)() = nullptr;
  // A level loaded from a save: the collectables taken and the breakables
  // broken, by their save bits.
  void (*objectsFromSave)(const BitArray_K& collected, const BitArray_K& broken) = nullptr;
};

LevelHooks_G& GetLevelHooks_G();
