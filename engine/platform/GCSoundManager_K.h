#pragma once
// The console's sound manager: each of the 32 tracks plays through a voice of
// the host's audio library and its mixer channel. It sets the voices up from
// the sound resources, turns the base's volume and direction into mixer
// settings every frame, mutes by category and stops tracks whose one-shot
// sound has ended. A voice that the library takes away is only posted from
// the library's context; the track is stopped on the main thread at the next
// update.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/DynArray_K.h"
#include "engine/platform/GCSndStream_K.h"
#include "engine/platform/GCSoundBF_K.h"
#include "engine/platform/SoundManager_K.h"
#include "host/audio/Audio.h"

// The platform side of one track.
class SndEmiter_K {
 public:
  host::audio::VoiceId vpb = host::audio::kNoVoice;
  // Lip-sync values of a dialogue line; empty otherwise.
  DynArray_K<uint8_t> lipSync;
  // The stream of a dialogue line or of the music.
  GCSndStream_K stream;
  // What the voice's channel was last given (only this manager sets it), so
  // that an unchanged value is not sent again every frame.
  struct Sent {
    int input = 0, pan = 64, span = 64;
    bool mute = false;
    float ratio = 1.0f;
  } sent;
};

class GCSoundManager_K : public SoundManager_K {
 public:
  // Voices of sound effects are taken at this priority.
  static constexpr int kVoicePriority = 30;
  // Streams take theirs above them.
  static constexpr int kStreamPriority = 31;
  // Track flags of a prepared and of a playing dialogue line, of a loaded
  // and of a playing music piece.
  static constexpr uint32_t kLinePrepared = 0x8200, kLinePlaying = 0x9315;
  static constexpr uint32_t kMusicLoaded = 0x200, kMusicPlaying = 0x1A15;
  static constexpr long kVaiHeader = 0x4060;
  static constexpr long kVaiMaxMarkers = 2048;
  // The music's share of the music volume.
  static constexpr float kMusicGain = 0.6f;

  GCSoundManager_K() = default;
  ~GCSoundManager_K() override;
  bool Init() override;
  void Shut() override;
  void Minimize() override {}
  void Update(float dt) override;
  void CheckTrack(long track) override;
  void Clean() override;
  void SetMuteState(unsigned long mask) override;
  long PlaySound(Sound_KHdl& sound, unsigned long flags, const Node_KHdl& node, BoneNode_K* bone) override;
  using SoundManager_K::StopSound;
  void StopSound(long track) override;
  void FreeSound(void* block) override;
  float GetDlgDTime(long) override { return 0.0f; }
  // The voice language's dialogue big file: name + ".SGC".
  void OpenStreamBF(const char* name) override;
  void CloseStreamBF() override;
  float GetStreamSoundDuration(const char* name) override;
  const GCSoundBF_K& GetStreamBF() const { return streamBF_; }
  long LoadStreamSound(const char* name) override;
  long PlayStreamSound(const char* name, unsigned long flags, const Node_KHdl& node, BoneNode_K* bone,
                       ABC_AgentHdl agent, int message) override;
  void StopStreamSound(const char* name) override;
  bool IsStreamPlaying(const char* name) override;
  bool IsAnyStreamPlaying() override;
  float GetLipSyncFromStream(const Node_KHdl& node) override;
  long LoadMusic(const char* name) override;
  void PlayMusic(const char* name, unsigned long flags, float fadeOut, float fadeIn) override;
  void StopMusic(float fade) override;
  bool IsMusicPlaying() override { return musicTrack_ != -1; }
  float GetMusicTime() override { return musicTrack_ != -1 ? GetTrackTime(musicTrack_) : 0.0f; }
  float GetTrackTime(long track) override;
  void GetTrackName(long track, String_K<256>& name) override;
  // Sets a track's mixer input from a volume of 0 to 1 (0 mutes it).
  void SetVolume(long track, float volume);

  long GetMusicTrack() const { return musicTrack_; }
  const SndEmiter_K& GetEmiter(long track) const { return m_TrackExt[track]; }

  // The library's callbacks: once per audio frame, and when it takes a voice.
  static void callbackForAudioFrame();
  static void callbackDropVoice(host::audio::VoiceId voice);

 private:
  // Stops the tracks whose voices were taken away since the last update.
  void StopDroppedTracks();
  // Every playing track's volume, pan and rate to its voice.
  void UpdateTracks(float dt);
  // The track of a prepared line or loaded piece of that name and kind.
  long FindStream(const char* name, uint32_t flags, Name_K kind) const;
  // Swaps and refills a ready stream; false once it has ended.
  bool UpdateStream(long track);

  long musicTrack_ = -1;
  GCSoundBF_K streamBF_;
  SndEmiter_K m_TrackExt[kNbTracks];
  bool audioOpen_ = false;
};
