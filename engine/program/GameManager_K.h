#pragma once
// The games of the program: updated each frame after the material manager,
// and sharing the renderer's first four viewports between the active ones.
// For now it adds, activates and deactivates games and answers the lookups
// the console commands need; removal, cut-scenes and the per-viewport camera
// manipulators come with their classes.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/program/Game_K.h"

class GameManager_K : public MemObject_K {
 public:
  static constexpr long kViewports = 4;

  virtual ~GameManager_K() = default;
  virtual void Update(float dt);
  bool MarkHandles();

  // False, with a console message, when the game could not be set up; a
  // world that has a game already keeps it (true).
  bool AddGame(const World_KHdl& world, const char* name, long nbPlayers, bool mono, Name_K cameraClass);
  // Shows the game on nbVp viewports (-1: its own count) after those of the
  // other active games; false, with a console message, when they are not free.
  bool ActivateGame(long id, long nbVp);
  void DeactivateGame(long id);

  long GetGameCount() const { return games_.GetSize(); }
  Game_K* GetGame(long id) const;
  long GetGameId(const Game_KHdl& game) const;
  long GetGameIdByWorld(const World_KHdl& world) const;
  long GetGameFromViewPort(long vp) const;
  bool IsGamePlayer(const World_KHdl& world, long playerId, long& id) const;

  bool paused = false;
  // Viewport i shows its user camera instead of the game camera.
  uint8_t userCameraOn[4] = {};

 private:
  DynArray_K<Game_KHdl, 8, 1, 1, 4> games_;
};

// Registers the game manager's console commands.
void RegisterGameMgrCommand();
