#pragma once
// The streaming agent through which levels and characters are read
// ("OpenBF ... StreamGameAgent_G"): the engine's stream agent with a category
// holder of its own, looked at before the engine's.
#include "engine/agents/StreamAgent_K.h"

class StreamGameAgent_G : public StreamAgent_K {
  ABC_AGENT_CLASS(StreamAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
