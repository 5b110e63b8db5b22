#include "game/characters/Enemies_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList Enemies_G::categories;

BaseObject_K* Enemies_G::NewObject() { return NewObjectOf<Enemies_G>(); }

void Enemies_G::InitClass() { Friends_G::InitClass(); }

Enemies_G::Enemies_G() { agentFlags |= kKindEnemy; }
