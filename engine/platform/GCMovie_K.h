#pragma once
// The console's movie player.
#include "engine/platform/Movie_K.h"

class GCMovie_K : public Movie_K {
 public:
  bool Init() override { return true; }
};
