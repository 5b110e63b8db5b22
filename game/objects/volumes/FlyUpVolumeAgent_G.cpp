/*
 * Answers how strong the updraft is at a point from a shared list of volumes. Registration reads
 * the node's collision volume into a box and lists the volume; the destructor unlists it, so the
 * query never walks a dead pointer.
 */
#include "game/objects/volumes/FlyUpVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/scene/CollisionVol_K.h"
#include "engine/scene/Node_K.h"

ObjectList_G<FlyUpVolumeAgent_G> FlyUpVolumeAgent_G::instances;

FlyUpVolumeAgent_G::~FlyUpVolumeAgent_G() { instances.Remove(this); }

void FlyUpVolumeAgent_G::RegisterWithGame(Game_KHdl& game) {
  VolumeAgent_K::RegisterWithGame(game);
  Node_K* node = GetNode().GetPtr();
  const auto* volume = node ? dynamic_cast<const CollisionVol_K*>(node->GetObject()) : nullptr;
  if (!volume || !volume->GetVolumeBox(node, 0, box)) return;
  // A repeated registration refreshes the box but keeps the first force, bottom and top, and does
  // not list the volume twice.
  if (instances.IndexOf(this) >= 0) return;
  const float given = volume->GetFloatParam(0);
  force = given > 0.0f ? given : 2.0f;
  bottom = box.GetCenter().y - box.GetHalf().y;
  top = box.GetCenter().y + box.GetHalf().y;
  instances.Add(this);
}

float FlyUpVolumeAgent_G::GetForceVolumes(const Vec3f& pos) {
  for (const FlyUpVolumeAgent_G* v : instances) {
    if (!PointVsBox(pos, v->box)) continue;
    const float height = v->top - v->bottom;
    // With force 2, bottom 0 and top 10, a point at height 5 gets 2 * 5 / 10 = 1; a box without
    // height gives 0 rather than a division by zero.
    return height > 0.0f ? v->force * (v->top - pos.y) / height : 0.0f;
  }
  return 0.0f;
}

ABC_CategoryList FlyUpVolumeAgent_G::categories;
BaseObject_K* FlyUpVolumeAgent_G::NewObject() { return NewObjectOf<FlyUpVolumeAgent_G>(); }
void FlyUpVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }

void FlyUpVolumeAgent_G::FlushInstances() { instances.Flush(); }
