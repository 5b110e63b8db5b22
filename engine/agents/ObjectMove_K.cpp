#include "engine/agents/ObjectMove_K.h"

#include "engine/agents/ABC_Agent.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/scene/CollisionVol_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/World_K.h"

namespace {

long IndexOf(const DynArray_K<Node_KHdl, 8, 0, 0, 4>& list, const Node_KHdl& h) {
  for (long i = 0; i < list.GetSize(); ++i)
    if (list[i] == h) return i;
  return -1;
}

CollisionVol_K* VolumeOf(const Node_KHdl& h) {
  Node_K* n = h.GetPtr();
  return n ? dynamic_cast<CollisionVol_K*>(n->GetObject()) : nullptr;
}

}  // namespace

void ObjectMove_K::UpdateVolume(World_K* world, Node_K* node) {
  if (!node) return;
  if (!world) world = WorldManager_K::WorldOfId(node->GetWorldId());
  if (!world) return;

  Sphere_K sphere = node->GetWorldSphere();
  if (!(sphere.radius > 0.0f)) sphere = Sphere_K(node->GetWorldTranslation(), 0.0f);
  ColLineResult_K hits[kMaxVolumes];
  const long n = world->GetCollisions(sphere, Vec3f(0, 1, 0), 0.0f, hits, kMaxVolumes,
                                      ColMask(COLHI_COLVOLUME, 0), 0);
  DynArray_K<Node_KHdl, 8, 0, 0, 4> now;
  for (long i = 0; i < n; ++i) {
    const ColLineResult_K& h = hits[i];
    if (!h.found || !h.node || h.node == node || !dynamic_cast<CollisionVol_K*>(h.object)) continue;
    const Node_KHdl v = h.node->GetNodeHdl();
    if (IndexOf(now, v) < 0) now.Add(v);
  }

  ABC_Agent* agent = ABC_AgentHdl(node->GetAgent()).GetPtr();
  int msg = 0;
  // Leaving first, so that a node crossing from one volume straight into
  // the next hears of them in that order. A volume whose node is gone is
  // dropped without a message: there is nothing left to ask for one.
  for (long i = 0; i < volumes_.GetSize(); ++i) {
    if (IndexOf(now, volumes_[i]) >= 0) continue;
    CollisionVol_K* vol = VolumeOf(volumes_[i]);
    if (vol && agent && vol->GetOutMessage(msg)) Send(msg, agent);
  }
  for (long i = 0; i < now.GetSize(); ++i) {
    if (IndexOf(volumes_, now[i]) >= 0) continue;
    CollisionVol_K* vol = VolumeOf(now[i]);
    if (vol && agent && vol->GetInMessage(msg)) Send(msg, agent);
  }
  volumes_.SetSize(now.GetSize(), false);
  for (long i = 0; i < now.GetSize(); ++i) volumes_[i] = now[i];
}
