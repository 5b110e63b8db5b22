#pragma once
// The tools every creature state plays, blends and times its animations
// through, reads the hit, rolling and lock windows placed in an animation
// with, and starts its ground effects with; and the entry every ordinary
// state makes on its first frame. Animation numbers index the creature's own
// animation list; 0 is no animation and never plays. The state animations
// play in slot 0 of the creature's animation player.
#include <cstdint>

class CreaturesMove_G;

// Starts the animation at a phase of its duration (wrapped once, then held
// at the end), blended over `blend` seconds; currentAnim is left alone.
void PST_TOOLS_SetAnimEx(CreaturesMove_G* mover, long anim, float phase, float blend, bool fromPose, bool second);
// The same with a start time in seconds.
void PST_TOOLS_SetAnimEx2(CreaturesMove_G* mover, long anim, float start, float blend, bool fromPose,
                          bool second);
// Restarts the animation even when current, at nextAnimSpeed (then reset).
void PST_TOOLS_SetAnim(CreaturesMove_G* mover, long anim);
// Nothing (false) when the animation is already current.
bool PST_TOOLS_SwitchAnim(CreaturesMove_G* mover, long anim);
void PST_TOOLS_SwitchAnimNoSmooth(CreaturesMove_G* mover, long anim);
bool PST_TOOLS_SwitchAnimSmooth(CreaturesMove_G* mover, long anim, float blend);
// Starts `time` seconds in, blended over the same time.
bool PST_TOOLS_SwitchAnimSmoothNoLag(CreaturesMove_G* mover, long anim, float time);
// Starts at the playing animation's time, in seconds.
void PST_TOOLS_SetSameTimeAnim(CreaturesMove_G* mover, long anim, float blend);
// A gait change that keeps the step phase of the gait it replaces.
void PST_TOOLS_SetWalkAnim(CreaturesMove_G* mover, long anim);
// Plays over the state animation, on layer 1.
void PST_TOOLS_SetMixAnim(CreaturesMove_G* mover, long anim);
// Queued after the playing animation.
void PST_TOOLS_AddAnim(CreaturesMove_G* mover, long anim);
void PST_TOOLS_StopAllAnims(CreaturesMove_G* mover);
void PST_TOOLS_SetAnimSpeed(CreaturesMove_G* mover, float speed);

// Durations in seconds; 0 without skeleton or animation.
float PST_GETCURANIMDURATION(CreaturesMove_G* mover);
float PST_GETANIMDURATION(CreaturesMove_G* mover, long anim);
// The playing time of the animation: its duration over the playback speed
// (at least `minLength` when above 0) while it plays, else its duration.
float PST_TOOLS_GetAnimLength(CreaturesMove_G* mover, long anim, float minLength);

// Questions about the messages of the playing animation at its current time.
bool PST_TOOLS_IsAfterMsgInAnim(CreaturesMove_G* mover, long msg);
bool PST_TOOLS_InsideMessagesInAnim(CreaturesMove_G* mover, long open, long close);
bool PST_TOOLS_CanHitFromAnim(CreaturesMove_G* mover);
bool PST_TOOLS_IsRollingFromAnim(CreaturesMove_G* mover);
// The bone the animation locks at this time, -1 for none.
void PST_TOOLS_GetAnimLockNode(CreaturesMove_G* mover, long& bone);

// The state's effect bits (high word) that the ground effects test.
enum : uint64_t {
  EFFECT_RUN = 0x8000000000000000ull,
  EFFECT_WALK = 0x4000000000000000ull,
  EFFECT_SLOW = 0x0800000000000000ull,
  EFFECT_SLIDE = 0x0002000000000000ull,
  EFFECT_ON_GROUND = 0x0010000000000000ull,
};
// One ground effect and the masks that want it: any bit of anyOf, all of
// allOf and none of noneOf, tested on the state's bits and the ground flags.
struct CreatureEffect_G {
  const char* name;
  uint64_t anyOf, allOf, noneOf;
};
// Ended by a row without name.
extern const CreatureEffect_G g_CreatureEffects[];
bool PST_TOOLS_IsEffectWanted(const CreatureEffect_G& effect, uint64_t mask, bool farFromCamera);

// Starts the wanted ground effects and releases the others, eight times a
// second.
void PST_TOOLS_ManageEffects(CreaturesMove_G* mover, float dt, uint64_t mask);
void PST_TOOLS_RemoveAllEffects(CreaturesMove_G* mover);
void PST_TOOLS_InitNormalState(CreaturesMove_G* mover);
