/*
 * Makes a V_RAFT and leaves its class set-up to IT_DYNBASE_G.
 */
#include "game/physics/V_RAFT.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList V_RAFT::categories;

BaseObject_K* V_RAFT::NewObject() { return NewObjectOf<V_RAFT>(); }

void V_RAFT::InitClass() { IT_DYNBASE_G::InitClass(); }
