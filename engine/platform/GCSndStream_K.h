#pragma once
// One track's stream of a dialogue line or a music piece: a 64 KB double
// buffer refilled half by half through the stream manager and copied into a
// 64 KB block of the second memory bank that the voices loop over. Mono
// lines play the whole block; stereo music keeps left and right in
// alternate 16 KB quarters, the two voices re-aimed at every half swap.
#include <cstdint>

#include "engine/core/BaseStream_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"
#include "engine/core/String_K.h"
#include "host/audio/Audio.h"

struct VaiMarkerEntry_K {
  uint32_t nameId = 0;
  uint32_t offset = 0;
};

class GCSndStream_K : public BaseStream_K {
 public:
  static constexpr long kBufferBytes = 0x10000;
  static constexpr long kHalf = 0x8000;
  static constexpr long kQuarter = 0x4000;
  static constexpr long kLipSyncTag = -1;
  enum : uint32_t { PLAY_LOOP = 0x100 };

  GCSndStream_K() = default;
  ~GCSndStream_K() override = default;
  GCSndStream_K(const GCSndStream_K&) = delete;
  GCSndStream_K& operator=(const GCSndStream_K&) = delete;

  // Takes the block and sets the left voice (and, with right parameters, a
  // right voice of its own) up to play it; false when either is missing.
  bool SetVpb(host::audio::VoiceId left, const host::audio::VoiceAdpcm& leftParams,
              const host::audio::VoiceAdpcm* rightParams);
  bool IsVpb(host::audio::VoiceId v) const { return v != host::audio::kNoVoice && (v == left_ || v == right_); }
  // Byte offsets in the block; start -1 changes only the end and the loop.
  void SetAddr(host::audio::VoiceId voice, long end, long loop, long start);
  // What to play: the data's place in the file, its channels and rate.
  void Prepare(const char* name, Name_K kind, long dataStart, long dataLength, float channels, float rate);
  bool Stream(long size, long bufferOffset);
  bool StreamSwap();
  void Opened(long error, long size, long param) override;
  void Readed(long error, long size, long param) override;
  // Busy while reads are pending, before both halves first were ready, or
  // while muted.
  bool Process(long track);
  void Check();
  bool Swap();
  float GetTime() const;
  void SetVolume(float volume, float attenuation);
  void SetFrequency(float hz);
  void SetPan(float, float) {}
  // Muted, the voices stop where they are (and the stream is busy); unmuted
  // they go on from there, once the stream was started.
  void Mute(bool m);
  void Run();
  void Close(bool closeFile);

  // The lip-sync bytes of a line, read into lips (tagged so that their
  // completion is not taken for audio).
  bool ReadLipSync(DynArray_K<uint8_t>& lips, long offset, long size);

  void SetPlayFlags(uint32_t f) { playFlags_ = f; }
  uint32_t GetPlayFlags() const { return playFlags_; }
  const String_K<256>& GetName() const { return name_; }
  Name_K GetKind() const { return kind_; }
  bool IsPrimed() const { return primed_; }
  host::audio::VoiceId GetRightVoice() const { return right_; }
  void SetMarkers(const VaiMarkerEntry_K* m, long n);
  long GetPendingReads() const { return pending_; }

 private:
  struct Pending {
    long tag = -2, size = 0;
  };
  long VoicePos(host::audio::VoiceId v) const;
  void AimAtStart();
  // The half is complete: copy it into the block, with the loop contexts of
  // the quarters it holds.
  void Deliver(long half);

  long fillHalf_ = 0;
  long dataLength_ = 0;
  long dataStart_ = 0;
  long remaining_ = 0;
  long readOffset_ = 0;
  long markerIndex_ = 0, markerCounter_ = 0;
  long halvesPlayed_ = 0;
  bool primed_ = false;
  bool started_ = false;  // Run() was called: the voices were let go
  long pending_ = 0;
  long buffered_ = 0;
  DynArray_K<uint8_t> buffer_;
  host::audio::VoiceId left_ = host::audio::kNoVoice, right_ = host::audio::kNoVoice;
  short block_ = -1;
  uint32_t playFlags_ = 0;
  bool muted_ = false;
  Name_K kind_;
  String_K<256> name_;
  DynArray_K<VaiMarkerEntry_K> markers_;
  float channels_ = 1.0f;
  float rate_ = 32000.0f;
  // Reads in flight by buffer offset, and per half how many remain.
  Pending inFlight_[8];
  long halfPending_[2] = {0, 0};
  DynArray_K<uint8_t>* lips_ = nullptr;
};
