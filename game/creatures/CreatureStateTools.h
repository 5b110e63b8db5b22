#pragma once
// What the creatures' states share of their file-local tools: the sound and
// event bits, the tiny lengths, the sound call and the animation clock, the
// services' accessors and the flat vectors. Each state once kept its own copy.
#include <cstdint>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreaturesMove_G.h"

namespace creature_state_tools {

// The flags a state's sounds play with.
inline constexpr unsigned long kSoundFlags = 15;
// Sounds of the jumps and landings, whatever the state.
inline constexpr long kSoundJump = 11, kSoundLand = 13, kSoundHop = 98;

// Event bits of the mover.
inline constexpr uint64_t kGrabWanted = MoverHigh(0x10);
inline constexpr uint64_t kOrdinaryState = MoverHigh(0x80);
inline constexpr uint64_t kJumpDescendEvent = MoverHigh(0x100);
inline constexpr uint64_t kOnGround = MoverHigh(0x800);
// The effect flag of the slow effects.
inline constexpr uint64_t kSlowEffects = 0x0800000000000000ull;

// The message a landing sends, and its parameter.
inline constexpr int kLandMessage = 235;
inline constexpr float kLandParam = -1612.0f;
// A tunable left unset.
inline constexpr float kNoValue = -1612.0f;
// Seconds of idling before the creature talks.
inline constexpr float kIdleDialogAfter = 360.0f;
// Below these a length or a squared length counts as none.
inline constexpr float kTiny = 1e-6f;
inline constexpr float kTiny2 = 1e-6f;

inline const CreatureGameServices_G& Game() { return CreatureGameServices_G::Get(); }
inline const CreatureObjectServices_G& Objects() { return CreatureObjectServices_G::Get(); }

inline void Sound(CreaturesMove_G* m, long sound) {
  if (m->agentPtr) m->agentPtr->SetSound(sound, kSoundFlags);
}

inline AnimatedAgent_K* Animated(CreaturesMove_G* m) { return dynamic_cast<AnimatedAgent_K*>(m->agentPtr); }

// The time of the animation playing now, 0 without one.
inline float CurrentTime(CreaturesMove_G* m) {
  PlayAnim_K* p = m->agentPtr ? m->agentPtr->GetPlayAnim().GetPtr() : nullptr;
  return p ? p->GetCurTime(0) : 0.0f;
}

inline bool AnimEnded(CreaturesMove_G* m, long anim) { return CurrentTime(m) >= PST_TOOLS_GetAnimLength(m, anim, 0.0f); }

// The position and the facing of the mover's node, from the pointer the mover
// refreshed this frame, else its handle's.
inline Vec3f OwnPos(const CreaturesMove_G* m) {
  const Node_K* n = m->nodePtr ? m->nodePtr : m->NodePtr();
  return n ? n->GetWorldTranslation() : VEC3F_NULL;
}

inline Vec3f Facing(const CreaturesMove_G* m) {
  const Node_K* n = m->nodePtr ? m->nodePtr : m->NodePtr();
  return n ? n->GetRotInWorld() * VEC3F_FRONT : VEC3F_FRONT;
}

// v on the ground plane, and the same made unit when it has a length.
inline Vec3f Flat(const Vec3f& v) { return Vec3f(v.x, 0.0f, v.z); }

inline Vec3f FlatUnit(Vec3f v) {
  v.y = 0.0f;
  if (v.GetNorm2() > kTiny) v.Normalize();
  return v;
}

}  // namespace creature_state_tools
