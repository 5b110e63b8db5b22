#pragma once
// The base agent of the collectables: a game agent whose mover is the
// collectable's own (IT_COLLECTMove_G) in place of the level-of-detail one.
#include "game/core/BaseAgent_G.h"

class ObjectAgent_G : public BaseAgent_G {
  ABC_AGENT_CLASS(BaseAgent_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  // The kind bit of an object agent.
  static constexpr uint32_t kKindObject = 0x40000;

  ObjectAgent_G();
  void Init() override;
};
