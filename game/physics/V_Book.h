#pragma once
// A floating book ridden like the raft. For now its least form: made by name,
// it declares no behaviour of its own yet.
#include "game/physics/V_RAFT.h"

class V_Book : public V_RAFT {
  ABC_AGENT_CLASS(V_RAFT)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
