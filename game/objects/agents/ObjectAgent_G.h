#pragma once
// The base agent of the collectables: a game agent whose mover is the
// collectable's own (IT_COLLECTMove_G) in place of the level-of-detail one,
// that pulses and spins while it idles, and that a player takes.
#include "game/core/BaseAgent_G.h"

class Player_G;

class ObjectAgent_G : public BaseAgent_G {
  ABC_AGENT_CLASS(BaseAgent_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  // The kind bit of an object agent.
  static constexpr uint32_t kKindObject = 0x40000;

  // The message a taken object sends itself.
  static constexpr int kMsgCollected = 109;

  ObjectAgent_G();
  void Init() override;
  // Taken by the player: its node (alone, not its sons) hides, and it tells
  // itself with message 109. Collectables replace it.
  virtual void Collected(Player_G* player);

  // While it idles its scale pulses and it turns about the vertical axis.
  bool pulse = true;
  bool spin = true;
};
