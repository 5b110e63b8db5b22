/*
 * Keeps one list, shared by all guards, of those registered with a game. Registering adds a guard,
 * while unregistering and the destructor both take it out, so no pointer to a deleted guard stays
 * behind.
 */
#include "game/characters/GuardAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList GuardAgent_G::categories;
DynPtrArray_K<GuardAgent_G*, 8, 4> GuardAgent_G::instances;

BaseObject_K* GuardAgent_G::NewObject() { return NewObjectOf<GuardAgent_G>(); }

void GuardAgent_G::InitClass() { AnimatedAgent_K::InitClass(); }

GuardAgent_G::~GuardAgent_G() { RemoveFromList(); }

void GuardAgent_G::RegisterWithGame(Game_KHdl& game) {
  AnimatedAgent_K::RegisterWithGame(game);
  // RemoveFromList stops at the first match, so a guard listed twice would leave an entry behind.
  for (long i = 0; i < instances.GetSize(); ++i)
    if (instances[i] == this) return;
  instances.Add(this);
}

void GuardAgent_G::UnRegisterFromGame(Game_KHdl& game) {
  RemoveFromList();
  AnimatedAgent_K::UnRegisterFromGame(game);
}

void GuardAgent_G::RemoveFromList() {
  for (long i = 0; i < instances.GetSize(); ++i) {
    if (instances[i] != this) continue;
    instances.Remove(i);
    // The last removal frees the storage.
    instances.Minimize();
    return;
  }
}
