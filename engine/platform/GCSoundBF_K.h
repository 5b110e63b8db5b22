#pragma once
// The open dialogue big file of the voice language: its index (one static
// buffer, so one such file is open at a time) read when the file opens, and
// the lookup of a line's entry by name. The index comes from the disc, so
// every entry is checked against the file before it can be found.
#include <cstdint>

#include "engine/core/BaseStream_K.h"
#include "engine/core/String_K.h"

// A copy of one index entry.
struct SBFEntry {
  uint32_t nameId = 0;
  uint16_t rate = 0;
  uint16_t lipSyncSize = 0;  // lip-sync bytes before the audio
  uint32_t offset = 0;
  uint32_t size = 0;  // lip-sync bytes plus audio bytes
};

class GCSoundBF_K : public BaseStream_K {
 public:
  static constexpr uint32_t kMagic = 0x103EB;
  static constexpr long kIndexBytes = 0xD000;
  static constexpr long kMaxEntries = 1023;

  // Asks the stream manager to open name (a disc path); the index arrives
  // with the completions of later updates.
  bool Open(String_K<256>& name);
  void Opened(long error, long size, long param) override;
  void Readed(long error, long size, long param) override;
  // The index of the entry of name (its id), -1 when none.
  long Get(const char* name, SBFEntry& entry) const;
  void Close();

  long GetEntryCount() const { return count_; }
  // The entry's ADPCM coefficients (16) and initial predictor/scale.
  void GetAdpcm(long entry, int16_t coefs[16], uint16_t& predScale) const;
  const String_K<256>& GetPath() const { return path_; }

 private:
  // Checks the index just read; bad entries are reported and dropped.
  void CheckIndex();

  String_K<256> path_;
  long fileSize_ = 0;
  long count_ = 0;
};

extern uint8_t gSbfHeader[GCSoundBF_K::kIndexBytes];
