#pragma once
// The console's movie player: it also offers the caution video as a command
// and plays story videos through PlayMovie.
#include "engine/platform/Movie_K.h"

class GCMovie_K : public Movie_K {
 public:
  bool Init() override;
  bool PlayMovie(const char* path, unsigned long flags) override;
};
