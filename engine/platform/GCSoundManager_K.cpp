/*
 * Plays sounds, dialogue lines and music on a fixed set of tracks. tracks_[t] holds a track's
 * state, and m_TrackExt[t] its voice, its stream and the settings last sent to the mixer.
 * PlaySound, PlayStreamSound and PlayMusic prepare a track; UpdateTracks, run from Update, then
 * sets volume, pan and pitch, starts the voice, refills streams and ends finished tracks.
 * StopSound gives back a track's voice and stream, also when loading a stream fails halfway.
 * Voices that the library takes away are queued under a lock and handled at the next Update.
 */
#include "engine/platform/GCSoundManager_K.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/File_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/XRamManager_K.h"
#include "engine/platform/Sound_K.h"
#include "host/os/Options.h"
#include "host/syscfg/SysCfg.h"

namespace {

// Voices taken away by the library, posted from its context.
std::mutex gDroppedLock;
std::vector<host::audio::VoiceId> gDropped;

// The kind keeps a line and a music piece of the same name apart in FindStream.
const Name_K kSgcKind(".SGC");
const Name_K kVaiKind(".VAI");

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void ReadCoefs(const uint8_t* p, int16_t coefs[16]) {
  for (int k = 0; k < 16; ++k) coefs[k] = static_cast<int16_t>(Be16(p + 2 * k));
}

// Stream names are given from the disc's root ("\MUSIC\..."); the
// stream manager takes them relative to it.
const char* DiscRelative(const char* name) {
  while (*name == '\\' || *name == '/') ++name;
  return name;
}

// Maps -1..1 to the mixer's 0..127: -1 gives 0, 0 gives 64, and 1 gives 128, which is cut to 127.
int ToMixer(float x) {
  const int v = static_cast<int>(64.0f * x + 64.0f);
  return v < 0 ? 0 : (v > 127 ? 127 : v);
}

}  // namespace

GCSoundManager_K::~GCSoundManager_K() {
  for (long t = 0; t < kNbTracks; ++t)
    if (m_TrackExt[t].vpb != host::audio::kNoVoice) host::audio::FreeVoice(m_TrackExt[t].vpb);
  // Shut clears audioOpen_, so the library is closed here only if Shut has not done it.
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
  // Surround stands unless the system setting says mono or stereo. UpdateTracks reads outputMode_
  // to decide whether front and back are told apart.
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
  // The library closes after the tracks have stopped, because StopSound still releases their
  // voices through it.
  if (audioOpen_) host::audio::Quit();
  audioOpen_ = false;
  SoundManager_K::Shut();
}

// The open file is closed first, as the index has a single static buffer. On return the new index
// is not in yet, and until it has been read and checked LoadStreamSound finds no line. A null name
// leaves the present file open.
void GCSoundManager_K::OpenStreamBF(const char* name) {
  if (!name) return;
  streamBF_.Close();
  String_K<256> path;
  path.Sprintf("%s.SGC", DiscRelative(name));
  streamBF_.Open(path);
}

// The null name stands for all lines. They are stopped first because they read through the big
// file's open file.
void GCSoundManager_K::CloseStreamBF() {
  StopStreamSound(nullptr);
  streamBF_.Close();
}

// Lip-sync bytes are taken off before the count: 32000 audio bytes hold 32000 * 14 / 8 = 56000
// samples, or 2 seconds at 28000 Hz. The division is sound because CheckIndex drops entries with
// rate 0.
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

// The flags must match exactly, not just contain the given bits, so asking for kLinePrepared finds
// a line that was loaded but not yet taken over by PlayStreamSound. Names are compared without
// regard to case.
long GCSoundManager_K::FindStream(const char* name, uint32_t flags, Name_K kind) const {
  for (long t = kNbTracks - 1; t >= 0; --t) {
    const Track_K& k = tracks_[t];
    const GCSndStream_K& st = m_TrackExt[t].stream;
    if (k.active && k.flags == flags && st.GetKind() == kind && !strcasecmp(st.GetName(), name)) return t;
  }
  return -1;
}

long GCSoundManager_K::LoadStreamSound(const char* name) {
  if (!name) return -1;
  String_K<256> id;
  id.Sprintf("%s.DSP", name);
  SBFEntry e;
  const long entry = streamBF_.Get(id, e);
  if (entry < 0) {
    ConsoleSink_K::PrintErrorString(0, "Dialog Load error ! File not found : %s", name);
    return -1;
  }
  const long t = GetFreeTrack();
  if (t < 0) {
    ConsoleSink_K::PrintErrorString(0, "Not enough free track");
    return -1;
  }
  Track_K& k = tracks_[t];
  k.active = 1;
  k.flags = kLinePrepared;
  k.frequency = e.rate;
  k.age = 0.0f;
  k.volumeFactor = 1.0f;
  SndEmiter_K& em = m_TrackExt[t];
  ExceptionBool_K(em.vpb == host::audio::kNoVoice, "m_TrackExt[TrackId].vpb==0");
  if (em.vpb == host::audio::kNoVoice) em.vpb = host::audio::AcquireVoice(kStreamPriority, callbackDropVoice);
  host::audio::VoiceAdpcm a;
  streamBF_.GetAdpcm(entry, a.coefs, a.predScale);
  // StopSound gives back whatever has been taken so far, the voice as well as the track.
  if (em.vpb == host::audio::kNoVoice || !em.stream.SetVpb(em.vpb, a, nullptr)) {
    StopSound(t);
    return -1;
  }
  // The voice is new to this track, so the record of sent settings is reset; with an old record
  // UpdateTracks could skip a setting the voice never received.
  em.sent = SndEmiter_K::Sent();
  // The audio follows the lip-sync bytes. An entry at 0xD000 with size 0x5000 and 0x200 lip-sync
  // bytes gives audio from 0xD200, 0x4E00 bytes long.
  em.stream.Prepare(name, kSgcKind, long(e.offset) + e.lipSyncSize, long(e.size) - e.lipSyncSize, 1.0f,
                    static_cast<float>(e.rate));
  // The line is read from the big file's open file.
  static_cast<BaseStream_K&>(em.stream) = streamBF_;
  em.stream.ReadLipSync(em.lipSync, long(e.offset), e.lipSyncSize);
  // The shared file is already open, so no Opened call comes for this stream, and the first two
  // halves are requested here instead.
  em.stream.StreamSwap();
  em.stream.StreamSwap();
  return t;
}

// A line loaded beforehand is used if there is one; otherwise it is loaded now and starts once its
// buffers are in. The flags are replaced as a whole, which takes the track out of the prepared
// state. Panning and attenuation are off unless the caller asks for them.
long GCSoundManager_K::PlayStreamSound(const char* name, unsigned long flags, const Node_KHdl& node, BoneNode_K* bone,
                                       ABC_AgentHdl agent, int message) {
  if (!name) return -1;
  long t = FindStream(name, kLinePrepared, kSgcKind);
  if (t < 0) t = LoadStreamSound(name);
  if (t < 0) return -1;
  Track_K& k = tracks_[t];
  k.sound = Sound_KHdl();
  k.node = node;
  k.bone = bone;
  k.agent = agent;
  k.message = message;
  k.flags = kLinePlaying;
  if (!(flags & PF_PAN)) k.flags |= Track_K::TF_NO_PAN;
  if (!(flags & PF_ATTENUATE)) k.flags |= Track_K::TF_NO_ATTENUATION;
  return t;
}

void GCSoundManager_K::StopStreamSound(const char* name) {
  for (long t = 0; t < kNbTracks; ++t) {
    const Track_K& k = tracks_[t];
    if (k.active && (k.flags & Track_K::TF_DIALOGUE) && (k.flags & Track_K::TF_STREAM) &&
        (!name || !strcasecmp(m_TrackExt[t].stream.GetName(), name)))
      StopSound(t);
  }
}

bool GCSoundManager_K::IsStreamPlaying(const char* name) {
  for (long t = 0; t < kNbTracks; ++t) {
    const Track_K& k = tracks_[t];
    if (k.active && (k.flags & Track_K::TF_DIALOGUE) && name && !strcasecmp(m_TrackExt[t].stream.GetName(), name))
      return true;
  }
  return false;
}

bool GCSoundManager_K::IsAnyStreamPlaying() {
  for (long t = 0; t < kNbTracks; ++t)
    if (tracks_[t].active && (tracks_[t].flags & Track_K::TF_DIALOGUE)) return true;
  return false;
}

// The track's age picks one byte out of 30 a second: age 0.5 gives byte 15, and a value of 51
// there returns 0.2. The first stream track on the node decides. The result is -1 when no track
// matches, the line has no bytes or they have run out.
float GCSoundManager_K::GetLipSyncFromStream(const Node_KHdl& node) {
  for (long t = 0; t < kNbTracks; ++t) {
    const Track_K& k = tracks_[t];
    if (!k.active || !(k.flags & Track_K::TF_STREAM) || !node.GetPtr() || k.node.GetPtr() != node.GetPtr()) continue;
    const DynArray_K<uint8_t>& lips = m_TrackExt[t].lipSync;
    const long i = static_cast<long>(std::floor(30.0f * k.age));
    if (lips.GetSize() == 0 || i < 0 || i >= lips.GetSize()) return -1.0f;
    return static_cast<float>(lips[i]) / 255.0f;
  }
  return -1.0f;
}

long GCSoundManager_K::LoadMusic(const char* name) {
  if (!name) return -1;
  if (musicTrack_ != -1) StopMusic(0.0f);
  String_K<256> path;
  path.Sprintf("%s.VAI", DiscRelative(name));
  static uint8_t header[kVaiHeader];
  File_K f;
  const bool read = f.Open(path, FileHdl_K::MODE_READ) && f.Read(header, kVaiHeader);
  f.Close();
  // A failed read counts as zeros, so nothing left in the static buffer by an earlier piece is
  // used.
  const uint32_t rate = read ? Be32(header) : 0, length = read ? Be32(header + 4) : 0;
  const uint32_t markers = read ? Be32(header + 8) : 0;
  // The header comes from the disc: a piece without a rate or with more
  // markers than the table holds is refused.
  if (!read || rate == 0 || markers > kVaiMaxMarkers) {
    if (read) ConsoleSink_K::PrintDataError(0, "%s: rate %u, %u markers", static_cast<const char*>(path), rate, markers);
    ConsoleSink_K::PrintErrorString(0, "LoadMusic GetInfos Error %s", name);
    return -1;
  }
  const long t = GetFreeTrack();
  if (t < 0) {
    ConsoleSink_K::PrintErrorString(0, "LoadMusic Not enough free track %s", name);
    return -1;
  }
  Track_K& k = tracks_[t];
  k.active = 1;
  k.flags = kMusicLoaded;
  k.frequency = rate;
  k.age = 0.0f;
  k.volumeFactor = 1.0f;
  SndEmiter_K& em = m_TrackExt[t];
  if (em.vpb == host::audio::kNoVoice) em.vpb = host::audio::AcquireVoice(kStreamPriority, callbackDropVoice);
  host::audio::VoiceAdpcm l, r;
  // Each set of coefficients takes 32 bytes, so the right one starts at 0x0C + 0x20 = 0x2C and the
  // markers at 0x4C, 8 bytes apiece.
  ReadCoefs(header + 0x0C, l.coefs);
  ReadCoefs(header + 0x2C, r.coefs);
  l.predScale = Be16(header + 0x404C);
  r.predScale = Be16(header + 0x404E);
  if (em.vpb == host::audio::kNoVoice || !em.stream.SetVpb(em.vpb, l, &r)) {
    StopSound(t);
    ConsoleSink_K::PrintErrorString(0, "LoadMusic Failed SetVpb");
    return -1;
  }
  em.sent = SndEmiter_K::Sent();
  VaiMarkerEntry_K table[kVaiMaxMarkers];
  for (uint32_t i = 0; i < markers; ++i) {
    table[i].nameId = Be32(header + 0x4C + 8 * i);
    table[i].offset = Be32(header + 0x4C + 8 * i + 4);
  }
  em.stream.SetMarkers(table, static_cast<long>(markers));
  em.stream.Prepare(name, kVaiKind, kVaiHeader, static_cast<long>(length), 2.0f, static_cast<float>(rate));
  // Set before the open, so that after a refusal StopSound takes the track for the music's, closes
  // its file and puts musicTrack_ back to -1, which is then the value returned.
  musicTrack_ = t;
  if (!gCore->StreamMgr || !gCore->StreamMgr->Open(path, &em.stream)) {
    ConsoleSink_K::PrintErrorString(0, "PlayMusic Failed OpenStream %s", name);
    StopSound(t);
  }
  return musicTrack_;
}

// With a fade-out and music on, the new piece is just queued. StopMusic queues an entry of its
// own, so the real name has to be queued after it. Without a fade, a piece that is already loaded
// is used, and LoadMusic cuts off any other.
void GCSoundManager_K::PlayMusic(const char* name, unsigned long flags, float fadeOut, float fadeIn) {
  if (!name) return;
  if (fadeOut > 0.0f && musicTrack_ != -1) {
    StopMusic(fadeOut);
    StartMusicFadeIn(fadeIn);
    QueueMusic(name, static_cast<uint32_t>(flags));
    return;
  }
  long t = FindStream(name, kMusicLoaded, kVaiKind);
  if (t < 0) t = LoadMusic(name);
  if (t < 0) return;
  Track_K& k = tracks_[t];
  // This has to follow LoadMusic, because Prepare clears the play flags.
  m_TrackExt[t].stream.SetPlayFlags(static_cast<uint32_t>(flags));
  k.flags = kMusicPlaying;
  k.sound = Sound_KHdl();
  k.node = Node_KHdl();
  k.bone = nullptr;
  musicTrack_ = t;
}

void GCSoundManager_K::StopMusic(float fade) {
  if (fade > 0.0f && musicTrack_ != -1) {
    StartMusicFadeOut(fade);
    QueueMusic("", 0);
    return;
  }
  if (musicTrack_ != -1) StopSound(musicTrack_);
}

float GCSoundManager_K::GetTrackTime(long track) {
  if (!ValidTrack(track) || !tracks_[track].active) return 0.0f;
  if (tracks_[track].flags & Track_K::TF_STREAM) return m_TrackExt[track].stream.GetTime();
  return SoundManager_K::GetTrackTime(track);
}

void GCSoundManager_K::GetTrackName(long track, String_K<256>& name) {
  name = "";
  if (!ValidTrack(track) || !tracks_[track].active || !(tracks_[track].flags & Track_K::TF_STREAM)) return;
  const GCSndStream_K& st = m_TrackExt[track].stream;
  name.Sprintf("%s ", static_cast<const char*>(st.GetName()));
  if (tracks_[track].flags & Track_K::TF_START_PENDING || !(tracks_[track].flags & Track_K::TF_PLAYING))
    name.SprintfCat("%s", st.IsPrimed() ? "            LOADED" : " LOADING");
}

// False means that the stream is over: Swap wanted a refill and StreamSwap had nothing left to
// give. While the voice is still inside its half, Swap returns false and the track goes on.
bool GCSoundManager_K::UpdateStream(long track) {
  GCSndStream_K& st = m_TrackExt[track].stream;
  return !st.Swap() || st.StreamSwap();
}

void GCSoundManager_K::callbackForAudioFrame() { host::audio::MixUpdateSettings(); }

// The voice is only noted here; stopping its track would change track state from the library's
// context.
void GCSoundManager_K::callbackDropVoice(host::audio::VoiceId voice) {
  std::lock_guard<std::mutex> guard(gDroppedLock);
  gDropped.push_back(voice);
}

// The list is swapped out under the lock, which is then released before StopSound runs. IsVpb also
// matches a stereo stream's right voice, so losing either side ends the track. A voice whose track
// has already stopped matches nothing.
void GCSoundManager_K::StopDroppedTracks() {
  std::vector<host::audio::VoiceId> dropped;
  {
    std::lock_guard<std::mutex> guard(gDroppedLock);
    dropped.swap(gDropped);
  }
  for (host::audio::VoiceId v : dropped)
    for (long t = 0; t < kNbTracks; ++t)
      if (tracks_[t].active && (m_TrackExt[t].vpb == v || m_TrackExt[t].stream.IsVpb(v))) {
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
  // A number of kNbTracks or more stands for a track that is taken over with its voice, and the
  // real track is that number less kNbTracks. A looping sound plays on there with its flags
  // rebuilt, while a one-shot is sent back to its start address.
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
    // The voice stays stopped until UpdateTracks has given it volume and pan, so it is not heard
    // with the settings of MixInitChannel.
    host::audio::SetVoiceState(e.vpb, host::audio::VoiceState::Stopped);
    host::audio::MixInitChannel(e.vpb, 0, 64, 64);
    e.sent = SndEmiter_K::Sent();
    // This ratio has just been set on the voice, so UpdateTracks sends another only if the pitch
    // differs.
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
  k.frequency = s->GetRate();
  // With a rate of 20000 and both random bounds at 0.1, the frequency is drawn between 18000 and
  // 22000. It reaches the voice as a ratio in UpdateTracks.
  if (flags & PF_RANDOM_PITCH) {
    const double rate = s->GetRate();
    k.frequency = static_cast<uint32_t>(Alea(static_cast<long>(rate * (1.0 - randomLow_)),
                                             static_cast<long>(rate * (1.0 + randomHigh_))));
  }
  k.volumeFactor = 1.0f;
  return t;
}

// musicTrack_ is compared before it is cleared, as it decides whether the stream's file is closed
// too. The stream closes before the lip-sync bytes are flushed, since a read may still be aimed at
// them. The track's own voice is freed here, a stereo stream's right voice in Close, and the track
// is released last.
void GCSoundManager_K::StopSound(long track) {
  if (!ValidTrack(track)) return;
  const bool music = track == musicTrack_;
  if (music) musicTrack_ = -1;
  SndEmiter_K& e = m_TrackExt[track];
  // The music's file is its own; a line shares the big file's.
  if (tracks_[track].flags & Track_K::TF_STREAM) e.stream.Close(music);
  e.lipSync.Flush();
  if (e.vpb != host::audio::kNoVoice) {
    host::audio::SetVoiceState(e.vpb, host::audio::VoiceState::Stopped);
    host::audio::MixReleaseChannel(e.vpb);
    host::audio::FreeVoice(e.vpb);
    e.vpb = host::audio::kNoVoice;
  }
  FreeTrack(track);
}

// Ends a sound whose voice has run out. A voice waiting for its start is stopped as well, so this
// may be called only after the start, as UpdateTracks does.
void GCSoundManager_K::CheckTrack(long track) {
  const SndEmiter_K& e = m_TrackExt[track];
  if (host::audio::GetVoiceState(e.vpb) == host::audio::VoiceState::Stopped && !(tracks_[track].flags & Track_K::TF_MUTED))
    StopSound(track);
}

void GCSoundManager_K::Clean() {
  for (long t = 0; t < kNbTracks; ++t)
    if (tracks_[t].active && !(tracks_[t].flags & Track_K::TF_STREAM)) StopSound(t);
}

// The pointer is not an address: its low 16 bits carry the block number, and 0xFFFF, read as -1,
// means no block.
void GCSoundManager_K::FreeSound(void* block) {
  const short h = static_cast<short>(reinterpret_cast<uintptr_t>(block) & 0xFFFF);
  if (h != -1 && gCore->XRamMgr) gCore->XRamMgr->FreeBlock(h);
}

void GCSoundManager_K::SetMuteState(unsigned long mask) {
  SoundManager_K::SetMuteState(mask);
  for (long t = 0; t < kNbTracks; ++t) {
    Track_K& k = tracks_[t];
    // A track answers to one mask bit: streams to music or dialogue, other sounds to looping or
    // one-shot. TF_STREAM is tested first, so a looping stream never counts as a looping sound.
    uint32_t bit = MUTE_ONE_SHOT;
    if (k.flags & Track_K::TF_STREAM)
      bit = t == musicTrack_ ? MUTE_MUSIC : MUTE_DIALOGUE;
    else if (k.flags & Track_K::TF_LOOPING)
      bit = MUTE_LOOPING;
    const bool was = (k.flags & Track_K::TF_MUTED) != 0, now = (mask & bit) != 0;
    if (now)
      k.flags |= Track_K::TF_MUTED;
    else
      k.flags &= ~Track_K::TF_MUTED;
    // A muted stream holds its voices where they are, so that it goes on
    // from there rather than having played on unheard.
    if ((k.flags & Track_K::TF_STREAM) && was != now) m_TrackExt[t].stream.Mute(now);
  }
}

// The mixer level is 150 * ln(v), cut to a whole number: 0.5 gives -103, and 1 or more gives 0, so
// nothing is amplified. Zero mutes the voice instead of sending a level. Calls for the track's own
// voice are made only on a change, and a stream waiting for its start is kept silent.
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
  if (e.stream.GetRightVoice() != host::audio::kNoVoice) e.stream.SetVolume(v, db);
}

// Dropped voices are dealt with first, so that the steps below do not work on tracks that have
// lost them. The library advances last, with this frame's settings already made.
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
    const bool stream = (k.flags & Track_K::TF_STREAM) != 0;
    const bool muted = (k.flags & Track_K::TF_MUTED) != 0;
    // A busy stream (reads in flight, its first two halves not yet in, or
    // muted) neither swaps, refills nor starts this frame.
    const bool busy = stream && m_TrackExt[t].stream.Process(t);
    // A stream's age is the time its voice has played: it stands still
    // while the stream loads or is muted, so that the lip sync follows the
    // voice's real start and resumes with it.
    const bool held = busy && ((k.flags & Track_K::TF_START_PENDING) || muted);
    if (!held) k.age += dt;
    float volume = 1.0f, pan = 0.0f;
    Vec3f direction(0, 0, 0);
    UpdateTrack(dt, t, volume, pan, direction);
    // UpdateTrack can end the track, so the flag is tested again before its voice is touched.
    if (!(k.flags & Track_K::TF_PLAYING)) continue;
    if (t == musicTrack_) volume = muted ? 0.0f : kMusicGain * musicVolume_ * musicFade_;
    SetVolume(t, volume);
    float x = direction.x, z = direction.z;
    // Height is ignored and the rest scaled to length 1: x = 3, z = 4 becomes 0.6 and 0.8, giving
    // pan 102 and, in surround, span 115. A direction of almost no length counts as straight
    // ahead, which avoids a division by zero.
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
    // A frequency of half the mix rate gives 0.5, so the voice steps through its samples at half
    // speed.
    const float ratio = static_cast<float>(k.frequency) / static_cast<float>(host::audio::kMixRate);
    // A stereo stream keeps its voices at the two sides.
    const bool stereo = e.stream.GetRightVoice() != host::audio::kNoVoice;
    if (mixSpan != e.sent.span && !stereo) host::audio::MixSetSPan(voice, mixSpan);
    if (mixPan != e.sent.pan && !stereo) host::audio::MixSetPan(voice, mixPan);
    if (ratio != e.sent.ratio) {
      host::audio::SetVoiceSrcRatio(voice, ratio);
      e.stream.SetFrequency(static_cast<float>(k.frequency));
    }
    e.sent.span = mixSpan;
    e.sent.pan = mixPan;
    e.sent.ratio = ratio;
    if (busy) continue;
    // The start comes after volume, pan and ratio have been set. Run starts a stereo stream's
    // right voice in the same pass as the left, so the two sides begin together.
    if (k.flags & Track_K::TF_START_PENDING) {
      host::audio::SetVoiceState(voice, host::audio::VoiceState::Running);
      e.stream.Run();
      k.flags &= ~Track_K::TF_START_PENDING;
    }
    if (!stream)
      CheckTrack(t);
    else if (!UpdateStream(t))
      StopSound(t);
  }
}
