#pragma once
// The cut-scene player of scripted cut-scenes, with lip sync. For now its
// least form: made by name, it does nothing yet.
#include "engine/animation/RtcPlayer_K.h"

class RtcScripted_G : public RtcPlayer_K {
 public:
  static BaseObject_K* NewObject();
};
