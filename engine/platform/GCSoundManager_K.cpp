#include "engine/platform/GCSoundManager_K.h"

#include <cmath>
#include <cstdio>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/XRamManager_K.h"
#include "engine/platform/Sound_K.h"
#include "host/os/Options.h"
#include "host/syscfg/SysCfg.h"

namespace {

// Voices taken away by the library, posted from its context.
std::mutex gDroppedLock;
std::vector<host::audio::VoiceId> gDropped;

int ToMixer(float x) {
  const int v = static_cast<int>(64.0f * x + 64.0f);
  return v < 0 ? 0 : (v > 127 ? 127 : v);
}

}  // namespace

GCSoundManager_K::~GCSoundManager_K() {
  for (long t = 0; t < kNbTracks; ++t)
    if (m_TrackExt[t].vpb != host::audio::kNoVoice) host::audio::FreeVoice(m_TrackExt[t].vpb);
  if (audioOpen_) host::audio::Quit();
}

bool GCSoundManager_K::Init() {
  if (!SoundManager_K::Init()) return false;
  host::audio::Init(host::GetOptions().headless);
  audioOpen_ = true;
  host::audio::RegisterFrameCallback(callbackForAudioFrame);
  SetSfxVol(1.0f);
  SetMusicVol(1.0f);
  outputMode_ = OUTPUT_SURROUND;
  host::audio::OutputMode mode = host::audio::OutputMode::Surround;
  switch (host::syscfg::GetSoundMode()) {
    case host::syscfg::kMono:
      outputMode_ = OUTPUT_MONO;
      mode = host::audio::OutputMode::Mono;
      break;
    case host::syscfg::kStereo:
      outputMode_ = OUTPUT_STEREO;
      mode = host::audio::OutputMode::Stereo;
      break;
    default:
      break;
  }
  host::audio::SetOutputMode(mode);
  return true;
}

void GCSoundManager_K::Shut() {
  // The run's last word on the tracks, as the statistics overlay shows it.
  std::printf("%s\n", GetUsedTrackString());
  for (long t = 0; t < kNbTracks; ++t)
    if (tracks_[t].active) StopSound(t);
  if (audioOpen_) host::audio::Quit();
  audioOpen_ = false;
  SoundManager_K::Shut();
}

void GCSoundManager_K::OpenStreamBF(const char* name) {
  if (!name) return;
  streamBF_.Close();
  String_K<256> path;
  path.Sprintf("%s.SGC", name);
  streamBF_.Open(path);
}

void GCSoundManager_K::CloseStreamBF() {
  StopStreamSound(nullptr);
  streamBF_.Close();
}

float GCSoundManager_K::GetStreamSoundDuration(const char* name) {
  String_K<256> id;
  id.Sprintf("%s.DSP", name ? name : "");
  SBFEntry e;
  if (streamBF_.Get(id, e) < 0) {
    ConsoleSink_K::PrintErrorString(0, "Dialog Duration error ! File not found : %s", name ? name : "");
    return 0.0f;
  }
  return static_cast<float>(e.size - e.lipSyncSize) * 14.0f / 8.0f / static_cast<float>(e.rate);
}

void GCSoundManager_K::callbackForAudioFrame() { host::audio::MixUpdateSettings(); }

void GCSoundManager_K::callbackDropVoice(host::audio::VoiceId voice) {
  std::lock_guard<std::mutex> guard(gDroppedLock);
  gDropped.push_back(voice);
}

void GCSoundManager_K::StopDroppedTracks() {
  std::vector<host::audio::VoiceId> dropped;
  {
    std::lock_guard<std::mutex> guard(gDroppedLock);
    dropped.swap(gDropped);
  }
  for (host::audio::VoiceId v : dropped)
    for (long t = 0; t < kNbTracks; ++t)
      if (tracks_[t].active && m_TrackExt[t].vpb == v) {
        StopSound(t);
        break;
      }
}

long GCSoundManager_K::PlaySound(Sound_KHdl& sound, unsigned long flags, const Node_KHdl& node, BoneNode_K* bone) {
  const Sound_K* s = sound.GetPtr();
  if (!s || s->GetBlock() == -1) return -1;
  long t = SoundManager_K::PlaySound(sound, flags, node, bone);
  if (t < 0) return -1;
  const SndDatas_K* p = s->GetParams();
  if (!p) {
    if (t < kNbTracks) FreeTrack(t);
    return -1;
  }
  const bool looping = (s->GetSoundFlag() & Sound_K::SF_LOOPING) != 0;
  Track_K& k = tracks_[t % kNbTracks];
  SndEmiter_K& e = m_TrackExt[t % kNbTracks];
  if (t >= kNbTracks) {
    t -= kNbTracks;
    if (looping)
      k.flags &= Track_K::TF_START_PENDING;
    else
      host::audio::SetVoiceAddr(e.vpb, p->addr);
  } else {
    k.flags = Track_K::TF_START_PENDING;
    if (e.vpb == host::audio::kNoVoice) e.vpb = host::audio::AcquireVoice(kVoicePriority, callbackDropVoice);
    if (e.vpb == host::audio::kNoVoice) {
      FreeTrack(t);
      return -1;
    }
    host::audio::SetVoiceAdpcm(e.vpb, p->adpcm);
    host::audio::SetVoiceAddr(e.vpb, p->addr);
    host::audio::SetVoiceSrcRatio(e.vpb, p->srcRatio);
    host::audio::SetVoiceAdpcmLoop(e.vpb, p->loop);
    host::audio::SetVoiceState(e.vpb, host::audio::VoiceState::Stopped);
    host::audio::MixInitChannel(e.vpb, 0, 64, 64);
    e.sent = SndEmiter_K::Sent();
    e.sent.ratio = p->srcRatio;
  }
  k.flags |= Track_K::TF_PLAYING;
  if (looping) k.flags |= Track_K::TF_LOOPING;
  if (!(flags & PF_PAN)) k.flags |= Track_K::TF_NO_PAN;
  if (!(flags & PF_ATTENUATE)) k.flags |= Track_K::TF_NO_ATTENUATION;
  if (flags & PF_OUT_OF_RANGE) k.flags |= Track_K::TF_KEEP_OUT_OF_RANGE;
  if (s->GetSoundFlag() & Sound_K::SF_UNPANNED) k.flags |= Track_K::TF_UNPANNED;
  if (flags & PF_OCCLUSION) k.flags |= Track_K::TF_OCCLUSION;
  if (flags & PF_NO_CATEGORY_VOLUME) k.flags |= Track_K::TF_NO_CATEGORY_VOLUME;
  // A track started while its category is muted starts muted.
  if (muteMask_ & (looping ? MUTE_LOOPING : MUTE_ONE_SHOT)) k.flags |= Track_K::TF_MUTED;
  k.frequency = s->GetRate();
  if (flags & PF_RANDOM_PITCH) {
    const double rate = s->GetRate();
    k.frequency = static_cast<uint32_t>(Alea(static_cast<long>(rate * (1.0 - randomLow_)),
                                             static_cast<long>(rate * (1.0 + randomHigh_))));
  }
  k.volumeFactor = 1.0f;
  return t;
}

void GCSoundManager_K::StopSound(long track) {
  if (!ValidTrack(track)) return;
  if (track == musicTrack_) musicTrack_ = -1;
  SndEmiter_K& e = m_TrackExt[track];
  e.lipSync.Flush();
  if (e.vpb != host::audio::kNoVoice) {
    host::audio::SetVoiceState(e.vpb, host::audio::VoiceState::Stopped);
    host::audio::MixReleaseChannel(e.vpb);
    host::audio::FreeVoice(e.vpb);
    e.vpb = host::audio::kNoVoice;
  }
  FreeTrack(track);
}

void GCSoundManager_K::CheckTrack(long track) {
  const SndEmiter_K& e = m_TrackExt[track];
  if (host::audio::GetVoiceState(e.vpb) == host::audio::VoiceState::Stopped && !(tracks_[track].flags & Track_K::TF_MUTED))
    StopSound(track);
}

void GCSoundManager_K::Clean() {
  for (long t = 0; t < kNbTracks; ++t)
    if (tracks_[t].active && !(tracks_[t].flags & Track_K::TF_STREAM)) StopSound(t);
}

void GCSoundManager_K::FreeSound(void* block) {
  const short h = static_cast<short>(reinterpret_cast<uintptr_t>(block) & 0xFFFF);
  if (h != -1 && gCore->XRamMgr) gCore->XRamMgr->FreeBlock(h);
}

void GCSoundManager_K::SetMuteState(unsigned long mask) {
  SoundManager_K::SetMuteState(mask);
  for (long t = 0; t < kNbTracks; ++t) {
    Track_K& k = tracks_[t];
    uint32_t bit = MUTE_ONE_SHOT;
    if (k.flags & Track_K::TF_STREAM)
      bit = t == musicTrack_ ? MUTE_MUSIC : MUTE_DIALOGUE;
    else if (k.flags & Track_K::TF_LOOPING)
      bit = MUTE_LOOPING;
    if (mask & bit)
      k.flags |= Track_K::TF_MUTED;
    else
      k.flags &= ~Track_K::TF_MUTED;
  }
}

void GCSoundManager_K::SetVolume(long track, float v) {
  if (!ValidTrack(track)) return;
  const Track_K& k = tracks_[track];
  if ((k.flags & Track_K::TF_STREAM) && (k.flags & Track_K::TF_START_PENDING)) v = 0.0f;
  float db = 0.0f;
  if (v > 1.0f)
    db = 0.0f;
  else if (v <= 0.0f)
    db = -900.0f;
  else
    db = 150.0f * std::log(v);
  SndEmiter_K& e = m_TrackExt[track];
  if (v <= 0.0f) {
    if (!e.sent.mute) host::audio::MixMute(e.vpb);
    e.sent.mute = true;
  } else {
    if (e.sent.mute) host::audio::MixUnMute(e.vpb);
    e.sent.mute = false;
    if (static_cast<int>(db) != e.sent.input) host::audio::MixSetInput(e.vpb, static_cast<int>(db));
    e.sent.input = static_cast<int>(db);
  }
}

void GCSoundManager_K::Update(float dt) {
  StopDroppedTracks();
  HoldListeners();
  SoundManager_K::Update(dt);
  UpdateTracks(dt);
  ReleaseListeners();
  host::audio::Advance(dt);
}

void GCSoundManager_K::UpdateTracks(float dt) {
  // One frame's settings reach the mixer together.
  const host::audio::Hold hold;
  for (long t = 0; t < kNbTracks; ++t) {
    Track_K& k = tracks_[t];
    if (!(k.flags & Track_K::TF_PLAYING)) continue;
    k.age += dt;
    float volume = 1.0f, pan = 0.0f;
    Vec3f direction(0, 0, 0);
    UpdateTrack(dt, t, volume, pan, direction);
    if (!(k.flags & Track_K::TF_PLAYING)) continue;
    SetVolume(t, t == musicTrack_ ? kMusicGain * musicVolume_ * musicFade_ : volume);
    float x = direction.x, z = direction.z;
    const float len2 = x * x + z * z;
    if (len2 > 1e-6f) {
      const float inv = 1.0f / std::sqrt(len2);
      x *= inv;
      z *= inv;
    } else {
      x = 0.0f;
      z = 1.0f;
    }
    SndEmiter_K& e = m_TrackExt[t];
    const host::audio::VoiceId voice = e.vpb;
    const bool depth = outputMode_ == OUTPUT_SURROUND && !(k.flags & Track_K::TF_NO_SURROUND_DEPTH);
    const int mixSpan = depth ? ToMixer(z) : 127, mixPan = ToMixer(x);
    const float ratio = static_cast<float>(k.frequency) / static_cast<float>(host::audio::kMixRate);
    if (mixSpan != e.sent.span) host::audio::MixSetSPan(voice, mixSpan);
    if (mixPan != e.sent.pan) host::audio::MixSetPan(voice, mixPan);
    if (ratio != e.sent.ratio) host::audio::SetVoiceSrcRatio(voice, ratio);
    e.sent.span = mixSpan;
    e.sent.pan = mixPan;
    e.sent.ratio = ratio;
    if (k.flags & Track_K::TF_START_PENDING) {
      host::audio::SetVoiceState(voice, host::audio::VoiceState::Running);
      k.flags &= ~Track_K::TF_START_PENDING;
    }
    if (!(k.flags & Track_K::TF_STREAM)) CheckTrack(t);
  }
}
