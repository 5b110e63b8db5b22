#pragma once
// An enemy: a friend-like character that the player's attacks hurt. Its
// keyword settings and AI commands come later; for now it marks its kind and
// says it is an enemy.
#include "game/characters/Friends_G.h"

class Enemies_G : public Friends_G {
  ABC_AGENT_CLASS(Friends_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  Enemies_G();
  bool IsEnemy() override { return true; }

 protected:
  const char* MoverClass() const override { return "EnemiesMove_G"; }
};
