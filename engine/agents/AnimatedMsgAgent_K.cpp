#include "engine/agents/AnimatedMsgAgent_K.h"

#include <cmath>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

ABC_CategoryList AnimatedMsgAgent_K::categories;

BaseObject_K* AnimatedMsgAgent_K::NewObject() { return NewObjectOf<AnimatedMsgAgent_K>(); }

void AnimatedMsgAgent_K::InitClass() {
  Agent_K::InitClass();
  AnimatedMsgAgent_K temp;
}

const RegMessage_K& AnimatedMsgAgent_K::GetMessage() const {
  static const RegMessage_K empty;
  AnimationManager_K* mgr = gCore->AnimationMgr;
  if (!mgr) return empty;
  // A message without a value (-1612.0) wraps to record 436, as every
  // value does: the mask keeps the low bits of the two's complement.
  const float param = GetMsgParam();
  const long whole = std::fabs(param) < 2147483648.0f ? static_cast<long>(param) : 0;
  const long index = whole & (mgr->GetMaxRegMessage() - 1);
  return mgr->GetRegMessage(index);
}
