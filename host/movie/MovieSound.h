#pragma once
// The sound output of our video library: the heard track of a movie played
// by stream voices of host/audio (one for a mono track, a left and a right
// one for stereo) that loop over a ring of PCM16 samples refilled as frames
// are decoded. The tracks not heard are taken and dropped, so that nothing
// piles up. Past what was written the ring is kept silent a little way, so
// that a voice that catches up with the decoding plays silence rather than
// old sound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio/Audio.h"

namespace host::movie {

class Movie;

class MovieSound {
 public:
  // Voices of this priority or lower may be taken for the movie's.
  static constexpr int kPriority = 31;
  // Seconds the ring holds, and the silence kept past the written samples.
  static constexpr double kRingSeconds = 0.5;
  static constexpr double kLeadSeconds = 0.1;

  MovieSound() = default;
  ~MovieSound();
  MovieSound(const MovieSound&) = delete;
  MovieSound& operator=(const MovieSound&) = delete;

  // Takes what the movie queued since the last call: track's samples into
  // the voices at gain (0..1), the others dropped. A gain of 0 (a pause, a
  // silent dialogue volume) or no such track stops the voices.
  void Feed(Movie& movie, int track, float gain);
  void Stop();
  bool Playing() const { return voices_ > 0; }
  int Voices() const { return voices_; }
  host::audio::VoiceId Voice(int i) const { return i >= 0 && i < voices_ ? voice_[i] : host::audio::kNoVoice; }
  // The ring's samples of a voice (for tests).
  const std::vector<int16_t>& Ring(int i) const { return ring_[i < 0 || i > 1 ? 0 : i]; }
  // The mixer level (tenths of a decibel) of a gain.
  static int Level(float gain);

 private:
  bool Start(int channels, int rate);

  host::audio::VoiceId voice_[2] = {host::audio::kNoVoice, host::audio::kNoVoice};
  std::vector<int16_t> ring_[2];
  int voices_ = 0, rate_ = 0;
  std::size_t write_ = 0;
  float gain_ = -1.0f;
};

}  // namespace host::movie
