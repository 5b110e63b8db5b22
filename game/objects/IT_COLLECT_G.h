#pragma once
// A collectable. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "game/objects/ObjectAgent_G.h"

class IT_COLLECT_G : public ObjectAgent_G {
  ABC_AGENT_CLASS(ObjectAgent_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
