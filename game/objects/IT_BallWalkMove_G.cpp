#include "game/objects/IT_BallWalkMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_BallWalkMove_G::NewObject() { return NewObjectOf<IT_BallWalkMove_G>(); }
void IT_BallWalkMove_G::SetCreature(CreaturesMove_G*) {}
void IT_BallWalkMove_G::UnSetCreature() {}
void IT_BallWalkMove_G::SetTurbo() {}
