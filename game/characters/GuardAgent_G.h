#pragma once
// A guard. For now it keeps the list of registered guards, which the players'
// head look scans, and its "KILLS" setting; what it sees and catches comes
// later.
#include <cstdint>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/core/DynPtrArray_K.h"

class GuardAgent_G : public AnimatedAgent_K {
  ABC_AGENT_CLASS(AnimatedAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  ~GuardAgent_G() override;
  void RegisterWithGame(Game_KHdl& game) override;
  void UnRegisterFromGame(Game_KHdl& game) override;

  // The guards registered with a game, each once.
  static DynPtrArray_K<GuardAgent_G*, 8, 4> instances;

  // A guard that kills the player it catches.
  uint8_t kills = 0;

 private:
  void RemoveFromList();
};
