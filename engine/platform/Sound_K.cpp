/*
 * Loads a sound record into a form a voice can play: the samples go to a block of the second
 * memory bank and the rest becomes a SndDatas_K. Load reads a 10-byte head, the 96-byte sample
 * header and the samples, moving the caller's cursor along as it goes. GetParams stays null and
 * GetDataSize 0 unless every step succeeds, so these two tell a playable sound from an empty one.
 * Init clears the fields at construction, at the start of Load and at destruction.
 */
#include "engine/platform/Sound_K.h"

#include <cstring>
#include <new>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/XRamManager_K.h"
#include "engine/geometry/BlockReader_K.h"
#include "engine/platform/SoundManager_K.h"

namespace {

// The sample header as stored.
struct Header {
  uint32_t samples, nibbles, rate;
  uint16_t loopFlag, format;
  uint32_t loopStart, loopEnd, initial;
  int16_t coefs[16];
  uint16_t gain, predScale;
  int16_t yn1, yn2;
  uint16_t loopPredScale;
  int16_t loopYn1, loopYn2;
};

// The fields are read in stored order and take 74 of the 96 header bytes: 28 up to initial, 32 of
// coefficients and 14 after them. A read added or swapped shifts what follows it.
Header ReadHeader(const unsigned char* bytes) {
  BlockReader_K in{bytes};
  Header h{};
  h.samples = in.U32();
  h.nibbles = in.U32();
  h.rate = in.U32();
  h.loopFlag = in.U16();
  h.format = in.U16();
  h.loopStart = in.U32();
  h.loopEnd = in.U32();
  h.initial = in.U32();
  const auto s16 = [&in] { return static_cast<int16_t>(in.U16()); };
  for (int16_t& c : h.coefs) c = s16();
  h.gain = in.U16();
  h.predScale = in.U16();
  h.yn1 = s16();
  h.yn2 = s16();
  h.loopPredScale = in.U16();
  h.loopYn1 = s16();
  h.loopYn2 = s16();
  return h;
}


}  // namespace

BaseObject_K* Sound_K::NewObject() { return NewObjectOf<Sound_K>(); }

Sound_K* Sound_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Sound_K*>(gCore->ClassMgr->GetPtr(*this));
}

void Sound_K::Init() {
  if (params_) K_Free(params_);
  params_ = nullptr;
  flag_ = 0;
  block_ = -1;
  rate_ = 0;
  spare_ = 0;
  size_ = 0;
}

Sound_K::~Sound_K() {
  // The block number is handed over before Init, which resets it to -1.
  if (gCore->SoundMgr && block_ != -1)
    gCore->SoundMgr->FreeSound(reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint16_t>(block_))));
  Init();
}

void Sound_K::Load(void** cursor) {
  Init();
  ClassManager_K* cm = gCore->ClassMgr;
  const unsigned long room = cm ? cm->LoadRoom(*cursor) : ~0ul;
  if (room < kHeadSize) {
    ConsoleSink_K::PrintErrorString(0, "Sound_K %s: the record is shorter than its head", GetDebugName());
    return;
  }
  const auto skip = [cursor](unsigned long n) { *cursor = static_cast<unsigned char*>(*cursor) + n; };
  unsigned char head[kHeadSize];
  *cursor = Sys_K::MemCpyFrom(head, *cursor, kHeadSize);
  BlockReader_K in{head};
  rate_ = in.U32();
  const uint32_t stored = in.U32();
  flag_ = head[8];
  spare_ = head[9];
  if (stored == 0) return;
  if (stored < kHeaderSize || stored > room - kHeadSize) {
    // A size that cannot hold the sample header, or more than the record holds.
    ConsoleSink_K::PrintErrorString(0, "Sound_K %s: sample size %u does not fit; the sound loads empty", GetDebugName(),
                                    stored);
    // The cursor moves by the stated size only if the record holds that much, else to the record's
    // end: with room 110, a stored 40 skips 40 and a stored 500 skips 100.
    skip(stored <= room - kHeadSize ? stored : room - kHeadSize);
    return;
  }
  unsigned char header[kHeaderSize];
  *cursor = Sys_K::MemCpyFrom(header, *cursor, kHeaderSize);
  const Header h = ReadHeader(header);
  rate_ = h.rate;
  const uint32_t bytes = stored - static_cast<uint32_t>(kHeaderSize);
  XRamManager_K* xram = gCore->XRamMgr;
  const short block = bytes > 0 && xram ? xram->AllocBlock(static_cast<long>(bytes), -1, -1) : -1;
  unsigned char* at = block >= 0 ? xram->GetBlockPtr(block) : nullptr;
  // Without a block the cursor still passes the samples, so that it ends where a full load would
  // leave it.
  if (!at) {
    if (block >= 0) xram->FreeBlock(block);
    skip(bytes);
    return;
  }
  block_ = block;
  xram->Write(static_cast<unsigned char*>(*cursor), reinterpret_cast<long>(at), bytes, false);
  skip(bytes);

  void* record = K_Alloc(sizeof(SndDatas_K), "SndDatas_K", __FILE__, __LINE__, alignof(SndDatas_K));
  if (!record) return;
  params_ = new (record) SndDatas_K();
  // Nibble addresses in memory; the loop and the end are kept inside the
  // samples, whatever the header says.
  const uint64_t base = 2 * static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at));
  // Two nibbles a byte: 8 bytes hold nibbles 0 to 15, so a loopEnd of 40 becomes base + 15. No
  // block is asked for when bytes is 0, so the subtraction cannot wrap here.
  const uint64_t last = 2 * static_cast<uint64_t>(bytes) - 1;
  auto inside = [&](uint32_t nibble) { return base + (nibble < last ? nibble : last); };
  host::audio::VoiceAddr& a = params_->addr;
  a.loopFlag = h.loopFlag;
  a.format = 0;
  a.loopAddr = inside(h.loopStart);
  a.endAddr = inside(h.loopEnd);
  a.currentAddr = inside(h.initial);
  // inside() bounds each address by itself, so a loop start beyond the end has to be caught here.
  if (a.loopAddr > a.endAddr) a.loopAddr = a.endAddr;
  params_->srcRatio = 1.0f;
  std::memcpy(params_->adpcm.coefs, h.coefs, sizeof h.coefs);
  params_->adpcm.gain = h.gain;
  params_->adpcm.predScale = h.predScale;
  params_->adpcm.yn1 = h.yn1;
  params_->adpcm.yn2 = h.yn2;
  params_->loop.predScale = h.loopPredScale;
  params_->loop.yn1 = h.loopYn1;
  params_->loop.yn2 = h.loopYn2;
  size_ = bytes;
}
