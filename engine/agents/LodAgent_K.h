#pragma once
// The agent of a level-of-detail object that moves: its mover carries the
// node, and as an animated agent it plays the animations of its class on the
// node's skeleton. Games use it for players whose own agent class does not
// exist. For now it holds the player, team, input and viewport numbers and
// its mover; throwing and breaking come with their classes.
#include <cstdint>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/agents/ObjectsGame_K.h"

class LodAgent_K : public AnimatedAgent_K {
  ABC_AGENT_CLASS(AnimatedAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  LodAgent_K();

  void Init() override;
  bool MarkHandles() override;
  void UseNode(Node_KHdl& node) override;
  // The mover, not the node manipulator, updates the node.
  void RegisterWithGame(Game_KHdl& game) override;
  void Suspend() override;
  void Restore() override;

  void SetPlayerId(long id) { playerId_ = id; }
  void SetTeamId(long id) { teamId_ = id; }
  void SetInputId(long id) { inputId_ = id; }
  void SetViewportId(long id) { viewportId_ = id; }
  long GetPlayerId() const { return playerId_; }
  long GetTeamId() const { return teamId_; }
  long GetInputId() const { return inputId_; }
  long GetViewportId() const { return viewportId_; }
  LodMove_KHdl& GetMover() { return mover_; }

 private:
  LodMove_KHdl mover_;
  long playerId_ = -1;
  long teamId_ = -1;
  long inputId_ = -1;
  long viewportId_ = -1;
};
