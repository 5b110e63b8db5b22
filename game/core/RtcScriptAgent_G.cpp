#include "game/core/RtcScriptAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList RtcScriptAgent_G::categories;

BaseObject_K* RtcScriptAgent_G::NewObject() { return NewObjectOf<RtcScriptAgent_G>(); }

void RtcScriptAgent_G::InitClass() { RtcAgent_K::InitClass(); }
