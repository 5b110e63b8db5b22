#pragma once
// What the movie player asks of a video library: an open video decoded frame
// by frame on its own clock, its sound tracks' volumes, pausing and going to
// a frame. The program's decoder stands on host/movie; tests put their own
// opener in place.
#include "engine/core/Memory_K.h"

class MovieDecoder_K : public MemObject_K {
 public:
  virtual ~MovieDecoder_K() = default;
  virtual long Width() const = 0;
  virtual long Height() const = 0;
  virtual long FrameCount() const = 0;
  // The number of the last decoded frame, from 1 (0 before the first).
  virtual long FrameNumber() const = 0;
  virtual long FrameRate() const = 0;
  virtual long FrameRateDiv() const = 0;
  virtual long SoundTracks() const = 0;
  // Runs the clock by the frame's time step (it stands still while paused).
  virtual void Advance(float dt) = 0;
  // True when the next frame is due.
  virtual bool FrameDue() const = 0;
  // Decodes the next frame; false at the end or on a read error.
  virtual bool DoFrame() = 0;
  virtual bool ReadError() const = 0;
  // Decodes from the start up to the frame.
  virtual bool Goto(long frame) = 0;
  virtual void Pause(bool paused) = 0;
  // Volume of a sound track, 65,536 for full (louder is held at full).
  virtual void SetVolume(long track, long volume) = 0;
  // The last decoded picture's planes (luminance, then the two chroma planes
  // at half size); null when the decoder keeps no picture.
  virtual const unsigned char* Plane(int) const { return nullptr; }

  // Opens a file by its name on the file system; null when it cannot.
  using Opener = MovieDecoder_K* (*)(const char* file);
  static MovieDecoder_K* Open(const char* file);
  // Null puts the program's decoder back.
  static void SetOpener(Opener opener);
};
