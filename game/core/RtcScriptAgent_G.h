#pragma once
// The game's cut-scene agent, running the cut-scene's script. For now its
// least form: made by name, it declares no behaviour of its own yet.
#include "engine/agents/RtcAgent_K.h"

class RtcScriptAgent_G : public RtcAgent_K {
  ABC_AGENT_CLASS(RtcAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
