#pragma once
// The console's playing video: it hands the library its own frame buffers
// and puts the renderer's flag 0x20 back as it found it once the video stops.
// Its draw puts the decoded picture's planes in textures, combines them into
// the frame's top-left corner at the picture's own size, copies that corner
// and draws it stretched over the picture's rectangle between black bars.
#include <cstdint>

#include "engine/platform/MovieManipulator_K.h"

class GCMovieManipulator_K : public MovieManipulator_K {
 public:
  static BaseObject_K* NewObject();
  bool Open(const char* path, unsigned long flags) override;
  void Stop(bool keep) override;
  using MovieManipulator_K::Draw;
  void Draw(const DrawInfo_K& info) override;
  ~GCMovieManipulator_K() override;

  // The picture's planes on the graphics device (luminance, then the two
  // chrominance planes); 0 before the first draw.
  uint32_t GetPlaneTexture(int i) const { return i >= 0 && i < 3 ? planes_[i] : 0; }

 private:
  void FreePlanes();

  bool hadRendererFlag_ = false;
  uint32_t planes_[3] = {0, 0, 0};
  uint64_t planesDevice_ = 0;  // the device the planes belong to
};

class GCMovieManipulator_KHdl : public BaseObject_KHdl {
 public:
  GCMovieManipulator_KHdl() = default;
  GCMovieManipulator_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  GCMovieManipulator_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
