/*
 * Loads a dialogue file's index and looks lines up in it. Open leads to Opened, which reads the
 * index into gSbfHeader, and Readed passes it to CheckIndex, which marks the usable entries.
 * count_ stays 0 until then, so Get finds nothing before the index is in or after Close. Numbers
 * are decoded from big-endian bytes at each access.
 */
#include "engine/platform/GCSoundBF_K.h"

#include <cstring>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Name_K.h"
#include "engine/core/StreamManager_K.h"

alignas(32) uint8_t gSbfHeader[GCSoundBF_K::kIndexBytes];

namespace {

// Entries found to be bad are kept out of the lookup.
bool gSbfUsable[GCSoundBF_K::kMaxEntries];

uint32_t U32(long at) {
  const uint8_t* p = gSbfHeader + at;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t U16(long at) { return static_cast<uint16_t>(gSbfHeader[at] << 8 | gSbfHeader[at + 1]); }

SBFEntry EntryAt(long i) {
  const long e = 0x10 + 16 * i;
  SBFEntry s;
  s.nameId = U32(e);
  s.rate = U16(e + 4);
  s.lipSyncSize = U16(e + 6);
  s.offset = U32(e + 8);
  s.size = U32(e + 12);
  return s;
}

}  // namespace

bool GCSoundBF_K::Open(String_K<256>& name) {
  count_ = 0;
  path_ = name;
  StreamManager_K* sm = gCore->StreamMgr;
  return sm && sm->Open(name, this);
}

void GCSoundBF_K::Opened(long error, long size, long) {
  if (error) return;
  fileSize_ = size;
  // Zeroing matters for a file shorter than the index: entries it lacks read as rate 0, which
  // CheckIndex drops.
  std::memset(gSbfHeader, 0, sizeof gSbfHeader);
  const long n = size < kIndexBytes ? size : kIndexBytes;
  if (n < 0x10 || !gCore->StreamMgr->Read(gSbfHeader, 0, n, this, 0)) {
    ConsoleSink_K::PrintDataError(0, "%s: no dialogue index", static_cast<const char*>(path_));
    Close();
  }
}

void GCSoundBF_K::Readed(long error, long, long) {
  if (error || U32(0) != kMagic) {
    ConsoleSink_K::PrintDataError(0, "%s: not a dialogue big file", static_cast<const char*>(path_));
    Close();
    return;
  }
  CheckIndex();
}

void GCSoundBF_K::CheckIndex() {
  const uint32_t declared = U32(4);
  if (declared > kMaxEntries) {
    ConsoleSink_K::PrintDataError(0, "%s: %u dialogue entries, at most %ld", static_cast<const char*>(path_), declared, kMaxEntries);
    Close();
    return;
  }
  count_ = static_cast<long>(declared);
  for (long i = 0; i < count_; ++i) {
    const SBFEntry s = EntryAt(i);
    // Added in 64 bits, so a huge offset plus size cannot wrap round and pass the test.
    const uint64_t end = uint64_t(s.offset) + s.size;
    gSbfUsable[i] = s.rate != 0 && s.lipSyncSize <= s.size && end <= uint64_t(fileSize_) && s.offset >= kIndexBytes;
    if (!gSbfUsable[i])
      ConsoleSink_K::PrintDataError(0, "%s: dialogue entry %ld dropped (rate %u, lip sync %u, bytes %u at %u)",
                                    static_cast<const char*>(path_), i, s.rate, s.lipSyncSize, s.size, s.offset);
  }
}

long GCSoundBF_K::Get(const char* name, SBFEntry& entry) const {
  const uint32_t id = Name_K::GetID(name);
  for (long i = 0; i < count_; ++i)
    if (gSbfUsable[i] && U32(0x10 + 16 * i) == id) {
      entry = EntryAt(i);
      return i;
    }
  return -1;
}

// The tables follow one another without a gap: 0x10 + 16 * 1023 = 0x4000 and 0x4000 + 32 * 1023 =
// 0xBFE0. The entry must be an index that Get returned, as its range is not checked here.
void GCSoundBF_K::GetAdpcm(long entry, int16_t coefs[16], uint16_t& predScale) const {
  for (long k = 0; k < 16; ++k) coefs[k] = static_cast<int16_t>(U16(0x4000 + 32 * entry + 2 * k));
  predScale = U16(0xBFE0 + 2 * entry);
}

void GCSoundBF_K::Close() {
  count_ = 0;
  if (gCore->StreamMgr) gCore->StreamMgr->Close(this, true);
}
