#include "engine/platform/MovieDecoder_K.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/ConsoleSink_K.h"
#include "host/disc/Disc.h"
#include "host/movie/Movie.h"
#include "host/movie/MovieSound.h"

namespace {

// The decoder over host/movie; the heard track (the one with a volume) goes
// to stream voices as its frames are decoded.
class HostMovieDecoder_K : public MovieDecoder_K {
 public:
  explicit HostMovieDecoder_K(std::unique_ptr<host::movie::Movie> movie) : movie_(std::move(movie)) {}
  long Width() const override { return movie_->Width(); }
  long Height() const override { return movie_->Height(); }
  long FrameCount() const override { return movie_->FrameCount(); }
  long FrameNumber() const override { return movie_->FrameNumber(); }
  long FrameRate() const override { return movie_->FrameRate(); }
  long FrameRateDiv() const override { return movie_->FrameRateDivisor(); }
  long SoundTracks() const override { return movie_->SoundTracks(); }
  void Advance(float dt) override { movie_->Advance(dt); }
  bool FrameDue() const override { return movie_->FrameDue(); }
  bool DoFrame() override {
    const bool decoded = movie_->DecodeFrame();
    sound_.Feed(*movie_, HeardTrack(), HeardTrack() >= 0 ? gains_[HeardTrack()] : 0.0f);
    return decoded;
  }
  bool ReadError() const override { return movie_->ReadError(); }
  bool Goto(long frame) override { return movie_->Goto(static_cast<int>(frame)); }
  void Pause(bool paused) override { movie_->Pause(paused); }
  void SetVolume(long track, long volume) override {
    if (track < 0 || track >= 8) return;
    gains_[track] = std::min(1.0f, static_cast<float>(std::max(0L, volume)) / 65536.0f);
    // Silenced (a pause): the voices stop now, not at the next frame.
    if (HeardTrack() < 0) sound_.Stop();
  }
  const unsigned char* Plane(int i) const override {
    const host::movie::Picture& p = movie_->Current();
    const std::vector<uint8_t>& plane = i == 0 ? p.y : i == 1 ? p.u : p.v;
    return plane.empty() ? nullptr : plane.data();
  }

 private:
  int HeardTrack() const {
    for (int t = 0; t < 8; ++t)
      if (gains_[t] > 0.0f) return t;
    return -1;
  }

  std::unique_ptr<host::movie::Movie> movie_;
  float gains_[8] = {};
  // Declared last: its voices go before the movie they read from.
  host::movie::MovieSound sound_;
};

MovieDecoder_K* OpenHost(const char* file) {
  std::string error, onDisc;
  // A name of the disc opens the disc's file; any other as it is given.
  auto movie = host::movie::Movie::Open(host::disc::ResolveHostPath(file, onDisc, false) ? onDisc : file, &error);
  if (!movie) {
    ConsoleSink_K::PrintDataError(0, "Movie: %s", error.c_str());
    return nullptr;
  }
  return K_NEW("Movie") HostMovieDecoder_K(std::move(movie));
}

MovieDecoder_K::Opener gOpener = OpenHost;

}  // namespace

MovieDecoder_K* MovieDecoder_K::Open(const char* file) { return gOpener(file); }

void MovieDecoder_K::SetOpener(Opener opener) { gOpener = opener ? opener : OpenHost; }
