/*
 * Makes a V_Book and leaves its class set-up to V_RAFT.
 */
#include "game/physics/V_Book.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList V_Book::categories;

BaseObject_K* V_Book::NewObject() { return NewObjectOf<V_Book>(); }

void V_Book::InitClass() { V_RAFT::InitClass(); }
