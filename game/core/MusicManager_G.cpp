#include "game/core/MusicManager_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* MusicManager_G::NewObject() { return NewObjectOf<MusicManager_G>(); }

long MusicManager_G::AddMusicName(const char* name) {
  const Name_K id(name ? name : "");
  for (long i = 0, n = names_.GetSize(); i < n; ++i)
    if (names_[i] == id) return i;
  return names_.Add(id);
}
