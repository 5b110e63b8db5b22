#pragma once
// The movie player.
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Memory_K.h"

class Movie_K : public MemObject_K {
 public:
  Movie_K() {
    HandleManager_K::SetStage(HandleManager_K::kMarkMovie, [] {
      if (gCore->MovieMgr) gCore->MovieMgr->MarkHandles();
    });
  }
  virtual ~Movie_K() = default;
  virtual bool Init() { return true; }
  virtual void Shut() {}
  // A movie holds no engine objects while none plays.
  virtual bool MarkHandles() { return true; }
};
