/*
 * Keeps a list of the living level-change volumes: the constructor appends, the destructor
 * removes, and the static getters read it by index.
 */
#include "game/objects/volumes/ChangeLevelVolumeAgent_G.h"

#include <vector>

#include "engine/core/ClassManager_K.h"

namespace {
// Being local to the function, the list is built on first use, before the first volume registers.
std::vector<ChangeLevelVolumeAgent_G*>& Volumes() {
  static std::vector<ChangeLevelVolumeAgent_G*> volumes;
  return volumes;
}
}  // namespace

ABC_CategoryList ChangeLevelVolumeAgent_G::categories;

BaseObject_K* ChangeLevelVolumeAgent_G::NewObject() { return NewObjectOf<ChangeLevelVolumeAgent_G>(); }

void ChangeLevelVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }

ChangeLevelVolumeAgent_G::ChangeLevelVolumeAgent_G() { Volumes().push_back(this); }

ChangeLevelVolumeAgent_G::~ChangeLevelVolumeAgent_G() {
  std::vector<ChangeLevelVolumeAgent_G*>& list = Volumes();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == this) {
      // Erasing closes the gap and keeps the order, so later volumes move down one index.
      list.erase(it);
      break;
    }
}

long ChangeLevelVolumeAgent_G::GetAgentCount() { return static_cast<long>(Volumes().size()); }

ChangeLevelVolumeAgent_G* ChangeLevelVolumeAgent_G::GetIndAgent(unsigned long index) {
  return index < Volumes().size() ? Volumes()[index] : nullptr;
}
