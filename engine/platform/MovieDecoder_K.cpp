#include "engine/platform/MovieDecoder_K.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/ConsoleSink_K.h"
#include "host/disc/Disc.h"
#include "host/movie/Movie.h"

namespace {

// The decoder over host/movie.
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
  bool DoFrame() override { return movie_->DecodeFrame(); }
  bool ReadError() const override { return movie_->ReadError(); }
  bool Goto(long frame) override { return movie_->Goto(static_cast<int>(frame)); }
  void Pause(bool paused) override { movie_->Pause(paused); }
  void SetVolume(long track, long volume) override {
    if (track >= 0 && track < 8) gains_[track] = std::min(1.0f, static_cast<float>(volume) / 65536.0f);
  }
  const unsigned char* Plane(int i) const override {
    const host::movie::Picture& p = movie_->Current();
    const std::vector<uint8_t>& plane = i == 0 ? p.y : i == 1 ? p.u : p.v;
    return plane.empty() ? nullptr : plane.data();
  }

 private:
  std::unique_ptr<host::movie::Movie> movie_;
  float gains_[8] = {};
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
