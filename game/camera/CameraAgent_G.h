#pragma once
// The camera agent of a player's viewport. For now its least form: made by
// name, it declares no behaviour of its own yet.
#include "engine/agents/CameraAgent_K.h"

class CameraAgent_G : public CameraAgent_K {
  ABC_AGENT_CLASS(CameraAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
