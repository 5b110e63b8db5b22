/*
 * Hands out a fixed pool of sound tracks and works out how loud and where each is heard from the
 * renderer's viewports. Requests by class are resolved to a sound handle and end in PlaySound,
 * which claims a record through GetFreeTrack; FreeTrack gives the record back and tells the
 * waiting agent. Update steps the music fade and finds the occlusion zone of each listener, and
 * UpdateTrack reads those zones through Compute3DVirtualization, so Update has to run before the
 * tracks are placed. IsOutOfRange serves both ends: it refuses a start and stops a track that has
 * drifted too far. Console commands and a debug list of the tracks sit on top.
 */
#include "engine/platform/SoundManager_K.h"

#include <cctype>
#include <cmath>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Occluder_K.h"
#include "engine/scene/World_K.h"

namespace {

SoundManager_K* Mgr() { return gCore->SoundMgr; }
ConsoleSink_K& Con() { return ConsoleSink_K::Get(); }

// The first argument of the line in upper case.
String_K<256> UpperArg(int i) {
  String_K<256> s(Con().GetParamStr(i));
  // toupper is undefined for negative values, so a char above 127 must pass through unsigned char
  // first.
  for (char* c = s.Get(); *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return s;
}

// The parameter count includes the command word, so a name alone makes 2. Music loops unless a
// second argument reads NO_LOOP, in either case of letters, since UpperArg raises it before the
// comparison.
bool PlayMusicCmd() {
  if (!Mgr() || Con().GetNbParam() < 2) return false;
  const String_K<256> name = UpperArg(1);
  unsigned long flags = SoundManager_K::PF_LOOP_MUSIC;
  if (Con().GetNbParam() > 2 && UpperArg(2).StrCmp("NO_LOOP") == 0) flags = 0;
  Mgr()->PlayMusic(name, flags, 0.0f, 0.0f);
  return true;
}

bool PlayDialogCmd() {
  if (!Mgr() || Con().GetNbParam() != 2 || !Con().IsParamFloat(1)) return false;
  String_K<256> name;
  name.Sprintf("TT %d", static_cast<int>(Con().GetParamFloat(1)));
  return Mgr()->PlayStreamSound(name, 0, Node_KHdl(), nullptr, ABC_AgentHdl(), 0) >= 0;
}

bool StopMusicCmd() {
  if (!Mgr()) return false;
  Mgr()->StopMusic(0.0f);
  return true;
}

bool OpenSbfCmd() {
  if (!Mgr() || Con().GetNbParam() < 2) return false;
  Mgr()->OpenStreamBF(UpperArg(1));
  return true;
}

bool CloseSbfCmd() {
  if (!Mgr()) return false;
  Mgr()->CloseStreamBF();
  return true;
}

// The length of the first column of a world matrix: its scale.
float ColumnScale(const Mat4x4& m) { return std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]); }

// The bone's translation is added to the node's, not used in its place: a node at (10,0,0) with a
// bone at (0,2,0) sounds from (10,2,0). A bone that has no matrix yet is ignored.
Vec3f SourcePosition(Node_K* node, BoneNode_K* bone) {
  Vec3f p = node->GetWorldTranslation();
  if (bone && bone->GetWorldMatrixPtr()) p = p + bone->GetWorldTranslation();
  return p;
}

// The viewports of the renderer as listeners; their count.
long ReadListeners(SoundListener_K (&out)[SoundManager_K::kNbListeners]) {
  Renderer_K* r = gCore->MainRdr;
  long n = r ? r->GetNbViewport() : 0;
  // The output array holds kNbListeners entries, so further viewports are not listened from.
  if (n > SoundManager_K::kNbListeners) n = SoundManager_K::kNbListeners;
  for (long i = 0; i < n; ++i) {
    Viewport_K* v = r->GetViewport(i);
    SoundListener_K& l = out[i];
    l.camera = Node_KHdl(v->GetCamera()).GetPtr();
    l.view = v->GetMatrixInv();
    World_K* w = World_KHdl(v->GetWorld()).GetPtr();
    // Just the world's first occluder is used; a null here means no occlusion for this listener.
    l.occluder = w && w->GetNbOccluders() > 0 ? w->GetOccluder(0).GetPtr() : nullptr;
  }
  return n;
}

// The listener's camera when it lies in that world.
Node_K* InWorld(const SoundListener_K& l, short worldId) {
  return l.camera && l.camera->GetWorldId() == worldId ? l.camera : nullptr;
}

}  // namespace

SoundManager_K::SoundManager_K() {
  // The stage callbacks capture nothing and look the manager up when they run, so they do nothing
  // while gCore has no sound manager.
  HandleManager_K::SetStage(HandleManager_K::kMarkSound, [] {
    if (gCore->SoundMgr) gCore->SoundMgr->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kShrinkSound, [] {
    if (gCore->SoundMgr) gCore->SoundMgr->Minimize();
  });
  ConsoleSink_K& c = Con();
  c.AddCommand("PlayMUsic", PlayMusicCmd, " MusicName");
  c.AddCommand("PlayDIalog", PlayDialogCmd, " Id");
  c.AddCommand("StopMUsic", StopMusicCmd, " MusicName");
  c.AddCommand("OpenSBF", OpenSbfCmd, " BigFileName");
  c.AddCommand("CloseSBF", CloseSbfCmd, "No Comment");
}

// Takes a snapshot that Listeners() returns instead of reading the viewports again. It holds plain
// pointers to cameras and occluders, so these must outlive its use.
void SoundManager_K::HoldListeners() {
  heldCount_ = ReadListeners(heldListeners_);
  held_ = true;
}

// The table points either at the held snapshot or into the caller's own buffer, so the caller must
// keep that buffer alive for as long as it reads the table.
long SoundManager_K::Listeners(const SoundListener_K*& table, SoundListener_K (&fresh)[kNbListeners]) const {
  if (held_) {
    table = heldListeners_;
    return heldCount_;
  }
  table = fresh;
  return ReadListeners(fresh);
}

// ------------------------------------------------------------ class sounds

long SoundManager_K::PlaySoundInClass(const Node_KHdl& node, long soundClass, long id, unsigned long flags,
                                      BoneNode_K* bone) {
  // A negative class stands for no sound, here and in the other class methods, and is turned away
  // before the lookup.
  if (soundClass < 0) return -1;
  Sound_KHdl sound(GetObjectInClass(soundClass, static_cast<int32_t>(id)));
  return PlaySound(sound, flags, node, bone);
}

void SoundManager_K::StopSoundInClass(const Node_KHdl& node, long soundClass, long id) {
  if (soundClass < 0) return;
  Sound_KHdl sound(GetObjectInClass(soundClass, static_cast<int32_t>(id)));
  // The negative fade asks for an immediate stop rather than a fade.
  StopSound(sound, node, -1.0f);
}

void SoundManager_K::SetPitchRatioInClass(const Node_KHdl& node, long soundClass, long id, float ratio,
                                          BoneNode_K* bone) {
  if (soundClass < 0) return;
  SetPitchRatio(ratio, Sound_KHdl(GetObjectInClass(soundClass, static_cast<int32_t>(id))), node, bone, -1);
}

void SoundManager_K::SetVolumeFactorInClass(const Node_KHdl& node, long soundClass, long id, float factor,
                                            BoneNode_K* bone) {
  if (soundClass < 0) return;
  SetVolumeFactor(factor, Sound_KHdl(GetObjectInClass(soundClass, static_cast<int32_t>(id))), node, bone, -1);
}

bool SoundManager_K::GetSoundIsPlayingInClass(const Node_KHdl& node, long soundClass, long id, BoneNode_K* bone) {
  if (soundClass < 0) return false;
  return FindTrack(Sound_KHdl(GetObjectInClass(soundClass, static_cast<int32_t>(id))), node, bone, -1) >= 0;
}

// ------------------------------------------------------------ tracks

long SoundManager_K::FindTrack(const Sound_KHdl& sound, const Node_KHdl& node, BoneNode_K* bone, long track) const {
  if (track >= kNbTracks) return -1;
  // A negative track searches the whole pool; otherwise the range shrinks to that one slot, so 5
  // gives from 5 up to but not including 6. The bone has to match too: a null bone finds only a
  // track started without one.
  const long from = track >= 0 ? track : 0, to = track >= 0 ? track + 1 : kNbTracks;
  for (long t = from; t < to; ++t) {
    const Track_K& k = tracks_[t];
    if (k.active && k.bone == bone && k.sound == sound && k.node == node) return t;
  }
  return -1;
}

void SoundManager_K::SetPitchRatio(float ratio, const Sound_KHdl& sound, const Node_KHdl& node, BoneNode_K* bone,
                                   long track) {
  const long t = FindTrack(sound, node, bone, track);
  const Sound_K* s = sound.GetPtr();
  if (t < 0 || !s) return;
  // The ratio applies to the sound's own rate, not to the track's present frequency, so calls do
  // not build up: at a rate of 32000, 1.5 gives 48000 and a later 0.5 gives 16000. A negative
  // result becomes 0, because converting it to unsigned would be undefined.
  const float f = ratio * static_cast<float>(s->GetRate());
  tracks_[t].frequency = f > 0.0f ? static_cast<uint32_t>(f) : 0u;
}

void SoundManager_K::SetVolumeFactor(float factor, const Sound_KHdl& sound, const Node_KHdl& node, BoneNode_K* bone,
                                     long track) {
  const long t = FindTrack(sound, node, bone, track);
  if (t >= 0) tracks_[t].volumeFactor = factor;
}

long SoundManager_K::GetFreeTrack() {
  long candidate = -1;
  for (long t = firstTrack_; t < kNbTracks; ++t) {
    const Track_K& k = tracks_[t];
    if (!k.active) return t;
    if (k.flags & (Track_K::TF_STREAM | Track_K::TF_LOOPING | Track_K::TF_LINKED)) continue;
    if (k.age > 0.0f && (candidate < 0 || k.age > tracks_[candidate].age)) candidate = t;
  }
  if (candidate < 0) return -1;
  // FreeTrack resets the record without stopping playback itself, so the stop has to come first.
  StopSound(candidate);
  FreeTrack(candidate);
  return candidate;
}

void SoundManager_K::FreeTrack(long track) {
  if (!ValidTrack(track)) return;
  Track_K& k = tracks_[track];
  // The message goes out before the fields are reset, while the agent handle is still there. The
  // handle is cleared below, so freeing the same track again sends nothing.
  if (ABC_Agent* a = k.agent.GetPtr())
    if (gCore->ScriptMgr) gCore->ScriptMgr->Send(k.message, a, kReleaseParam);
  k.flags = 0;
  k.bone = nullptr;
  k.active = 0;
  k.age = 0.0f;
  k.currentDistance = 0.0f;
  k.sound = Sound_KHdl();
  k.node = Node_KHdl();
  k.agent = ABC_AgentHdl();
  k.zones[0] = k.zones[1] = k.zones[2] = -1;
  k.factor = 1.0f;
}

// True when no listener in the node's world is near enough, which includes a null node and a world
// without any camera. One listener in range is enough to keep the sound.
bool SoundManager_K::IsOutOfRange(Node_K* node, BoneNode_K* bone) const {
  if (!node) return true;
  const bool withBone = bone && bone->GetWorldMatrixPtr();
  const Vec3f p = SourcePosition(node, bone);
  const float scale = ColumnScale(withBone ? *bone->GetWorldMatrixPtr() : *node->GetWorldMatrixPtr());
  float far = kDefaultRange;
  if (node->GetSoundNear() != 0.0f || node->GetSoundFar() != 0.0f) {
    // A node that gives only its near distance keeps the default far one.
    const float nodeFar = node->GetSoundFar() != 0.0f ? node->GetSoundFar() : Track_K::kDefaultFar;
    // The limit lies half as far again as the scaled far distance: scale 2 and far 20 give 60. For
    // a sound placed by its node alone, attenuation already reaches zero at 40, so the track falls
    // silent well before it is stopped.
    far = 1.5f * scale * nodeFar;
  }
  SoundListener_K fresh[kNbListeners];
  const SoundListener_K* listeners = nullptr;
  const long n = Listeners(listeners, fresh);
  for (long v = 0; v < n; ++v) {
    const Node_K* cam = InWorld(listeners[v], node->GetWorldId());
    if (!cam) continue;
    const Vec3f d = cam->GetWorldTranslation() - p;
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= far) return false;
  }
  return true;
}

// The result has three ranges: -1 for no track, 0 to kNbTracks - 1 for a track newly claimed, and
// kNbTracks or more when the same sound already plays on that node and bone. Without a live node
// neither the range nor the repeat is checked, so such a sound can overlap itself.
long SoundManager_K::PlaySound(Sound_KHdl& sound, unsigned long flags, const Node_KHdl& node, BoneNode_K* bone) {
  if (Node_K* n = node.GetPtr()) {
    if (!(flags & PF_OUT_OF_RANGE) && IsOutOfRange(n, bone)) return -1;
    const long playing = FindTrack(sound, node, bone, -1);
    // The offset lets the caller tell a running track from a new one; subtracting kNbTracks gives
    // its index back.
    if (playing >= 0) return playing + kNbTracks;
  }
  const long t = GetFreeTrack();
  if (t < 0) {
    ++failed_;
    ConsoleSink_K::PrintErrorString(0, "Not enough free track");
    return -1;
  }
  Track_K& k = tracks_[t];
  k.active = 1;
  k.sound = sound;
  k.node = node;
  k.bone = bone;
  k.age = 0.0f;
  return t;
}

// Stops the first active track with this sound and node, whatever its bone, and returns its index
// or -1. A negative fade stops it at once; any other value leaves it playing while UpdateTrack
// lowers it.
long SoundManager_K::StopSound(Sound_KHdl& sound, const Node_KHdl& node, float fade) {
  if (!sound.GetPtr()) return -1;
  long t = -1;
  for (long i = 0; i < kNbTracks && t < 0; ++i)
    if (tracks_[i].active && tracks_[i].sound == sound && tracks_[i].node == node) t = i;
  if (t < 0) return -1;
  if (fade >= 0.0f) {
    Track_K& k = tracks_[t];
    // The rate is in levels per second: a fade of 2 gives 0.5, which takes the level from 1 to 0
    // in two seconds.
    k.flags |= Track_K::TF_FADING;
    // A fade of 0 ends at the next update.
    k.fadeRate = fade > 0.0f ? 1.0f / fade : 1.0e30f;
    k.fadeLevel = 1.0f;
  } else {
    StopSound(t);
  }
  return t;
}

void SoundManager_K::StopSoundOnNode(const Node_KHdl& node, bool loopingOnly) {
  for (long t = 0; t < kNbTracks; ++t) {
    Track_K& k = tracks_[t];
    // Streams such as dialogue stay untouched even when they are tied to this node.
    if (!k.active || k.node != node || (k.flags & Track_K::TF_STREAM)) continue;
    const Sound_K* s = k.sound.GetPtr();
    if (loopingOnly && !(s && (s->GetSoundFlag() & Sound_K::SF_LOOPING))) continue;
    // A copy, because StopSound takes its sound by reference and FreeTrack resets the track's own
    // handle.
    Sound_KHdl sound = k.sound;
    StopSound(sound, node, -1.0f);
  }
}

// Covers the whole pool, including the slots below firstTrack_ that GetFreeTrack never hands out,
// so every agent still waiting gets its release message.
void SoundManager_K::Clean() {
  for (long t = 0; t < kNbTracks; ++t) FreeTrack(t);
}

// The text lives in one static buffer that the next call overwrites. The number in brackets counts
// the requests that found no track since the previous call, as reading it resets it.
const char* SoundManager_K::GetUsedTrackString() {
  static char text[256];
  long used = 0;
  for (const Track_K& k : tracks_) used += k.active ? 1 : 0;
  std::snprintf(text, sizeof text, "Snd Tracks: %d/%d (%d)", static_cast<int>(used), static_cast<int>(kNbTracks),
                static_cast<int>(failed_));
  failed_ = 0;
  return text;
}

// ------------------------------------------------------------ placing

void SoundManager_K::UpdateTrack(float dt, long track, float& volume, float& pan, Vec3f& direction) {
  // Volume is built in steps: category volume times the track's own factor, then distance, then
  // fade. Direction is written only when a track with a live node is placed, so the caller must
  // give it a starting value.
  Track_K& k = tracks_[track];
  const bool dialogue = (k.flags & Track_K::TF_DIALOGUE) && (k.flags & Track_K::TF_STREAM);
  volume = (dialogue ? dlgVolume_ : sfxVolume_) * k.volumeFactor;
  if (k.flags & Track_K::TF_NO_CATEGORY_VOLUME) volume = k.volumeFactor;
  pan = 0.0f;
  // A muted track skips the range test, so it is not stopped for distance and can be heard again
  // once unmuted.
  if (k.flags & Track_K::TF_MUTED) {
    volume = 0.0f;
  } else if (Node_K* n = k.node.GetPtr()) {
    if (!(k.flags & Track_K::TF_KEEP_OUT_OF_RANGE) && IsOutOfRange(n, k.bone)) {
      StopSound(track);
    } else {
      float attenuation = 0.0f, spare = 1.0f;
      Compute3DVirtualization(track, attenuation, pan, spare, direction);
      volume *= attenuation;
    }
  }
  if (k.flags & Track_K::TF_FADING) {
    // The level is applied before it is lowered, so the first update of a fade still plays at full
    // volume: at rate 0.5 and steps of 0.1 s it goes 1, 0.95, 0.9.
    volume *= k.fadeLevel;
    k.fadeLevel -= k.fadeRate * dt;
    if (k.fadeLevel < 0.0f) StopSound(track);
  }
}

void SoundManager_K::Compute3DVirtualization(long track, float& attenuation, float& pan, float& spare,
                                             Vec3f& direction) {
  // Silence is the starting answer, and it stands if the node is gone or no listener shares its
  // world.
  attenuation = 0.0f;
  pan = 0.0f;
  spare = 1.0f;
  direction = Vec3f(0, 0, 0);
  Track_K& k = tracks_[track];
  Node_K* node = k.node.GetPtr();
  if (!node) return;
  // A node that belongs to no world has no place to measure from, so it plays at full volume in
  // the centre.
  if (node->GetWorldId() < 0) {
    attenuation = 1.0f;
    return;
  }
  const Vec3f source = SourcePosition(node, k.bone);
  float nearD = Track_K::kDefaultNear, farD = Track_K::kDefaultFar;
  if (node->GetSoundNear() != 0.0f || node->GetSoundFar() != 0.0f) {
    const float scale = ColumnScale(*node->GetWorldMatrixPtr());
    nearD = scale * node->GetSoundNear();
    // A node that gives only its near distance keeps the default far one.
    farD = scale * (node->GetSoundFar() != 0.0f ? node->GetSoundFar() : Track_K::kDefaultFar);
  }
  k.nearDistance = nearD;
  k.maxDistance = farD;
  SoundListener_K fresh[kNbListeners];
  const SoundListener_K* listeners = nullptr;
  const long n = Listeners(listeners, fresh);
  for (long v = 0; v < n; ++v) {
    Node_K* cam = InWorld(listeners[v], node->GetWorldId());
    if (!cam) continue;
    // The inverse camera matrix brings the source into the camera's space, where x is the sideways
    // offset that panning needs.
    const Vec3f rel = listeners[v].view.TransformPoint(source);
    const float len2 = rel.x * rel.x + rel.y * rel.y + rel.z * rel.z;
    // RSqrt would divide by zero for a source exactly at the camera.
    float distance = len2 == 0.0f ? 0.0f : len2 * RSqrt(len2);
    // Stored before occlusion lengthens it, so it is the straight distance; with several listeners
    // the last one in this world stays.
    k.currentDistance = distance;
    if (k.flags & Track_K::TF_OCCLUSION) {
      if (Occluder_K* occ = listeners[v].occluder) {
        long zone = zones_[v < kNbListeners ? v : 0];
        // Occlusion works by making the source seem farther away, so the curve below lowers its
        // volume.
        if (occ->OccludeTrack(cam->GetWorldTranslation(), source, zone, k, track)) distance *= k.factor;
      }
    }
    float g = 1.0f;
    if (!(k.flags & Track_K::TF_NO_ATTENUATION)) {
      // Full volume up to near, none from far on, and between them the lower of a straight line
      // and an inverse curve. With near 10 and far 110, distance 60 gives min(0.5, 10/60) = 0.17,
      // and 105 gives min(0.05, 0.095) = 0.05, so the line brings the end smoothly to zero. The
      // 0.05 * far term keeps the curve above zero when near is 0. A far distance not beyond near
      // never reaches the division.
      const float d = distance - nearD;
      if (d <= 0.0f)
        g = 1.0f;
      else if (d >= farD - nearD)
        g = 0.0f;
      else
        g = std::fmin(1.0f - d / (farD - nearD), std::fmax(0.05f * farD, nearD) / distance);
    }
    // The listener who hears it loudest sets the volume; pan and direction are averaged instead.
    attenuation = std::fmax(attenuation, g);
    if (!(k.flags & (Track_K::TF_UNPANNED | Track_K::TF_NO_PAN)) && outputMode_ != OUTPUT_MONO && len2 > 1e-12f &&
        std::sqrt(len2) > 1e-6f) {
      // Scaling to length 0.9 keeps each pan short of fully left or right: a source at x 3 and z 4
      // gives 0.9 * 3 / 5 = 0.54.
      const Vec3f dir = rel * (0.9f / std::sqrt(len2));
      direction = direction + dir;
      pan += dir.x;
    }
  }
  // With no viewport nobody hears the track: nothing to average.
  if (n > 0) {
    // The divisor is the number of all listeners, also those skipped for another world: with two
    // viewports and one hearing 0.54, the pan is 0.27.
    pan /= static_cast<float>(n);
    direction = direction * (1.0f / static_cast<float>(n));
  }
  spare = 1.0f;
}

void SoundManager_K::Update(float dt) {
  // Recomputed from full at each update. A running fade-out takes precedence, and a fade-in waits
  // until it has finished. With a length of 2 and 0.5 left, fading out gives 0.25 and fading in
  // 0.75.
  musicFade_ = 1.0f;
  bool fadeOutEnded = false;
  if (fadeOutLeft_ > 0.0f) {
    fadeOutLeft_ -= dt;
    if (fadeOutLeft_ < 0.0f) {
      fadeOutLeft_ = 0.0f;
      musicFade_ = 0.0f;
      fadeOutEnded = true;
    } else {
      musicFade_ = fadeOutLength_ > 0.0f ? fadeOutLeft_ / fadeOutLength_ : 0.0f;
    }
  } else if (fadeInLeft_ > 0.0f) {
    fadeInLeft_ -= dt;
    if (fadeInLeft_ < 0.0f) {
      fadeInLeft_ = 0.0f;
      musicFade_ = 1.0f;
    } else {
      musicFade_ = fadeInLength_ > 0.0f ? (fadeInLength_ - fadeInLeft_) / fadeInLength_ : 1.0f;
    }
  }
  if (fadeOutEnded) {
    StopMusic(0.0f);
    if (queuedMusic_.StrLen() > 0) {
      // The name is copied and the queue emptied before the call, so PlayMusic does not read from
      // storage that is being cleared and a name queued during it is kept.
      const String_K<256> name = queuedMusic_;
      queuedMusic_.Empty();
      PlayMusic(name, queuedFlags_, 0.0f, 0.0f);
    }
  }
  SoundListener_K fresh[kNbListeners];
  const SoundListener_K* listeners = nullptr;
  const long n = Listeners(listeners, fresh);
  // Runs over all slots, not just the live listeners, so a viewport that has closed does not leave
  // its old zone behind.
  for (long v = 0; v < kNbListeners; ++v) {
    zones_[v] = -1;
    if (v >= n) continue;
    Occluder_K* occ = listeners[v].occluder;
    Node_K* cam = listeners[v].camera;
    long zone = -1;
    if (occ && cam && occ->GetZone(cam->GetWorldTranslation(), zone)) zones_[v] = zone;
  }
}

void SoundManager_K::Draw(DrawInfo_K&) {
  Renderer_K* r = gCore->MainRdr;
  // Draws nothing unless the debug sound flag is set and there is a renderer.
  if (!r || !(gCore->ProgramFlags & kDebugSoundFlag)) return;
  const Color white{1, 1, 1, 1}, grey{0.3f, 0.3f, 0.3f, 1}, red{0.8f, 0.2f, 0.2f, 1};
  String_K<256> line;
  line.Sprintf("FxVolume=%1.2f, DlgVolume=%1.2f, MusicVolume=%1.2f", static_cast<double>(sfxVolume_),
               static_cast<double>(dlgVolume_), static_cast<double>(musicVolume_));
  r->DrawString(Vec2f{16, 160}, line, white, 0.1f, 1.0f);
  for (long t = 0; t < kNbTracks; ++t) {
    const Track_K& k = tracks_[t];
    // Each track keeps its own row, 10 units apart, whether used or free: track 3 is at 200.
    const Vec2f at{16, 170.0f + 10.0f * static_cast<float>(t)};
    if (!k.active) {
      line.Sprintf("%2d - FREE", static_cast<int>(t));
      r->DrawString(at, line, grey, 0.1f, 1.0f);
      continue;
    }
    Color c = white;
    line.Sprintf("%2d ", static_cast<int>(t));
    if (k.flags & Track_K::TF_MUTED) {
      line.StrCat("MUTED ");
      c = grey;
    }
    if (k.flags & Track_K::TF_LINKED) line.StrCat("LINKED ");
    const float time = GetTrackTime(t);
    // The time since the dialogue mark, held at 0 while the track has not reached it.
    float dtime = time - GetDlgDTime(t);
    if (dtime < 0.0f) dtime = 0.0f;
    line.SprintfCat("%3dV %8.3fs %6.3fd %5.1fm ", static_cast<int>(k.volumeFactor * 100.0f), static_cast<double>(time),
                    static_cast<double>(dtime), static_cast<double>(k.currentDistance));
    String_K<256> name;
    GetTrackName(t, name);
    line.StrCat(name);
    // Comes last, so a stream still waiting to start shows red even when it is muted.
    if ((k.flags & Track_K::TF_STREAM) && (k.flags & Track_K::TF_START_PENDING)) c = red;
    r->DrawString(at, line, c, 0.1f, 1.0f);
  }
}
