/*
 * Plays one animation on request and returns to the rest animation, all within the single
 * behaviour Act. The play message starts the animation and posts a timed message to the agent
 * itself, delayed by the animation's duration; that message finishes the behaviour, and its end
 * puts the rest animation back.
 */
#include "engine/agents/SkinAgent_K.h"

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/animation/Animation_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

ABC_CategoryList SkinAgent_K::categories;

BaseObject_K* SkinAgent_K::NewObject() { return NewObjectOf<SkinAgent_K>(); }

void SkinAgent_K::InitClass() {
  AnimatedAgent_K::InitClass();
  SkinAgent_K temp;
  temp.DeclareBehavior(Behavior_K(&SkinAgent_K::Act));
}

SkinAgent_K::SkinAgent_K() { classFlags = (classFlags & ~AF_SEQUENCE) | AF_SKIN; }

SkinAgent_K::~SkinAgent_K() = default;

// Without a player or a valid animation, whatever is playing goes on.
void SkinAgent_K::PlayNow(const Animation_KHdl& anim) {
  if (PlayAnim_K* p = GetPlayAnim().GetPtr(); p && anim.IsValid()) p->SetAnim(anim, 0, true, 0.0f);
}

long SkinAgent_K::Act(behavior_state_type code, ABC_Behavior* rec) {
  return BehaviorFrame(Behavior_K(&SkinAgent_K::Act), code, rec, {}, nullptr, 0, [&](long c) -> long {
    switch (c) {
      case BS_CAN_START: return 2;
      case BS_START:
      case BS_IDLE: return 1;
      // A new play request arriving together with the played message wins: the behaviour does not
      // finish, and the step below starts the animation again.
      case BS_IS_FINISHED: return Message(MSG_PLAYED) && !Message(MSG_PLAY_ONCE) ? 1 : 0;
      case BS_END: PlayNow(GetAnimation(kRestAnim)); return 1;
      case BS_STEP_WAIT: return Message(MSG_PLAY_ONCE) ? 1 : 0;
      case BS_STEP_DO: {
        // Drops the end message of an earlier play. If an animation of length 2 is requested again
        // at 1.5, the old message due at 2 would cut the new play short; only the one due at 3.5
        // remains.
        if (gCore->ScriptMgr) gCore->ScriptMgr->FlushTimedMessagesTo(this, MSG_PLAYED);
        const Animation_KHdl once = GetAnimation(kOnceAnim);
        const Animation_K* a = once.GetPtr();
        if (!a) {
          // Without the animation nothing plays, and nothing would say
          // when it ended.
          if (!reportedNoOnce_) {
            reportedNoOnce_ = true;
            ConsoleSink_K::PrintErrorString(0, "SkinAgent_K %08X: no animation %ld in its class; message %d plays nothing",
                                        static_cast<unsigned>(GetName().id), kOnceAnim, MSG_PLAY_ONCE);
          }
          return 1;
        }
        PlayNow(once);
        // Posted only once an animation was found, since its duration sets the delay.
        SendTimed(MSG_PLAYED, this, a->GetDuration(), kNoMsgParam);
        return 1;
      }
      default: return kBehaviorUnhandled;
    }
  });
}
