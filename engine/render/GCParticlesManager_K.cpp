/*
 * Frees the cached particle display lists, stale ones on minimising and the rest at destruction,
 * both through DropItem.
 */
#include "engine/render/GCParticlesManager_K.h"

#include "engine/core/CoreGlobals_K.h"

GCParticlesManager_K::~GCParticlesManager_K() {
  for (long i = 0; i < GetNbItems(); ++i) DropItem(GetItems()[i].data);
}

void GCParticlesManager_K::MinimizeItems() {
  for (long i = 0; i < GetNbItems(); ++i) {
    ParticlesGDL_K& item = GetItems()[i].data;
    // At frame 10 a list last drawn in frame 7 goes (9 < 10), one from frame 8 stays.
    if (item.list && item.frame + 2 < gCore->FrameCount) DropItem(item);
  }
}

void GCParticlesManager_K::DropItem(ParticlesGDL_K& item) {
  delete item.list;
  item.list = nullptr;
}
