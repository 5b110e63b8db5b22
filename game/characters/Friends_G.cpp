#include "game/characters/Friends_G.h"

#include "engine/core/ClassManager_K.h"
#include "game/creatures/CreaturesMove_G.h"

ABC_CategoryList Friends_G::categories;

BaseObject_K* Friends_G::NewObject() { return NewObjectOf<Friends_G>(); }

void Friends_G::InitClass() { Creatures_G::InitClass(); }

Friends_G::Friends_G() { agentFlags |= kKindFriend; }

void Friends_G::Init() {
  Creatures_G::Init();
  MakeMover(MoverClass());
  MoveCache = dynamic_cast<CreaturesMove_G*>(mover_.GetPtr());
}
