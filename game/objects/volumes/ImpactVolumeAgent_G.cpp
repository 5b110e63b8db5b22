/*
 * Turns a player's entry into a hit recorded on his mover: a direction, a damage value and an
 * event bit. Other agents, and players without a CreaturesMove_G, are left alone.
 */
#include "game/objects/volumes/ImpactVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"

ABC_CategoryList ImpactVolumeAgent_G::categories;

BaseObject_K* ImpactVolumeAgent_G::NewObject() { return NewObjectOf<ImpactVolumeAgent_G>(); }

void ImpactVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }

void ImpactVolumeAgent_G::Entering(const Agent_KHdl& agent) {
  VolumeAgent_K::Entering(agent);
  auto* creature = dynamic_cast<Creatures_G*>(agent.GetPtr());
  auto* m = creature ? dynamic_cast<CreaturesMove_G*>(creature->GetObjectMove().GetPtr()) : nullptr;
  const Node_K* node = GetNode().GetPtr();
  if (!m || !node || !CreatureGameServices_G::Get().IsPlayer(*creature)) return;
  // The player is thrown against the hit's direction: toward the volume's
  // node, so away from it.
  Vec3f toward = node->GetWorldTranslation() - m->GetPos(0);
  // Height is dropped so that the hit's direction is level.
  toward.y = 0.0f;
  // A player within about 0.001 of the node's vertical axis gives no usable direction, so a fixed
  // one along z stands in.
  m->hitVector = toward.GetNorm2() > 1e-6f ? toward.Normalize() : Vec3f(0, 0, 1);
  m->hitDamage = 1.0f;
  // The bit is added with OR, so events already set on the mover are kept.
  m->eventFlags |= GetFloatParam(0) != 0.0f ? kFireEvent : kDamageEvent;
}
