/*
 * Tracks two things about a volume: whether a rat hero is in it, and which carryable object was
 * last seen inside in a player's hands. Entering filters by kind and passes on to Inside, which
 * updates both; Exiting clears them, and Init and Reset start them afresh. The getters resolve the
 * stored handle anew on each call.
 */
#include "game/objects/volumes/DetectVolumeAgent_G.h"

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/objects/agents/IT_Carrying.h"

namespace {

// The mover carrying the object, null when it is free.
BaseObject_K* CarrierOf(IT_Carrying& object) {
  // The object's own carrier handle goes first; its throw move is asked only when that resolves to
  // nothing.
  if (BaseObject_K* by = ResolveHandle_K(object.carrier)) return by;
  auto* own = dynamic_cast<ObjectThrow_K*>(object.GetObjectMove().GetPtr());
  return own ? own->GetCarrier().GetPtr() : nullptr;
}

bool IsPlayerMover(BaseObject_K* mover) {
  auto* m = dynamic_cast<CreaturesMove_G*>(mover);
  return m && m->GetIsPlayerFlag();
}

bool IsRatHero(Agent_K* agent) {
  auto* creature = dynamic_cast<Creatures_G*>(agent);
  return creature && (creature->agentFlags & Creatures_G::kKindPlayer) && creature->HasTiko();
}

}  // namespace

DetectVolumeAgent_G::DetectVolumeAgent_G() { agentFlags |= kKindDetect | kKindVolume; }

void DetectVolumeAgent_G::Init() {
  VolumeAgent_K::Init();
  occupied = 0;
  lastCarried = BaseObject_KHdl();
}

void DetectVolumeAgent_G::Reset() {
  VolumeAgent_K::Reset();
  occupied = 0;
  lastCarried = BaseObject_KHdl();
}

void DetectVolumeAgent_G::Entering(const Agent_KHdl& agent) {
  const Agent_K* a = agent.GetPtr();
  // The base flags are tested before Inside does its dynamic casts, so agents of other kinds are
  // dropped early.
  if (a && (a->agentFlags & (Creatures_G::kKindPlayer | IT_Carrying::kKindCarrying))) Inside(agent);
}

void DetectVolumeAgent_G::Inside(const Agent_KHdl& agent) {
  Agent_K* a = agent.GetPtr();
  // This is a flag and not a count, so repeated calls while the hero stays leave it at 1.
  if (IsRatHero(a)) occupied = 1;
  auto* object = dynamic_cast<IT_Carrying*>(a);
  if (!object) return;
  // Nothing is cleared when the player lets go, so an object put down inside stays remembered
  // until it leaves or another carried one replaces it.
  if (IsPlayerMover(CarrierOf(*object))) lastCarried = object->GetHandle();
}

void DetectVolumeAgent_G::Exiting(const Agent_KHdl& agent) {
  Agent_K* a = agent.GetPtr();
  if (!a) return;
  if (IsRatHero(a)) occupied = 0;
  // Only the remembered object's own exit forgets it; another object leaving changes nothing.
  if (ResolveHandle_K(lastCarried) == a) lastCarried = BaseObject_KHdl();
}

IT_Carrying* DetectVolumeAgent_G::GetLastCarried() { return dynamic_cast<IT_Carrying*>(ResolveHandle_K(lastCarried)); }

bool DetectVolumeAgent_G::GetLastCarryingObject(BaseObject_KHdl& out) {
  IT_Carrying* object = GetLastCarried();
  // `out` is written in both cases, so a false answer leaves an empty handle and not the caller's
  // old one.
  out = object ? lastCarried : BaseObject_KHdl();
  return object != nullptr;
}

bool DetectVolumeAgent_G::GetLastCarryingObjectPos(Vec3f& out) {
  IT_Carrying* object = GetLastCarried();
  const Node_K* node = object ? object->GetNode().GetPtr() : nullptr;
  // A free object and one in a player's hands both pass; any other carrier gives false with `out`
  // untouched.
  if (!node) return false;
  // A thief holding it is not to be led to it again.
  if (BaseObject_K* carrier = CarrierOf(*object); carrier && !IsPlayerMover(carrier)) return false;
  out = node->GetWorldTranslation();
  return true;
}

ABC_CategoryList DetectVolumeAgent_G::categories;
BaseObject_K* DetectVolumeAgent_G::NewObject() { return NewObjectOf<DetectVolumeAgent_G>(); }
void DetectVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
