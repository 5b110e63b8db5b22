#pragma once
// The agent of characters and dynamic objects: a throwable agent whose mover
// is a level-of-detail mover (class flag 0x10: a vehicle mover), with the
// player, team, viewport and input hooks that the game's agent classes give
// their meaning. Games also use it for players whose own agent class does
// not exist: until those classes come, it keeps the ids it is given, since
// the game and "PlayerGotoCoord" read the viewport id of such a player.
#include "engine/agents/LodMove_K.h"
#include "engine/agents/Throwable_K.h"

class LodAgent_K : public Throwable_K {
  ABC_AGENT_CLASS(Throwable_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  LodAgent_K();
  ~LodAgent_K() override;

  void Init() override;

  virtual void SetPlayerId(long id) { playerId_ = id; }
  virtual void SetTeamId(long id) { teamId_ = id; }
  virtual void SetViewportId(long id) { viewportId_ = id; }
  virtual long GetViewportId() const { return viewportId_; }
  virtual void SetInputId(long id) { inputId_ = id; }
  virtual long GetInputId() const { return inputId_; }
  long GetPlayerId() const { return playerId_; }
  long GetTeamId() const { return teamId_; }
  // The mover as a level-of-detail mover; null for any other.
  LodMove_KHdl GetMover() const { return LodMove_KHdl(mover_); }

 private:
  long playerId_ = -1;
  long teamId_ = -1;
  long inputId_ = -1;
  long viewportId_ = -1;
};
