#include "engine/agents/AnimatedMsgAgent_K.h"

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

ABC_CategoryList AnimatedMsgAgent_K::categories;

BaseObject_K* AnimatedMsgAgent_K::NewObject() { return NewObjectOf<AnimatedMsgAgent_K>(); }

void AnimatedMsgAgent_K::InitClass() { Agent_K::InitClass(); }

AnimatedMsgAgent_K::~AnimatedMsgAgent_K() = default;

const RegMessage_K& AnimatedMsgAgent_K::GetMessage() const {
  static const RegMessage_K none;
  AnimationManager_K* m = gData.AnimationMgr;
  if (!m) return none;
  // A parameter of 512 and more (an animation cut short) reads the same
  // record as its index.
  const long p = static_cast<long>(GetMsgParam());
  return m->GetRegMessage(p & (m->GetMaxRegMessage() - 1));
}
