/*
 * Reports no breakables and no hits, so callers carry on as if the action met nothing; Break has
 * no effect and leaves the object as it was.
 */
#include "game/objects/IT_Break.h"
#include "engine/core/ClassManager_K.h"

long IT_Break::GetAgentCount() { return 0; }
IT_Break* IT_Break::GetIndAgent(unsigned long) { return nullptr; }
bool IT_Break::CollisionWithPlayer(unsigned long, const Vec3f&) { return false; }
bool IT_Break::TestBreak(unsigned long, const Segment_K&, CreaturesMove_G*) { return false; }
void IT_Break::Break(bool) {}

ABC_CategoryList IT_Break::categories;
BaseObject_K* IT_Break::NewObject() { return NewObjectOf<IT_Break>(); }
void IT_Break::InitClass() { Agent_K::InitClass(); }
