#include "engine/agents/RtcAgent_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

ABC_CategoryList RtcAgent_K::categories;

BaseObject_K* RtcAgent_K::NewObject() { return NewObjectOf<RtcAgent_K>(); }

void RtcAgent_K::InitClass() { RtcAgent_K temp; }

bool RtcAgent_K::MarkHandles() {
  if (!Agent_K::MarkHandles()) return false;
  if (BaseObject_K* r = ResolveHandle_K(rtc_)) r->MarkHandles();
  return true;
}

void RtcAgent_K::Start(long viewport) {
  viewport_ = viewport;
  playing_ = 1;
}

void RtcAgent_K::Shut() {
  playing_ = 0;
  viewport_ = -1;
}
