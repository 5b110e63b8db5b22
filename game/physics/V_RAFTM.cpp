/*
 * Makes a V_RAFTM and leaves its class set-up to V_RAFT.
 */
#include "game/physics/V_RAFTM.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList V_RAFTM::categories;

BaseObject_K* V_RAFTM::NewObject() { return NewObjectOf<V_RAFTM>(); }

void V_RAFTM::InitClass() { V_RAFT::InitClass(); }
