#pragma once
// An enemy. For now its least form: made by name, it declares no behaviour of
// its own yet.
#include "game/characters/Friends_G.h"

class Enemies_G : public Friends_G {
  ABC_AGENT_CLASS(Friends_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
