#pragma once
// A sound effect: its ADPCM samples, kept in a block of the second memory
// bank, and the voice parameters built from its stored header (where the
// samples lie in nibbles, the loop, the predictor coefficients and the
// starting history). The flag byte tells a looping sound (which an animation
// stops with a fade) and an unpanned one.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "host/audio/Audio.h"

// What a voice needs to play a sound, in the audio library's terms.
struct SndDatas_K {
  host::audio::VoiceAddr addr;
  float srcRatio = 1.0f;
  host::audio::VoiceAdpcm adpcm;
  host::audio::VoiceAdpcmLoop loop;
};

class Sound_K : public ResourceObject_K {
 public:
  enum : uint8_t { SF_LOOPING = 0x2, SF_FADE_ON_STOP = SF_LOOPING, SF_UNPANNED = 0x4 };
  // Bytes of the stored head, and of the sample header that follows it.
  static constexpr unsigned long kHeadSize = 10;
  static constexpr unsigned long kHeaderSize = 96;

  static BaseObject_K* NewObject();
  Sound_K() { Init(); }
  ~Sound_K() override;
  void Init() override;
  // The head, the sample header and the samples. A sound without samples, or
  // one whose stated size cannot hold the header, loads empty (the latter
  // with a report) and never plays.
  void Load(void** cursor) override;

  uint8_t GetSoundFlag() const { return flag_; }
  void SetSoundFlag(uint8_t flag) { flag_ = flag; }
  uint32_t GetRate() const { return rate_; }
  uint32_t GetDataSize() const { return size_; }
  int32_t GetBlock() const { return block_; }
  const SndDatas_K* GetParams() const { return params_; }

 private:
  uint32_t rate_ = 0;
  uint32_t size_ = 0;
  uint8_t flag_ = 0;
  uint8_t spare_ = 0;
  int32_t block_ = -1;
  SndDatas_K* params_ = nullptr;
};

class Sound_KHdl : public BaseObject_KHdl {
 public:
  Sound_KHdl() = default;
  Sound_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Sound_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
