#include "game/camera/CameraMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* CameraMove_G::NewObject() { return NewObjectOf<CameraMove_G>(); }
