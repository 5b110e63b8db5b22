/*
 * Creates FriendsMove_G movers; all their behaviour comes from CreaturesMove_G.
 */
#include "game/characters/FriendsMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* FriendsMove_G::NewObject() { return NewObjectOf<FriendsMove_G>(); }
