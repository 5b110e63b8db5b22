#pragma once
// The movie player: starts videos by path as draw manipulators over the
// screen, keeps them oldest first, and passes pause, skip and retry to them.
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/platform/GCMovieManipulator_K.h"

class DrawInfo_K;

class Movie_K : public MemObject_K {
 public:
  Movie_K() {
    HandleManager_K::SetStage(HandleManager_K::kMarkMovie, [] {
      if (gCore->MovieMgr) gCore->MovieMgr->MarkHandles();
    });
  }
  virtual ~Movie_K();
  virtual bool Init();
  virtual void Shut();
  virtual bool Play(const char* path, unsigned long flags);
  virtual void Pause(bool paused);
  virtual void Skip(float fadeLength);
  virtual const char* GetExtension() { return "BIK"; }
  virtual bool PlayMovie(const char*, unsigned long) { return true; }
  virtual void StopMovie() {}
  virtual void SwitchFullScreen() {}
  virtual void DisplayChanged() {}
  virtual void PaintVideo() {}
  virtual bool MarkHandles();
  virtual void Update(float) {}
  virtual void Draw(DrawInfo_K&) {}
  virtual void RemoveManip(const GCMovieManipulator_KHdl& handle);

  bool IsPlaying() const;
  unsigned long GetLastError() const;
  void Retry();
  GCMovieManipulator_KHdl GetMovie(const char* name) const;
  // Chooses the caution video by language and video standard and plays it.
  bool PlayCautionMovie();

  float GetVolume() const { return volume_; }
  const float (&GetColor() const)[4] { return color_; }

 protected:
  DynArray_K<GCMovieManipulator_KHdl, 8> manips_;
  float volume_ = 1.0f;
  float color_[4] = {0.5f, 0.5f, 0.5f, 1.0f};
};
