#pragma once
// The console's playing video: it hands the library its own frame buffers
// and puts the renderer's flag 0x20 back as it found it once the video stops.
#include "engine/platform/MovieManipulator_K.h"

class GCMovieManipulator_K : public MovieManipulator_K {
 public:
  static BaseObject_K* NewObject();
  bool Open(const char* path, unsigned long flags) override;
  void Stop(bool keep) override;
  using MovieManipulator_K::Draw;
  void Draw(const DrawInfo_K& info) override;

 private:
  bool hadRendererFlag_ = false;
};

class GCMovieManipulator_KHdl : public BaseObject_KHdl {
 public:
  GCMovieManipulator_KHdl() = default;
  GCMovieManipulator_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  GCMovieManipulator_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
