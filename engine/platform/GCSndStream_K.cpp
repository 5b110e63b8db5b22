/*
 * Keeps one ADPCM track playing from disc while its voices run. Prepare sets the file range and
 * clears the counters; StreamSwap then has Stream read into one half of buffer_, Readed counts the
 * reads home and Deliver copies the finished half into the voices' block. While Process reports
 * the stream ready, Swap notices that the voice has crossed into the other half, and StreamSwap
 * refills the one left behind. fillHalf_, the half to fill next, ties both sides together. SetVpb
 * must have taken the block before Stream can do anything.
 */
#include "engine/platform/GCSndStream_K.h"

#include <cstring>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/XRamManager_K.h"
#include "engine/platform/GCSoundManager_K.h"

namespace au = host::audio;

// Each voice starts with an empty decoder history and is left stopped. In stereo the left voice
// plays quarter 0 and jumps to quarter 2, the right one plays quarter 1 and jumps to 3. If no
// right voice can be had, the block is given back at once.
bool GCSndStream_K::SetVpb(au::VoiceId left, const au::VoiceAdpcm& leftParams, const au::VoiceAdpcm* rightParams) {
  XRamManager_K* x = gCore->XRamMgr;
  block_ = x ? x->AllocBlock(kBufferBytes, -1, -1) : -1;
  if (block_ == -1) return false;
  muted_ = false;
  left_ = left;
  auto setUp = [this](au::VoiceId v, const au::VoiceAdpcm& params, long end, long loop, long start, int pan) {
    au::SetVoiceType(v, au::kVoiceStream);
    au::VoiceAdpcm a = params;
    a.gain = 0;
    a.yn1 = a.yn2 = 0;
    au::SetVoiceAdpcm(v, a);
    au::SetVoiceSrcRatio(v, 1.0f);
    SetAddr(v, end, loop, start);
    au::SetVoiceState(v, au::VoiceState::Stopped);
    au::MixInitChannel(v, 0, pan, 127);
  };
  if (!rightParams) {
    setUp(left, leftParams, kBufferBytes, 0, 0, 64);
    return true;
  }
  setUp(left, leftParams, kQuarter, 2 * kQuarter, 0, 0);
  right_ = au::AcquireVoice(GCSoundManager_K::kStreamPriority, GCSoundManager_K::callbackDropVoice);
  if (right_ == au::kNoVoice) {
    x->FreeBlock(block_);
    block_ = -1;
    return false;
  }
  setUp(right_, *rightParams, 2 * kQuarter, 3 * kQuarter, kQuarter, 127);
  return true;
}

void GCSndStream_K::SetAddr(au::VoiceId voice, long end, long loop, long start) {
  const uint8_t* p = block_ != -1 ? gCore->XRamMgr->GetBlockPtr(block_) : nullptr;
  if (!p) return;
  // Nibbles; the loop and the start skip the frame's header byte.
  const uint64_t b = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
  // With the block at address 0, an end of 0x4000 gives 0x7FFF, the last nibble inside, and a loop
  // of 0x8000 gives 0x10002.
  const uint64_t e = 2 * (b + uint64_t(end)) - 1, l = 2 * (b + uint64_t(loop)) + 2;
  if (start == -1) {
    au::SetVoiceEndAddr(voice, e);
    au::SetVoiceLoopAddr(voice, l);
    return;
  }
  au::VoiceAddr a;
  a.loopFlag = 1;
  a.format = 0;
  a.loopAddr = l;
  a.endAddr = e;
  a.currentAddr = 2 * (b + uint64_t(start)) + 2;
  au::SetVoiceAddr(voice, a);
}

void GCSndStream_K::Prepare(const char* name, Name_K kind, long dataStart, long dataLength, float channels,
                            float rate) {
  buffer_.SetSize(kBufferBytes, false);
  std::memset(buffer_.GetArrayPtr(), 0, kBufferBytes);
  name_ = name;
  kind_ = kind;
  playFlags_ = 0;
  fillHalf_ = 0;
  markerIndex_ = markerCounter_ = 0;
  halvesPlayed_ = 0;
  primed_ = false;
  started_ = false;
  pending_ = 0;
  buffered_ = 0;
  halfPending_[0] = halfPending_[1] = 0;
  for (Pending& p : inFlight_) p = Pending();
  channels_ = channels;
  rate_ = rate > 0.0f ? rate : 32000.0f;
  dataStart_ = readOffset_ = dataStart;
  dataLength_ = remaining_ = dataLength > 0 ? dataLength : 0;
}

void GCSndStream_K::SetMarkers(const VaiMarkerEntry_K* m, long n) {
  markers_.SetSize(n, false);
  for (long i = 0; i < n; ++i) markers_[i] = m[i];
}

// The bytes are zeroed first, so a reader sees 0 until the read lands. The array must outlive the
// read, as lips_ points at it until Readed or Close clears it.
bool GCSndStream_K::ReadLipSync(DynArray_K<uint8_t>& lips, long offset, long size) {
  lips.SetSize(size, false);
  if (size <= 0) return true;
  std::memset(lips.GetArrayPtr(), 0, std::size_t(size));
  lips_ = &lips;
  return gCore->StreamMgr && gCore->StreamMgr->Read(lips.GetArrayPtr(), offset, size, this, kLipSyncTag);
}

// The size must not reach past the half that offset lies in, since reads are counted by that half.
// Data that runs out goes on from dataStart_ only when looping without markers: 0x2000 bytes
// looped into an empty half take four reads, at 0, 0x2000, 0x4000 and 0x6000.
bool GCSndStream_K::Stream(long size, long offset) {
  if (block_ == -1 || buffer_.GetSize() != kBufferBytes) return false;
  const long half = offset / kHalf;
  uint8_t* buf = buffer_.GetArrayPtr();
  StreamManager_K* sm = gCore->StreamMgr;
  while (size > 0) {
    const long n = remaining_ > 0 ? (remaining_ < size ? remaining_ : size) : 0;
    if (n > 0) {
      Pending* slot = nullptr;
      for (Pending& p : inFlight_)
        if (p.tag == -2) {
          slot = &p;
          break;
        }
      // The slot is filled after Read returns, so the completion has to come later; from inside
      // Read, Readed would find no slot for it.
      if (slot && sm && sm->Read(buf + offset, readOffset_, n, this, offset)) {
        *slot = Pending{offset, n};
        ++pending_;
        ++halfPending_[half];
      } else {
        std::memset(buf + offset, 0, std::size_t(n));  // refused: a silent stretch
      }
      // The file position moves on even past a refused read, so the sound has a gap but keeps its
      // timing.
      readOffset_ += n;
      remaining_ -= n;
    }
    offset += n;
    size -= n;
    if (remaining_ > 0 || markers_.GetSize() > 0 || !(playFlags_ & PLAY_LOOP) || dataLength_ <= 0) break;
    readOffset_ = dataStart_;
    remaining_ = dataLength_;
  }
  // Only what no read of this half fills is silence, so a read wrapped to
  // the data start is not wiped when the first one lands.
  const long halfEnd = (half + 1) * kHalf;
  if (offset < halfEnd) std::memset(buf + offset, 0, std::size_t(halfEnd - offset));
  // With no read outstanding, no completion will come to deliver this half, so it is done here.
  if (halfPending_[half] == 0) Deliver(half);
  fillHalf_ ^= 1;
  return true;
}

// Zero remaining means that all data has been requested, -1 that a closing half has followed it.
// Unlooped, 0x9000 bytes fill half 0, then 0x1000 of half 1, then comes one silent half, and the
// fourth call returns false.
bool GCSndStream_K::StreamSwap() {
  if (remaining_ == -1) return false;
  if (remaining_ == 0) {
    remaining_ = -1;
    return Stream(kHalf, fillHalf_ * kHalf);
  }
  if ((playFlags_ & PLAY_LOOP) || remaining_ >= kHalf) return Stream(kHalf, fillHalf_ * kHalf);
  return Stream(remaining_, fillHalf_ * kHalf);
}

void GCSndStream_K::Opened(long error, long, long) {
  if (error) {
    ConsoleSink_K::PrintDataError(0, "%s: the music could not be opened", static_cast<const char*>(name_));
    return;
  }
  StreamSwap();
  StreamSwap();
}

// An audio read's tag is its offset in buffer_. A completion that matches no slot, as after Close,
// is ignored and leaves the counts alone.
void GCSndStream_K::Readed(long error, long, long tag) {
  if (tag == kLipSyncTag) {
    // A failed read leaves the lip-sync bytes closed.
    if (error && lips_ && lips_->GetSize() > 0) std::memset(lips_->GetArrayPtr(), 0, std::size_t(lips_->GetSize()));
    lips_ = nullptr;
    return;
  }
  Pending* p = nullptr;
  for (Pending& q : inFlight_)
    if (q.tag == tag) {
      p = &q;
      break;
    }
  if (!p) return;
  // A failed read is done all the same, its bytes silent, so the stream
  // goes on and ends instead of waiting for it for ever.
  if (error) std::memset(buffer_.GetArrayPtr() + tag, 0, std::size_t(p->size));
  *p = Pending();
  const long half = tag / kHalf;
  --pending_;
  if (--halfPending_[half] == 0) Deliver(half);
}

void GCSndStream_K::Deliver(long half) {
  XRamManager_K* x = gCore->XRamMgr;
  uint8_t* block = x && block_ != -1 ? x->GetBlockPtr(block_) : nullptr;
  if (!block) return;
  const uint8_t* src = buffer_.GetArrayPtr() + half * kHalf;
  x->Write(const_cast<uint8_t*>(src), static_cast<long>(reinterpret_cast<intptr_t>(block + half * kHalf)), kHalf,
           false);
  // The quarter a voice loops into starts afresh with its first frame's
  // header.
  for (long q = 2 * half; q < 2 * half + 2; ++q) {
    // In stereo the even quarters are the left voice's and the odd ones the right's. In mono just
    // quarter 0 matters, as the voice loops back to nowhere else.
    const au::VoiceId v = right_ != au::kNoVoice ? (q % 2 == 0 ? left_ : right_) : (q == 0 ? left_ : au::kNoVoice);
    if (v == au::kNoVoice) continue;
    au::VoiceAdpcmLoop loop;
    loop.predScale = buffer_[q * kQuarter];
    au::SetVoiceAdpcmLoop(v, loop);
  }
  buffered_ += kHalf;
}

// primed_ stays set until Close or Prepare, so Swap can reset buffered_ without making a playing
// stream busy again.
bool GCSndStream_K::Process(long) {
  if (primed_ && !muted_) Check();
  if (pending_ > 0 || muted_) return true;
  if (primed_ || buffered_ >= kBufferBytes) {
    primed_ = true;
    return false;
  }
  return true;
}

long GCSndStream_K::VoicePos(au::VoiceId v) const {
  const uint8_t* p = block_ != -1 ? gCore->XRamMgr->GetBlockPtr(block_) : nullptr;
  if (!p || v == au::kNoVoice) return -1;
  return static_cast<long>(static_cast<int64_t>(au::GetVoiceCurrentAddr(v) / 2) -
                           static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)));
}

void GCSndStream_K::AimAtStart() {
  if (right_ != au::kNoVoice) {
    SetAddr(left_, kQuarter, 2 * kQuarter, 0);
    SetAddr(right_, 2 * kQuarter, 3 * kQuarter, kQuarter);
  } else {
    SetAddr(left_, kBufferBytes, 0, 0);
  }
}

void GCSndStream_K::Check() {
  for (au::VoiceId v : {left_, right_}) {
    if (v == au::kNoVoice) continue;
    const long p = VoicePos(v);
    if (p < 0 || p > kBufferBytes) {
      AimAtStart();
      return;
    }
  }
}

// True asks the caller for a StreamSwap, because a half is free or the data has been played out.
// At first fillHalf_ is 0 while half 0 plays; once the voice is found in half 1, half 0 can be
// refilled.
bool GCSndStream_K::Swap() {
  long p = VoicePos(left_);
  if (p < 0 || p > kBufferBytes) {
    AimAtStart();
    return false;
  }
  long h = 0;
  if (p > kHalf) {
    h = 1;
    p -= kHalf;
  }
  // The half the voice is in counts once it has been swapped past.
  const long halves = halvesPlayed_ + (h != fillHalf_ ? 1 : 0);
  // In stereo the left voice's offset covers half the bytes played, hence the factor. For 0x9000
  // mono bytes with one half passed, offset 0x1000 in the next reaches the end, and the -1 then
  // makes StreamSwap return false.
  if (halves * kHalf + p * static_cast<long>(channels_) >= dataLength_) {
    if (!(playFlags_ & PLAY_LOOP)) {
      remaining_ = -1;
      return true;
    }
    // Counted from the data start again (whole halves of the loop).
    buffered_ = 0;
    halvesPlayed_ -= dataLength_ / kHalf > 0 ? dataLength_ / kHalf : 1;
  }
  if (h == fillHalf_) return false;
  // Mono loops over the whole block unaided. Stereo voices get their next jump while they play, so
  // the start is passed as -1 to keep their position: in half 1 the left voice will end at 3 *
  // kQuarter and return to 0.
  if (right_ != au::kNoVoice) {
    if (h == 1) {
      SetAddr(left_, 3 * kQuarter, 0, -1);
      SetAddr(right_, kBufferBytes, kQuarter, -1);
    } else {
      SetAddr(left_, kQuarter, 2 * kQuarter, -1);
      SetAddr(right_, 2 * kQuarter, 3 * kQuarter, -1);
    }
  }
  ++halvesPlayed_;
  return true;
}

// Eight ADPCM bytes hold 14 samples. A stereo half is 16384 bytes a channel, or 28672 samples,
// which is 0.896 seconds at 32000 Hz. The half just left counts even before Swap has registered
// it.
float GCSndStream_K::GetTime() const {
  long p = VoicePos(left_);
  if (p < 0) return 0.0f;
  long h = 0;
  if (p > kHalf) {
    h = 1;
    p -= kHalf;
  }
  const float perChannel = static_cast<float>(kHalf) / channels_;
  float bytes = static_cast<float>(p) + static_cast<float>(halvesPlayed_) * perChannel;
  if (h != fillHalf_) bytes += perChannel;
  return bytes * 14.0f / 8.0f / rate_;
}

void GCSndStream_K::Mute(bool m) {
  muted_ = m;
  // Only voices that were started are resumed: a line still waiting for its
  // start (or only prepared) would otherwise run ahead of it, unheard.
  if (!m && !started_) return;
  for (au::VoiceId v : {left_, right_})
    if (v != au::kNoVoice) au::SetVoiceState(v, m ? au::VoiceState::Stopped : au::VoiceState::Running);
}

// Sets the right voice alone; the left one is the manager's, which sets, starts and frees it.
void GCSndStream_K::SetVolume(float volume, float attenuation) {
  if (right_ == au::kNoVoice) return;
  if (volume <= 0.0f)
    au::MixMute(right_);
  else
    au::MixUnMute(right_);
  au::MixSetInput(right_, static_cast<int>(attenuation));
}

void GCSndStream_K::SetFrequency(float hz) {
  if (right_ != au::kNoVoice) au::SetVoiceSrcRatio(right_, hz / static_cast<float>(au::kMixRate));
}

// Mono lines need this call too, since Mute resumes voices only when started_ is set.
void GCSndStream_K::Run() {
  started_ = true;
  if (right_ != au::kNoVoice) au::SetVoiceState(right_, au::VoiceState::Running);
}

// The stream manager is told first, before the buffers its reads fill are flushed. left_ is just
// forgotten, as its owner frees it, while the right voice was acquired by SetVpb and is stopped
// and freed here before the block goes.
void GCSndStream_K::Close(bool closeFile) {
  if (gCore && gCore->StreamMgr) gCore->StreamMgr->Close(this, closeFile);
  ClearID();
  left_ = au::kNoVoice;
  if (right_ != au::kNoVoice) {
    au::SetVoiceState(right_, au::VoiceState::Stopped);
    au::MixReleaseChannel(right_);
    au::FreeVoice(right_);
    right_ = au::kNoVoice;
  }
  if (block_ != -1 && gCore && gCore->XRamMgr) gCore->XRamMgr->FreeBlock(block_);
  block_ = -1;
  pending_ = 0;
  halfPending_[0] = halfPending_[1] = 0;
  for (Pending& p : inFlight_) p = Pending();
  primed_ = false;
  started_ = false;
  buffered_ = 0;
  lips_ = nullptr;
  markers_.Flush();
  buffer_.Flush();
}
