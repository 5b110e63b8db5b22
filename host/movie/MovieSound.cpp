/*
 * Plays a movie's chosen track by copying its decoded samples into looping ring buffers that mixer
 * voices read. Feed is the entry point, meant to be called again and again: it empties the movie's
 * queues, calls Start when the channel count or rate changes, writes at write_ and lays silence
 * behind the new samples. Both voices share write_ and the ring size, which keeps left and right
 * in step. Stop gives the voices back and resets the state, so that the next heard Feed sets
 * everything up again.
 */
#include "host/movie/MovieSound.h"

#include <algorithm>
#include <cmath>

#include "host/movie/Movie.h"

namespace host::movie {

namespace au = host::audio;

MovieSound::~MovieSound() { Stop(); }

int MovieSound::Level(float gain) {
  // Written as a negation so that NaN also ends at the lowest level. Otherwise 200 * log10 gives
  // tenths of a decibel: 0.5 gives -60, and gains above 1 count as 1, which gives 0.
  if (!(gain > 0.0f)) return au::kMinDb;
  const int db = static_cast<int>(std::lround(200.0 * std::log10(std::min(1.0f, gain))));
  return std::max(au::kMinDb, db);
}

void MovieSound::Stop() {
  for (int i = 0; i < voices_; ++i) {
    au::MixReleaseChannel(voice_[i]);
    au::FreeVoice(voice_[i]);
    voice_[i] = au::kNoVoice;
  }
  voices_ = 0;
  rate_ = 0;
  gain_ = -1.0f;
}

bool MovieSound::Start(int channels, int rate) {
  // The old voices must go first, as assign may move the ring memory they read.
  Stop();
  const int n = std::clamp(channels, 1, 2);
  const std::size_t size = static_cast<std::size_t>(std::max(1.0, rate * kRingSeconds));
  for (int i = 0; i < n; ++i) {
    ring_[i].assign(size, 0);
    voice_[i] = au::AcquireVoice(kPriority, nullptr);
    if (voice_[i] == au::kNoVoice) {
      // Counts only the voices already acquired, so Stop releases just those.
      voices_ = i;
      Stop();
      return false;
    }
    voices_ = i + 1;
  }
  rate_ = rate;
  write_ = 0;
  au::Hold hold;
  for (int i = 0; i < n; ++i) {
    // Voice addresses count 16-bit samples, not bytes, hence the halving; endAddr is the last
    // sample itself, not one past it.
    const uint64_t base = reinterpret_cast<uintptr_t>(ring_[i].data()) / 2;
    au::VoiceAddr addr;
    addr.loopFlag = 1;
    addr.format = au::kFormatPcm16;
    addr.loopAddr = addr.currentAddr = base;
    addr.endAddr = base + size - 1;
    au::SetVoiceType(voice_[i], au::kVoiceStream);
    au::SetVoiceAddr(voice_[i], addr);
    au::SetVoiceSrcRatio(voice_[i], static_cast<float>(rate) / static_cast<float>(au::kMixRate));
    // Starts at the lowest level; Feed raises it, because Stop left gain_ at -1, which no heard
    // gain equals.
    au::MixInitChannel(voice_[i], au::kMinDb, n == 1 ? 64 : (i == 0 ? 0 : 127), 64);
  }
  return true;
}

void MovieSound::Feed(Movie& movie, int track, float gain) {
  for (int t = 0; t < movie.SoundTracks(); ++t)
    if (t != track) movie.TakeSamples(t);
  const bool heard = track >= 0 && track < movie.SoundTracks() && gain > 0.0f;
  if (!heard) {
    if (track >= 0) movie.TakeSamples(track);
    Stop();
    return;
  }
  const std::vector<int16_t> samples = movie.TakeSamples(track);
  const int channels = std::max(1, movie.Channels(track));
  const int rate = movie.SampleRate(track);
  if (rate <= 0) return;
  if (voices_ != std::min(channels, 2) || rate_ != rate) {
    if (!Start(channels, rate)) return;
  }
  au::Hold hold;
  const std::size_t size = ring_[0].size();
  // Kept below the ring's size, so the silence cannot wrap round onto all the samples just
  // written.
  const std::size_t lead = std::min(size - 1, static_cast<std::size_t>(rate * kLeadSeconds));
  if (au::GetVoiceState(voice_[0]) == au::VoiceState::Running) {
    // A voice that has run into the silence past the written samples (the
    // decoding fell behind) is caught up with: the next samples go where it
    // plays, not a whole ring later.
    const uint64_t base = reinterpret_cast<uintptr_t>(ring_[0].data()) / 2;
    const std::size_t at = static_cast<std::size_t>(au::GetVoiceCurrentAddr(voice_[0]) - base) % size;
    // The distance from write_ forward to the voice, round the ring: with size 24000, write_ 23990
    // and the voice at 100 it is 110, under a lead of 4800, so writing moves to 100.
    if ((at + size - write_) % size < lead) write_ = at;
  }
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  for (std::size_t f = 0; f < frames; ++f) {
    // Steps by the track's full channel count, so with six channels the first two are played and
    // the rest skipped.
    for (int c = 0; c < voices_; ++c) ring_[c][write_] = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    write_ = (write_ + 1) % size;
  }
  for (int c = 0; c < voices_; ++c)
    for (std::size_t k = 0; k < lead; ++k) ring_[c][(write_ + k) % size] = 0;
  if (gain != gain_) {
    for (int c = 0; c < voices_; ++c) au::MixSetInput(voice_[c], Level(gain));
    gain_ = gain;
  }
  for (int c = 0; c < voices_; ++c)
    if (au::GetVoiceState(voice_[c]) != au::VoiceState::Running && frames > 0)
      au::SetVoiceState(voice_[c], au::VoiceState::Running);
}

}  // namespace host::movie
