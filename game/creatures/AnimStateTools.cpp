/*
 * Plays the animations of creature states through slot 0 of the creature's player and reads back
 * their time, length and messages. The starting tools resolve an animation number on the agent,
 * place the start time inside its duration and hand a sequence to the agent's queue, or to its
 * player when the agent takes none. The mover's currentAnim and walkPhaseSync carry the memory
 * between calls: the first makes a repeated switch do nothing, the second lets one walk follow
 * another in step. The message questions walk the key tracks of the playing animation. The ground
 * effects run on their own timer, from the state's bits joined with the mover's ground flags.
 */
#include "game/creatures/AnimStateTools.h"

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/ParticlesAgent_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "game/core/GameParticleMgr_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {

// The state animations' slot, and the layer mixed over them.
constexpr long kStateSlot = 0;
constexpr long kMixLayer = 1;
constexpr float kSetAnimBlend = 0.2f;
// Queued animations tell the agent their number with this message.
constexpr long kQueuedAnimMsg = 199;
// Each pair bounds one window for PST_TOOLS_InsideMessagesInAnim, the opening message first.
constexpr long kHitOpen = 213, kHitClose = 214;
constexpr long kRollOpen = 216, kRollClose = 217;
constexpr long kLockBoneOn = 208, kLockBoneOff = 209;
constexpr float kEffectsPeriod = 0.125f;
constexpr uint32_t kOnGroundMoveFlag = 0x800;
constexpr uint32_t kOrdinaryStateMoveFlag = 0x80;
// The particle agent's flag that refuses a restore.
constexpr uint32_t kRefusesRestore = 0x40000;

// Asks the mover to work out its skeleton flag only while it is not yet known.
bool HasSkel(CreaturesMove_G* m) {
  if (!m->isSkelKnown) m->GetIsSkelFlag();
  return m->isSkel != 0;
}

// The mover's cached pointers are refreshed before agentPtr is read. An agent of another class
// gives null, which the callers treat as nothing to play.
AnimatedAgent_K* Animated(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  return dynamic_cast<AnimatedAgent_K*>(m->agentPtr);
}

PlayAnim_K* Player(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  return m->agentPtr ? m->agentPtr->GetPlayAnim().GetPtr() : nullptr;
}

// The animation playing in the state slot, null without one.
Animation_K* Playing(CreaturesMove_G* m) {
  PlayAnim_K* p = Player(m);
  return p ? p->GetSlot(kStateSlot).animation.GetPtr() : nullptr;
}

// Number 0 is refused before the agent is asked, so the callers need no test of their own for it.
Animation_K* AnimOf(CreaturesMove_G* m, long anim) {
  if (anim == 0) return nullptr;
  AnimatedAgent_K* a = Animated(m);
  return a ? a->GetAnimation(anim).GetPtr() : nullptr;
}

// Every message of an animation in order (tracks, then keys, then the
// messages of a key) with its track's node id; stops when f says so.
template <class F>
void ForEachMessage(const Animation_K& anim, F&& f) {
  // The order is that of the tracks, not of time: a later track may hold an earlier key. Callers
  // that need the latest message must compare times themselves. A track's range is also cut at the
  // end of the key list.
  const auto& keys = anim.GetNodeData().messages.GetKeys();
  const Animation_K::NodeTracks& tracks = anim.GetNodeTracks();
  for (long i = 0; i < tracks.GetSize(); ++i) {
    const AnimationKeyRange_K& r = tracks[i].messages;
    for (long k = r.first; k < r.first + r.count && k < keys.GetSize(); ++k) {
      const KeyMessage_K& key = keys[k];
      for (long n = 0; n < key.messages.GetSize(); ++n)
        if (!f(key.messages[n].id, key.GetTime(), tracks[i].nodeId)) return;
    }
  }
}

// Does nothing when the agent is not an animated one or the number gives no valid animation. The
// callers that record currentAnim do so without learning of it.
void Play(CreaturesMove_G* m, long anim, float start, float blend, bool fromPose, bool second) {
  AnimatedAgent_K* agent = Animated(m);
  if (!agent) return;
  const Animation_KHdl h = agent->GetAnimation(anim);
  if (!h.IsValid()) return;
  SeqAnim_K r;
  r.animation = h;
  r.blendTime = blend;
  r.startTime = start;
  r.blend = fromPose ? 1 : 0;
  r.playOnce = second ? 1 : 0;
  // An agent whose class keeps no queue plays straight on its player.
  if (!agent->SetSeq(r, kStateSlot))
    if (PlayAnim_K* p = Player(m)) p->SetAnim(r, kStateSlot);
}

// A start time inside the animation: past the end it wraps once, and what
// is still past the end is held there.
float StartWithin(float start, float duration) {
  // With a duration of 2, a start of 2.5 becomes 0.5, while 5 becomes 3 and is then held at 2. A
  // start of exactly 2 stays at 2.
  if (start > duration) start -= duration;
  return start > duration ? duration : start;
}

// The play of the Switch tools: nothing for an unchanged animation; without
// skeleton only the record.
template <class F>
bool Switch(CreaturesMove_G* m, long anim, F&& play) {
  // The number is recorded even without a skeleton, so such a creature also reports a change once
  // and then false. Clearing walkPhaseSync makes the next walk animation start from its beginning.
  if (anim == 0 || anim == m->currentAnim) return false;
  if (HasSkel(m)) play();
  m->currentAnim = static_cast<int32_t>(anim);
  m->walkPhaseSync = 0;
  return true;
}

}  // namespace

// In the first row anyOf is EFFECT_RUN or EFFECT_WALK, allOf is EFFECT_ON_GROUND with the ground
// flags 0x40000 and 0x80000, and noneOf is EFFECT_SLOW. The high word is matched with state bits
// and the low word with ground flags.
const CreatureEffect_G g_CreatureEffects[] = {
    {"FX_RunGrass", 0xC000000000000000ull, 0x00100000000C0000ull, 0x0800000000000000ull},
    {"FX_Slide", 0x0002000000000000ull, 0x0010000000400000ull, 0xC900000000000000ull},
    {"FX_RunEarth", 0xC000000000000000ull, 0x0010000000000000ull, 0x0900000000000000ull},
    {"FX_RunEarthMouse", 0x8100000000000000ull, 0x0010000000080000ull, 0x4800000000000000ull},
    {nullptr, 0, 0, 0},
};

// A phase of 1.25 on an animation of 2 seconds gives 2.5, which wraps to 0.5. Neither the playback
// speed nor walkPhaseSync is set here; that is left to the callers.
void PST_TOOLS_SetAnimEx(CreaturesMove_G* mover, long anim, float phase, float blend, bool fromPose, bool second) {
  if (const Animation_K* a = AnimOf(mover, anim)) {
    const float d = a->GetDuration();
    Play(mover, anim, StartWithin(phase * d, d), blend, fromPose, second);
  }
}

void PST_TOOLS_SetAnimEx2(CreaturesMove_G* mover, long anim, float start, float blend, bool fromPose,
                          bool second) {
  // Held at the end like a phase, so that a time of more than two
  // durations never starts past the animation.
  if (const Animation_K* a = AnimOf(mover, anim))
    Play(mover, anim, StartWithin(start, a->GetDuration()), blend, fromPose, second);
}

void PST_TOOLS_SetAnim(CreaturesMove_G* mover, long anim) {
  // On this early return nextAnimSpeed is kept for a later call and currentAnim is unchanged,
  // unlike the Switch tools, which record the number without a skeleton too.
  if (anim == 0 || !HasSkel(mover)) return;
  PST_TOOLS_SetAnimEx(mover, anim, 0.0f, kSetAnimBlend, true, false);
  mover->currentAnim = static_cast<int32_t>(anim);
  PST_TOOLS_SetAnimSpeed(mover, mover->nextAnimSpeed);
  mover->walkPhaseSync = 0;
  // The requested speed serves one start only, so the next one plays at normal speed unless a
  // state asks again.
  mover->nextAnimSpeed = 1.0f;
}

bool PST_TOOLS_SwitchAnim(CreaturesMove_G* mover, long anim) {
  return Switch(mover, anim, [&] {
    PST_TOOLS_SetAnimEx(mover, anim, 0.0f, kSetAnimBlend, true, false);
    PST_TOOLS_SetAnimSpeed(mover, 1.0f);
  });
}

void PST_TOOLS_SwitchAnimNoSmooth(CreaturesMove_G* mover, long anim) {
  Switch(mover, anim, [&] {
    // No blend time and no starting pose: the new animation replaces the old one at once.
    PST_TOOLS_SetAnimEx(mover, anim, 0.0f, 0.0f, false, false);
    PST_TOOLS_SetAnimSpeed(mover, 1.0f);
  });
}

bool PST_TOOLS_SwitchAnimSmooth(CreaturesMove_G* mover, long anim, float blend) {
  return Switch(mover, anim, [&] {
    PST_TOOLS_SetAnimEx(mover, anim, 0.0f, blend, true, false);
    PST_TOOLS_SetAnimSpeed(mover, 1.0f);
  });
}

bool PST_TOOLS_SwitchAnimSmoothNoLag(CreaturesMove_G* mover, long anim, float time) {
  return Switch(mover, anim, [&] {
    // The one value is both start and blend time: 0.3 starts 0.3 seconds in and blends for 0.3
    // seconds.
    PST_TOOLS_SetAnimEx2(mover, anim, time, time, true, false);
    PST_TOOLS_SetAnimSpeed(mover, 1.0f);
  });
}

void PST_TOOLS_SetSameTimeAnim(CreaturesMove_G* mover, long anim, float blend) {
  if (anim == 0 || anim == mover->currentAnim || !HasSkel(mover)) return;
  PlayAnim_K* p = Player(mover);
  // The time is carried over in seconds, not as a share of the duration. At 1.2 seconds, a new
  // animation lasting 1 second starts at 0.2. With nothing playing it starts at 0.
  const float t = p && Playing(mover) ? p->GetCurTime(kStateSlot) : 0.0f;
  PST_TOOLS_SetAnimEx2(mover, anim, t, blend, true, false);
  mover->currentAnim = static_cast<int32_t>(anim);
  mover->walkPhaseSync = 0;
}

void PST_TOOLS_SetWalkAnim(CreaturesMove_G* mover, long anim) {
  if (anim == 0 || anim == mover->currentAnim || !HasSkel(mover)) return;
  float phase = 0.0f;
  const Animation_K* playing = Playing(mover);
  // The phase is kept only when walkPhaseSync shows that the last recorded change was also a walk.
  // At 0.5 of a 1 second walk the phase is 0.5, so a walk of 0.8 seconds starts at 0.4. The
  // duration test avoids a division by zero.
  if (mover->walkPhaseSync != 0 && playing && playing->GetDuration() > 0.0f) {
    phase = Player(mover)->GetCurTime(kStateSlot) / playing->GetDuration();
    // A time beyond the duration gives no usable phase, so the new walk starts at its beginning.
    if (phase > 1.0f) phase = 0.0f;
  }
  PST_TOOLS_SetAnimEx(mover, anim, phase, kSetAnimBlend, true, false);
  mover->currentAnim = static_cast<int32_t>(anim);
  mover->walkPhaseSync = 1;
}

void PST_TOOLS_SetMixAnim(CreaturesMove_G* mover, long anim) {
  if (anim == 0) return;
  // currentAnim is left alone, since it stands for the state animation underneath.
  if (AnimatedAgent_K* a = Animated(mover)) a->SetAnim(anim, kMixLayer);
}

void PST_TOOLS_AddAnim(CreaturesMove_G* mover, long anim) {
  if (anim == 0 || !HasSkel(mover)) return;
  // The number travels as the message's float value. currentAnim is not changed here, because the
  // queued animation is not playing yet.
  if (AnimatedAgent_K* a = Animated(mover)) a->AddAnimAndMsg(anim, kQueuedAnimMsg, 0, static_cast<float>(anim));
}

void PST_TOOLS_StopAllAnims(CreaturesMove_G* mover) {
  if (!HasSkel(mover)) return;
  if (AnimatedAgent_K* a = Animated(mover)) a->ClearAllAnims(true);
  // No animation number matches -1, so the next switch starts even the animation that was just
  // stopped.
  mover->currentAnim = -1;
  mover->walkPhaseSync = 0;
}

void PST_TOOLS_SetAnimSpeed(CreaturesMove_G* mover, float speed) {
  if (!HasSkel(mover)) return;
  // The speed is written to the state slot alone; the mixed layer keeps its own.
  if (PlayAnim_K* p = Player(mover)) p->GetSlot(kStateSlot).speed = speed;
}

float PST_GETCURANIMDURATION(CreaturesMove_G* mover) {
  if (!HasSkel(mover)) return 0.0f;
  const Animation_K* a = Playing(mover);
  return a ? a->GetDuration() : 0.0f;
}

float PST_GETANIMDURATION(CreaturesMove_G* mover, long anim) {
  if (!HasSkel(mover)) return 0.0f;
  const Animation_K* a = AnimOf(mover, anim);
  return a ? a->GetDuration() : 0.0f;
}

float PST_TOOLS_GetAnimLength(CreaturesMove_G* mover, long anim, float minLength) {
  const Animation_K* a = AnimOf(mover, anim);
  if (!a) return 0.0f;
  PlayAnim_K* p = Player(mover);
  const float speed = p ? p->GetSlot(kStateSlot).speed : 0.0f;
  // The speed counts only for the animation now in the slot: 2 seconds at speed 4 last 0.5, raised
  // to 0.8 if minLength is 0.8. For another animation, or a speed of 0, the plain duration is
  // returned and minLength is ignored.
  if (a == Playing(mover) && speed > 0.0f) {
    const float length = a->GetDuration() / speed;
    return minLength > 0.0f && length < minLength ? minLength : length;
  }
  return a->GetDuration();
}

bool PST_TOOLS_IsAfterMsgInAnim(CreaturesMove_G* mover, long msg) {
  const Animation_K* a = Playing(mover);
  if (!a) return false;
  // Playing has found an animation, so the player cannot be null here.
  const float t = Player(mover)->GetCurTime(kStateSlot);
  bool after = false;
  ForEachMessage(*a, [&](long id, float time, long) {
    if (id != msg) return true;
    // The first message with this number, in track order, decides alone. At exactly its time the
    // answer is still false.
    after = t > time;
    return false;
  });
  return after;
}

bool PST_TOOLS_InsideMessagesInAnim(CreaturesMove_G* mover, long open, long close) {
  const Animation_K* a = Playing(mover);
  if (!a) return false;
  const float t = Player(mover)->GetCurTime(kStateSlot);
  int passed = 0;
  bool inside = false;
  ForEachMessage(*a, [&](long id, float time, long) {
    // With an opening at 0.2 and a closing at 0.6, time 0.4 counts both and is inside. At 0.1 the
    // opening lies ahead and at 0.7 the closing is past, and either ends the walk with false. Both
    // limits belong to the window.
    if (id == open && time > t) return false;
    if (id == close && time < t) return false;
    if (id == open || id == close) ++passed;
    inside = passed == 2;
    return !inside;
  });
  return inside;
}

bool PST_TOOLS_CanHitFromAnim(CreaturesMove_G* mover) { return PST_TOOLS_InsideMessagesInAnim(mover, kHitOpen, kHitClose); }

bool PST_TOOLS_IsRollingFromAnim(CreaturesMove_G* mover) {
  return PST_TOOLS_InsideMessagesInAnim(mover, kRollOpen, kRollClose);
}

void PST_TOOLS_GetAnimLockNode(CreaturesMove_G* mover, long& bone) {
  bone = -1;
  const Animation_K* a = Playing(mover);
  if (!a) return;
  PlayAnim_K* p = Player(mover);
  const float t = p->GetCurTime(kStateSlot);
  const Skel_K* skel = p->GetSkel().GetPtr();
  // Starting below zero lets a key at time 0 count. The latest message already reached wins across
  // all tracks, and between equal times the first one met.
  float last = -1.0f;
  ForEachMessage(*a, [&](long id, float time, long nodeId) {
    if ((id == kLockBoneOn || id == kLockBoneOff) && time > last && time <= t) {
      last = time;
      // The data names a bone by its track: one the skeleton lacks locks none.
      bone = id == kLockBoneOn && skel && skel->GetBoneNode(nodeId) ? nodeId : -1;
    }
    return true;
  });
}

bool PST_TOOLS_IsEffectWanted(const CreatureEffect_G& e, uint64_t mask, bool farFromCamera) {
  // On grass, EFFECT_RUN with EFFECT_ON_GROUND and ground flags 0xC0000 satisfies the first row;
  // adding EFFECT_SLOW refuses it. A row whose anyOf is 0 would never be wanted.
  return !farFromCamera && (mask & e.anyOf) != 0 && (mask & e.allOf) == e.allOf && (mask & e.noneOf) == 0;
}

void PST_TOOLS_ManageEffects(CreaturesMove_G* mover, float dt, uint64_t mask) {
  GameParticleMgr_G* fx = CreatureGameServices_G::Get().GetParticleMgr();
  if (!fx) return;
  mover->effectsTimer += dt;
  if (mover->effectsTimer < kEffectsPeriod) return;
  // The timer restarts from zero and drops any excess, so a long frame causes one update, not
  // several.
  mover->effectsTimer = 0.0f;
  mover->UpdateFastPtrs();
  Node_K* node = mover->nodePtr;
  if (!node) return;
  // Only the low 32 bits are taken, so that ground flags cannot set the state's effect bits in the
  // high word.
  mask |= mover->groundFlags & 0xFFFFFFFFull;
  if (mover->HasFlag(MoverHigh(kOnGroundMoveFlag))) mask |= EFFECT_ON_GROUND;
  for (const CreatureEffect_G* e = g_CreatureEffects; e->name; ++e) {
    RegMessage_K m;
    m.node = node;
    m.message.name = Name_K(e->name);
    if (!PST_TOOLS_IsEffectWanted(*e, mask, mover->farFromCamera != 0)) {
      // Released by node and name on every update in which the effect is not wanted, with no
      // record kept of whether it was started.
      fx->FreeParticlesAgent(m);
      continue;
    }
    ParticlesAgent_K* a = fx->GetParticlesAgent(m).GetPtr();
    // An agent that is already running is left alone; otherwise the effect would start over at
    // each update.
    if (!a || !a->IsPaused()) continue;
    // The flag would refuse the restore, so it is lifted for this one call and put back at once.
    a->classFlags &= ~kRefusesRestore;
    a->Restore();
    a->classFlags |= kRefusesRestore;
    a->Follow(node, nullptr, -1);
    a->Resume();
  }
}

void PST_TOOLS_RemoveAllEffects(CreaturesMove_G* mover) {
  GameParticleMgr_G* fx = CreatureGameServices_G::Get().GetParticleMgr();
  mover->UpdateFastPtrs();
  if (!fx || !mover->nodePtr) return;
  RegMessage_K m;
  // The message carries the node but no effect name, unlike the per-effect release above.
  m.node = mover->nodePtr;
  fx->FreeParticlesFrom(m);
}

void PST_TOOLS_InitNormalState(CreaturesMove_G* mover) {
  mover->EnableFlag(MoverHigh(kOrdinaryStateMoveFlag));
  // Cleared on entry so that a landing animation chosen earlier does not carry over into the new
  // state.
  mover->landingAnim = 0;
}
