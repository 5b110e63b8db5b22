#pragma once
// The streaming agent through which levels are read. For now its least form:
// made by name, it declares no behaviour of its own yet.
#include "engine/agents/StreamAgent_K.h"

class StreamGameAgent_G : public StreamAgent_K {
  ABC_AGENT_CLASS(StreamAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
