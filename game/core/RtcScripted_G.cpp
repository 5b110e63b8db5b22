#include "game/core/RtcScripted_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* RtcScripted_G::NewObject() { return NewObjectOf<RtcScripted_G>(); }
