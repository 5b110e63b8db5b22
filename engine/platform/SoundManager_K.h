#pragma once
// The engine's sound manager: 32 tracks, each a sound playing on a scene node
// (at a bone when one is given), a streamed dialogue line or the music. Every
// frame it places each track against the listeners (the camera of every
// viewport): distance attenuation, pan, a direction for surround, occlusion
// through the zones of an occluder, range culling and fading. It keeps the
// sound resources by (sound class, sound id), the effects, dialogue and music
// volumes, the music's fades and the queued music, and the mute mask. This
// base has no voices: the platform's manager plays the tracks.
#include <cstdint>

#include "engine/core/ClassNameResManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/String_K.h"
#include "engine/platform/Track_K.h"

class BoneNode_K;
class DrawInfo_K;
class Name_K;
class Occluder_K;

// What placing a sound needs of one viewport: its camera node (null when it
// does not resolve), the camera's view matrix and the viewport's occluder.
struct SoundListener_K {
  Node_K* camera = nullptr;
  Mat4x4 view;
  Occluder_K* occluder = nullptr;
};

class SoundManager_K : public ClassNameResManager_K {
 public:
  static constexpr long kNbTracks = 32;
  static constexpr long kNbListeners = 7;
  // Play flags.
  enum : uint32_t {
    PF_PAN = 0x1,
    PF_ATTENUATE = 0x2,
    PF_RANDOM_PITCH = 0x20,
    PF_OUT_OF_RANGE = 0x40,
    PF_LOOP_MUSIC = 0x100,
    PF_OCCLUSION = 0x200,
    PF_NO_CATEGORY_VOLUME = 0x400,
  };
  // Mute mask bits.
  enum : uint32_t { MUTE_ONE_SHOT = 0x1, MUTE_LOOPING = 0x2, MUTE_DIALOGUE = 0x4, MUTE_MUSIC = 0x8 };
  // Output modes.
  enum : long { OUTPUT_MONO = 1, OUTPUT_STEREO = 2, OUTPUT_SURROUND = 4 };
  // The parameter of the message sent to a track's agent at its release.
  static constexpr float kReleaseParam = -1612.0f;
  // A range of 1.5 times the default far distance.
  static constexpr float kDefaultRange = 36.0f;
  // The sound listing of the overlay (a bit of the program flags).
  static constexpr uint32_t kDebugSoundFlag = 0x20000000;

  SoundManager_K();
  ~SoundManager_K() override = default;
  void Shut() override { ClassNameResManager_K::Shut(); }
  void Minimize() override { ClassNameResManager_K::Minimize(); }

  virtual bool Init() { return true; }
  virtual void CloseFrame() {}
  // The music fade and the listeners' zones.
  virtual void Update(float dt);
  // The track listing of the overlay while the sound listing is on.
  virtual void Draw(DrawInfo_K& info);
  // A track's volume, pan and direction for this frame (in and out).
  virtual void UpdateTrack(float dt, long track, float& volume, float& pan, Vec3f& direction);
  virtual void CheckTrack(long) {}
  virtual void Reset() {}
  // Releases every track.
  virtual void Clean();
  virtual void SetMuteState(unsigned long mask) { muteMask_ = static_cast<uint32_t>(mask); }
  virtual void SetSfxVol(float v) { sfxVolume_ = Clamp(v, 0.0f, 1.0f); }
  virtual float GetSfxVol() { return sfxVolume_; }
  virtual void SetDlgVol(float v) { dlgVolume_ = Clamp(v, 0.0f, 1.0f); }
  virtual float GetDlgVol() { return dlgVolume_; }
  virtual void SetMusicVol(float v) { musicVolume_ = Clamp(v, 0.0f, 1.0f); }
  virtual float GetMusicVol() { return musicVolume_; }
  virtual void SetRandomFreqScale(float low, float high) {
    randomLow_ = low;
    randomHigh_ = high;
  }
  virtual void SetPitchRatio(float ratio, const Sound_KHdl& sound, const Node_KHdl& node, BoneNode_K* bone, long track);
  virtual void SetVolumeFactor(float factor, const Sound_KHdl& sound, const Node_KHdl& node, BoneNode_K* bone,
                               long track);
  // Streams and music; this base has none.
  virtual void OpenStreamBF(const char*) {}
  virtual void CloseStreamBF() {}
  virtual long LoadStreamSound(const char*) { return -1; }
  virtual long PlayStreamSound(const char*, unsigned long, const Node_KHdl&, BoneNode_K*, ABC_AgentHdl, int) {
    return -1;
  }
  virtual void StopStreamSound(const char*) {}
  virtual float GetStreamSoundDuration(const char*) { return 0.0f; }
  virtual bool IsStreamPlaying(const char*) { return false; }
  virtual bool IsAnyStreamPlaying() { return false; }
  virtual long LoadMusic(const char*) { return -1; }
  virtual void PlayMusic(const char*, unsigned long, float, float) {}
  virtual void SkipMusic(const Name_K&, const Name_K&, unsigned long, bool) {}
  virtual long SkipMusicQueueSize() { return -1; }
  virtual float GetMusicTime() { return 0.0f; }
  virtual void StopMusic(float) {}
  virtual bool IsMusicPlaying() { return false; }
  virtual float GetLipSyncFromStream(const Node_KHdl&) { return -1.0f; }
  // A sound on a node (none: unplaced) at a bone: the track, the track + 32
  // when it already plays there, or -1.
  virtual long PlaySound(Sound_KHdl& sound, unsigned long flags, const Node_KHdl& node, BoneNode_K* bone);
  // Stops the sound on the node, fading out over fade seconds when fade >= 0,
  // at once otherwise; the track or -1.
  virtual long StopSound(Sound_KHdl& sound, const Node_KHdl& node, float fade);
  virtual long CreateSound(Sound_KHdl&) { return 0; }
  virtual void FreeSound(void*) {}
  // The attenuation, pan and direction of a track from every listener.
  virtual void Compute3DVirtualization(long track, float& attenuation, float& pan, float& spare, Vec3f& direction);
  // Stops the track's voice and releases it; the base has no voices.
  virtual void StopSound(long) {}
  virtual float GetTrackTime(long track) { return ValidTrack(track) ? tracks_[track].age : 0.0f; }
  virtual void GetTrackName(long, String_K<256>& name) { name = ""; }
  virtual float GetDlgDTime(long) { return -1.0f; }
  // "Snd Tracks: used/32 (refused since the last call)"; resets the count.
  virtual const char* GetUsedTrackString();

  // Sounds of a class (a row of the class registry); a negative class plays
  // nothing.
  virtual long PlaySoundInClass(const Node_KHdl& node, long soundClass, long id, unsigned long flags, BoneNode_K* bone);
  virtual void StopSoundInClass(const Node_KHdl& node, long soundClass, long id);
  virtual void SetPitchRatioInClass(const Node_KHdl& node, long soundClass, long id, float ratio, BoneNode_K* bone);
  virtual void SetVolumeFactorInClass(const Node_KHdl& node, long soundClass, long id, float factor, BoneNode_K* bone);
  virtual bool GetSoundIsPlayingInClass(const Node_KHdl& node, long soundClass, long id, BoneNode_K* bone);
  // Stops the sounds (not the streams) on a node; only the looping ones with
  // the flag.
  virtual void StopSoundOnNode(const Node_KHdl& node, bool loopingOnly);

  // The active track with this sound, node and bone (only the given track
  // when track >= 0); -1 when none.
  long FindTrack(const Sound_KHdl& sound, const Node_KHdl& node, BoneNode_K* bone, long track) const;
  // A free track, or the oldest stealable one stopped and released; -1.
  long GetFreeTrack();
  // Releases a track, notifying its agent.
  void FreeTrack(long track);
  // True when no listener of the node's world is within its range.
  bool IsOutOfRange(Node_K* node, BoneNode_K* bone) const;

  const Track_K& GetTrack(long i) const { return tracks_[i]; }
  Track_K& GetTrack(long i) { return tracks_[i]; }
  long GetOutputMode() const { return outputMode_; }
  void SetOutputMode(long mode) { outputMode_ = mode; }
  uint32_t GetMuteState() const { return muteMask_; }
  float GetMusicFadeFactor() const { return musicFade_; }
  long GetFailedAllocations() const { return failed_; }
  // Music fades, in seconds (the music's own code starts them).
  void StartMusicFadeOut(float length) { fadeOutLength_ = fadeOutLeft_ = length; }
  void StartMusicFadeIn(float length) { fadeInLength_ = fadeInLeft_ = length; }
  void QueueMusic(const char* name, uint32_t flags) {
    queuedMusic_ = name;
    queuedFlags_ = flags;
  }
  // The viewports as listeners, read once for a whole pass over the tracks
  // (nothing moves a camera meanwhile); outside such a pass every placing
  // reads them anew.
  void HoldListeners();
  void ReleaseListeners() { held_ = false; }
  long GetListenerZone(long viewport) const { return viewport >= 0 && viewport < kNbListeners ? zones_[viewport] : -1; }

 protected:
  static bool ValidTrack(long t) { return t >= 0 && t < kNbTracks; }
  // The held listeners, or those read now into the given table; the count.
  long Listeners(const SoundListener_K*& table, SoundListener_K (&fresh)[kNbListeners]) const;

  Track_K tracks_[kNbTracks];
  long failed_ = 0;
  long zones_[kNbListeners] = {-1, -1, -1, -1, -1, -1, -1};
  long firstTrack_ = 0;
  long outputMode_ = OUTPUT_STEREO;
  uint32_t muteMask_ = 0;
  float musicVolume_ = 1.0f, sfxVolume_ = 1.0f, dlgVolume_ = 1.0f;
  float randomLow_ = 0.05f, randomHigh_ = 0.0f;
  float fadeOutLength_ = 0.0f, fadeOutLeft_ = 0.0f;
  float fadeInLength_ = 0.0f, fadeInLeft_ = 0.0f;
  float musicFade_ = 1.0f;
  String_K<256> queuedMusic_;
  uint32_t queuedFlags_ = 0;
  SoundListener_K heldListeners_[kNbListeners];
  long heldCount_ = 0;
  bool held_ = false;
};
