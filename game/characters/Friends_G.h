#pragma once
// A friendly character: a creature with the friends' mover. Its keyword
// commands come later; for now it makes its mover and marks its kind.
#include "game/creatures/Creatures_G.h"

class Friends_G : public Creatures_G {
  ABC_AGENT_CLASS(Creatures_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  Friends_G();
  void Init() override;

 protected:
  // The mover class of this kind of character.
  virtual const char* MoverClass() const { return "FriendsMove_G"; }
};
