#pragma once
// The sound manager: voices, banks, music and streamed sounds; its rows map
// sound numbers to sound resources per owner.
#include "engine/core/ClassNameResManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Math3D_K.h"

class BoneNode_K;
class DrawInfo_K;
class Node_KHdl;
class Sound_KHdl;

class SoundManager_K : public ClassNameResManager_K {
 public:
  SoundManager_K() {
    HandleManager_K::SetStage(HandleManager_K::kMarkSound, [] {
      if (gCore->SoundMgr) gCore->SoundMgr->MarkHandles();
    });
    HandleManager_K::SetStage(HandleManager_K::kShrinkSound, [] {
      if (gCore->SoundMgr) gCore->SoundMgr->Minimize();
    });
  }
  ~SoundManager_K() override = default;
  // Drops what the sounds of a removed game left behind; nothing yet.
  virtual void Clean() {}
  virtual bool Init() { return true; }
  virtual void CloseFrame() {}
  virtual void Update(float) {}
  // Sounds of a class (a row of the class registry) played on a node, at a
  // bone when one is given. This form has no voices: it plays nothing, and a
  // negative class never plays. The answer of a play is -1 when nothing plays.
  virtual long PlaySoundInClass(const Node_KHdl&, long, long, unsigned long, BoneNode_K*) { return -1; }
  virtual void StopSoundInClass(const Node_KHdl&, long, long) {}
  virtual void SetPitchRatioInClass(const Node_KHdl&, long, long, float, BoneNode_K*) {}
  virtual void SetVolumeFactorInClass(const Node_KHdl&, long, long, float, BoneNode_K*) {}
  virtual bool GetSoundIsPlayingInClass(const Node_KHdl&, long, long, BoneNode_K*) { return false; }
  // One sound resource on a node (unpositioned for a null node), at a bone
  // when one is given, with the play flags; its volume factor there; its
  // stop, fading out over `fade` seconds when fade >= 0, at once otherwise.
  // The base has no voices and does nothing.
  virtual void PlaySound(Sound_KHdl&, unsigned long, const Node_KHdl&, BoneNode_K*) {}
  virtual void SetVolumeFactor(float, const Sound_KHdl&, const Node_KHdl&, BoneNode_K*, long) {}
  virtual void StopSound(Sound_KHdl&, const Node_KHdl&, float) {}
  // Stops the sounds playing on a node; the base plays none.
  virtual void StopSoundOnNode(const Node_KHdl&, bool) {}
  // The debug display of the overlay pass, and its line of the render
  // statistics; the base shows nothing.
  virtual void Draw(DrawInfo_K&) {}
  virtual const char* GetUsedTrackString() { return ""; }
  // The packed file of the dialogue lines (name without its extension), and
  // its close; the base has no streams and does nothing.
  virtual void OpenStreamBF(const char*) {}
  virtual void CloseStreamBF() {}
  // The effects, dialogue and music volumes, 0 to 1.
  virtual void SetSfxVol(float v) { sfxVolume_ = Clamp(v, 0.0f, 1.0f); }
  virtual float GetSfxVol() { return sfxVolume_; }
  virtual void SetDlgVol(float v) { dlgVolume_ = Clamp(v, 0.0f, 1.0f); }
  virtual float GetDlgVol() { return dlgVolume_; }
  virtual void SetMusicVol(float v) { musicVolume_ = Clamp(v, 0.0f, 1.0f); }
  virtual float GetMusicVol() { return musicVolume_; }
  void Shut() override { ClassNameResManager_K::Shut(); }

 private:
  float musicVolume_ = 1.0f, sfxVolume_ = 1.0f, dlgVolume_ = 1.0f;
};
