#pragma once
// What the scene asks of the games above it: the world a game plays and its
// name, the agents of a subtree that joins or leaves a game, the game a
// viewport shows and the streaming around a point. A game, and the game
// manager, install the program's answers when they are created; without
// them the scene knows no game.
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/World_K.h"

class Node_K;

class SceneGames_K {
 public:
  virtual ~SceneGames_K() = default;
  // The null handle (or "") for a handle that names no game.
  virtual World_KHdl GetWorld(const BaseObject_KHdl& game) = 0;
  virtual const char* GetGameName(const BaseObject_KHdl& game) = 0;
  virtual void InitAgent(const BaseObject_KHdl& game, Node_K* root, bool sons, bool brothers) = 0;
  virtual void ReleaseAgent(const BaseObject_KHdl& game, Node_K* root, bool sons, bool brothers) = 0;
  // The game of the viewport (the null handle for none).
  virtual BaseObject_KHdl GetGameOfViewport(long viewport) = 0;
  // The game streams around the point.
  virtual void Stream(const BaseObject_KHdl& game, const Vec3f& point) = 0;
  // The game's lists of manipulators: a node's, and an animation player's
  // (declare true adds, false takes out).
  virtual void DeclareNodeManipulator(const BaseObject_KHdl& game, const BaseObject_KHdl& node, bool declare) = 0;
  virtual void DeclareSkelManipulator(const BaseObject_KHdl& game, const BaseObject_KHdl& player, bool declare) = 0;
  // An object's mover (declare true adds, false takes out).
  virtual void DeclareObjectManipulator(const BaseObject_KHdl& game, const BaseObject_KHdl& mover, bool declare) = 0;

  // A particle effect's player (declare true adds, false takes out).
  virtual void DeclareParticlesManipulator(const BaseObject_KHdl& game, const BaseObject_KHdl& player,
                                           bool declare) = 0;
  // The game's players: how many, and the mover of a slot (null outside).
  virtual long GetPlayerCount(const BaseObject_KHdl& game) = 0;
  virtual BaseObject_KHdl GetPlayerMover(const BaseObject_KHdl& game, long slot) = 0;
  // Suspends (or restores) the whole game, or the camera of one viewport.
  virtual void SuspendGame(const BaseObject_KHdl& game, bool suspend) = 0;
  virtual void SuspendVpCamera(const BaseObject_KHdl& game, long viewport, bool suspend) = 0;
  // Sends a message to the game's agents of the mask; how many took it.
  virtual long SendMessage(const BaseObject_KHdl& game, unsigned long mask, const BaseObject_KHdl& sender, int msg,
                           float f) = 0;

  static SceneGames_K* Get();
  static void Install(SceneGames_K* games);
};
