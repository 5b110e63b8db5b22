#pragma once
// The games of the program: updated each frame after the material manager,
// sharing the renderer's first four viewports between the active ones, and
// owning the three camera manipulators of each of those viewports (user
// camera, camera occlusion, camera streaming).
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/program/Game_K.h"

class Viewport_K;

class GameManager_K : public MemObject_K {
 public:
  static constexpr long kViewports = 4;

  GameManager_K();
  virtual ~GameManager_K() = default;
  virtual void Update(float dt);
  bool MarkHandles();

  // False, with a console message, when the game could not be set up; a
  // world that has a game already keeps it (true).
  bool AddGame(const World_KHdl& world, const char* name, long nbPlayers, bool mono, Name_K cameraClass);
  // False for an id that names no game.
  bool RemoveGame(long id, bool removeResources);
  bool RemoveGame(const World_KHdl& world, bool removeResources);
  // Shows the game on nbVp viewports (-1: its own count) after those of the
  // other active games; false, with a console message, when they are not free.
  bool ActivateGame(long id, long nbVp);
  void DeactivateGame(long id);
  void ResetGame(long id);

  long GetGameCount() const { return games_.GetSize(); }
  Game_K* GetGame(long id) const;
  long GetGameId(const Game_KHdl& game) const;
  long GetGameIdByWorld(const World_KHdl& world) const;
  long GetGameFromViewPort(long vp) const;
  bool IsGamePlayer(const World_KHdl& world, long playerId, long& id) const;

  // Cut-scene slots of a game; false when the game or the slot is refused.
  bool SetRtc(long gameId, long count);
  bool SetRtc(long gameId, long slot, const Rtc_KHdl& rtc, Name_K className);
  bool StartRtc(long gameId, long slot, long vpOffset);
  bool ShutRtc(long gameId, long slot);

  // The players' positions and camera clip distances, while the debug flag
  // of the game display is set. Null: every viewport.
  void DebugDisplay(Viewport_K* viewport);

  const BaseObject_KHdl& GetCameraUser(long vp) const { return cameraUsers_[Vp(vp)]; }
  const BaseObject_KHdl& GetCameraOccluder(long vp) const { return cameraOccluders_[Vp(vp)]; }
  const BaseObject_KHdl& GetCameraStream(long vp) const { return cameraStreams_[Vp(vp)]; }

 private:
  static long Vp(long vp) { return vp >= 0 && vp < kViewports ? vp : 0; }
  // Viewports held by the active games other than except.
  long UsedViewports(const Game_K* except) const;
  // Binds the viewports to the game's world and shows the game on them.
  void Place(Game_K* game, long firstVp, long nbVp);
  static void SetRendererViewports(long count);

  BaseObject_KHdl cameraUsers_[kViewports];

 public:
  // Viewport i shows its user camera instead of the game camera.
  uint8_t userCameraOn[kViewports] = {};

 private:
  DynArray_K<Game_KHdl, 8, 1, 1, 4> games_;
  BaseObject_KHdl cameraOccluders_[kViewports];
  BaseObject_KHdl cameraStreams_[kViewports];

 public:
  bool paused = false;
};

// Registers the game manager's console commands, after those of the games.
void RegisterGameMgrCommand();
