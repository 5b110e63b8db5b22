#pragma once
// Decides which music plays on the sound manager's single music channel: the
// music of the current zone (with a stop and a pause before each change),
// one-shot jingles that interrupt it and tell an agent when they are over,
// and the music of a cut-scene.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/String_K.h"

#include "engine/agents/ABC_Agent.h"

enum Jingle_K : int32_t {
  JINGLE_NONE = 0,
  JINGLE_SUCCESS = 1,
  JINGLE_FAILED = 2,
  JINGLE_MISSOPEN = 3,
  JINGLE_MISSBEGI = 4,
  JINGLE_INTERM = 5,
};

class MusicManager_G : public Manipulator_K {
 public:
  // Bits of the flags word.
  static constexpr uint32_t kZoneChanged = 0x2;
  static constexpr uint32_t kRtcMusicSet = 0x10;
  static constexpr uint32_t kMusicStarted = 0x20;
  static constexpr const char* kSkipRtc = "##SKIP##";

  static BaseObject_K* NewObject();
  void Init() override;
  void Reset() override {}
  void Update(float dt) override;

  virtual void PlayJingle(Jingle_K jingle, ABC_Agent* agent, int message);
  virtual void SetMusicZone(long zone);
  virtual void SetRtcMusic(const char* name);
  virtual void SkipRtcMusic();
  virtual void StartRtcMusic();
  virtual long GetPlayerState() { return 0; }

  // The index of a music name (letter case aside), appended when new.
  long AddMusicName(const char* name);
  void StartMusic(const char* name, unsigned long flags, float f1, float f2);
  void StopMusic();

  int32_t GetState() const { return state_; }
  // A cut-scene's music is asked, waits for its start or plays.
  bool IsRtcMusicState() const { return state_ >= 4 && state_ <= 6; }
  uint32_t GetFlags() const { return flags_; }
  long GetZone() const { return zone_; }
  const char* GetRtcMusic() const { return rtcMusic_; }
  const char* GetMusicName(long i) const { return i >= 0 && i < names_.GetSize() ? names_[i].Get() : ""; }
  long GetNbMusicNames() const { return names_.GetSize(); }
  static const char* JingleFileName(long jingle);

 private:
  void ClearFields();

  uint32_t flags_ = 0;
  int32_t state_ = 0;
  float idleTimer_ = 0.0f;
  Jingle_K jingle_ = JINGLE_NONE;
  // Kept as a handle: the agent may be gone by the time its jingle ends.
  ABC_AgentHdl jingleAgent_;
  int32_t jingleMessage_ = 0;
  long zone_ = 0;
  String_K<256> rtcMusic_;
  DynArray_K<String_K<256>, 16> names_;
};

// The console commands "SetRtcMusic" and "SetRtcSBF".
bool SetRtcMusicCommand_G();
bool SetRtcSBFCommand_G();
