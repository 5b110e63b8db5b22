#pragma once
// Our stand-in for the console's video library: opens a movie file by its
// content (whatever container libavformat recognises), decodes its picture
// frame by frame into YUV 4:2:0 planes and its sound tracks into 16-bit
// samples, keeps the movie's clock (frozen while paused) and goes to a frame
// by decoding from the start up to it, so a reopened movie resumes exactly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::movie {

// One decoded picture: three tightly packed planes, the chroma planes at half
// the width and height (rounded up).
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> y, u, v;
  int ChromaWidth() const { return (width + 1) / 2; }
  int ChromaHeight() const { return (height + 1) / 2; }
};

class Movie {
 public:
  // Null on failure, with the reason in error.
  static std::unique_ptr<Movie> Open(const std::string& path, std::string* error);
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  int Width() const;
  int Height() const;
  // The frame rate as a fraction (frames per second = rate / divisor).
  int FrameRate() const;
  int FrameRateDivisor() const;
  int FrameCount() const;
  // Frames decoded so far (the number of the frame in Current(), from 1).
  int FrameNumber() const { return frameNumber_; }
  const Picture& Current() const { return picture_; }

  int SoundTracks() const;
  int SampleRate(int track) const;
  int Channels(int track) const;

  // Decodes the next frame into Current(); the sound that comes with it is
  // queued on its track. False at the end of the movie or on a read error.
  bool DecodeFrame();
  bool AtEnd() const { return atEnd_; }
  bool ReadError() const { return readError_; }
  // Decodes from the start up to frame n (1 = the first); the sound queued
  // meanwhile is dropped. False when the movie has fewer frames.
  bool Goto(int n);

  // Takes the samples (interleaved by channel) queued on a track.
  std::vector<int16_t> TakeSamples(int track);

  // The movie's clock: advanced by the caller's time step, frozen while
  // paused; a frame is due once the clock reaches its start time.
  void Advance(double seconds);
  void Pause(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  double Clock() const { return clock_; }
  bool FrameDue() const;

 private:
  struct State;
  explicit Movie(std::unique_ptr<State> state);
  bool Restart();
  bool Receive();

  std::unique_ptr<State> s_;
  Picture picture_;
  int frameNumber_ = 0;
  bool atEnd_ = false, readError_ = false, paused_ = false;
  double clock_ = 0.0;
};

}  // namespace host::movie
