#include "engine/agents/ObjectsGame_K.h"

#include "engine/core/ClassManager_K.h"

namespace {

// The update groups of the registry and the clipper.
constexpr ActivableGroup_K kRegistryGroup = static_cast<ActivableGroup_K>(11);
constexpr ActivableGroup_K kClipperGroup = static_cast<ActivableGroup_K>(15);
constexpr ActivableGroup_K kInitGroup = static_cast<ActivableGroup_K>(10);

long Find(const ObjectsGame_K::HdlList& list, const BaseObject_KHdl& h) {
  for (long i = 0; i < list.GetSize(); ++i)
    if (list[i] == h) return i;
  return -1;
}

bool AddOnce(ObjectsGame_K::HdlList& list, const BaseObject_KHdl& h) {
  if (h.IsNull() || Find(list, h) >= 0) return false;
  list.Add(h);
  return true;
}

// Removes the handle keeping the others' order; the manipulator behind it
// is stopped.
void RemoveAndStop(ObjectsGame_K::HdlList& list, const BaseObject_KHdl& h, bool stop) {
  const long i = Find(list, h);
  if (i < 0) return;
  list.Remove(i);
  if (!stop) return;
  if (auto* m = dynamic_cast<Manipulator_K*>(ResolveHandle_K(h))) m->Deactivate();
}

void MarkAll(const ObjectsGame_K::HdlList& list) {
  for (long i = 0; i < list.GetSize(); ++i)
    if (BaseObject_K* o = ResolveHandle_K(list[i])) o->MarkHandles();
}

template <class Fn>
void ForEachManipulator(const ObjectsGame_K::HdlList& list, Fn&& fn) {
  for (long i = 0; i < list.GetSize(); ++i)
    if (auto* m = dynamic_cast<Manipulator_K*>(ResolveHandle_K(list[i]))) fn(*m);
}

}  // namespace

void ObjectGame_K::Init() {
  Manipulator_K::Init();
  SetGroup(kInitGroup);
  nbVp = 0;
  firstVp = -1;
}

BaseObject_K* ObjectsGame_K::NewObject() { return NewObjectOf<ObjectsGame_K>(); }

void ObjectsGame_K::Init() {
  ObjectGame_K::Init();
  SetGroup(kRegistryGroup);
}

void ObjectsGame_K::AddGameObject(const ObjectMove_KHdl& mover) { AddOnce(movers_, mover); }
void ObjectsGame_K::RemoveGameObject(const ObjectMove_KHdl& mover) { RemoveAndStop(movers_, mover, true); }
void ObjectsGame_K::AddGamePlayAnim(const PlayAnim_KHdl& anim) { AddOnce(anims_, anim); }
void ObjectsGame_K::RemoveGamePlayAnim(const PlayAnim_KHdl& anim) { RemoveAndStop(anims_, anim, true); }
void ObjectsGame_K::AddGameNode(const BaseObject_KHdl& node) { AddOnce(nodes_, node); }
void ObjectsGame_K::RemoveGameNode(const BaseObject_KHdl& node) { RemoveAndStop(nodes_, node, false); }
void ObjectsGame_K::AddGamePlayParticles(const PlayParticles_KHdl& p) { AddOnce(particles_, p); }
void ObjectsGame_K::RemoveGamePlayParticles(const PlayParticles_KHdl& p) { RemoveAndStop(particles_, p, true); }

void ObjectsGame_K::Reset() {
  ForEachManipulator(particles_, [](Manipulator_K& m) { m.Reset(); });
  ForEachManipulator(anims_, [](Manipulator_K& m) { m.Reset(); });
  ForEachManipulator(movers_, [](Manipulator_K& m) { m.Reset(); });
}

void ObjectsGame_K::ActionOnDeactivate() {
  ObjectGame_K::ActionOnDeactivate();
  ForEachManipulator(movers_, [](Manipulator_K& m) { m.Deactivate(); });
  ForEachManipulator(particles_, [](Manipulator_K& m) { m.Deactivate(); });
  ForEachManipulator(anims_, [](Manipulator_K& m) { m.Deactivate(); });
}

bool ObjectsGame_K::MarkHandles() {
  if (!ObjectGame_K::MarkHandles()) return false;
  MarkAll(movers_);
  MarkAll(particles_);
  MarkAll(nodes_);
  MarkAll(anims_);
  return true;
}

BaseObject_K* ObjectsGameClip_K::NewObject() { return NewObjectOf<ObjectsGameClip_K>(); }

void ObjectsGameClip_K::Init() {
  ObjectGame_K::Init();
  SetGroup(kClipperGroup);
}

bool ObjectsGameClip_K::MarkHandles() {
  if (!ObjectGame_K::MarkHandles()) return false;
  if (BaseObject_K* r = ResolveHandle_K(objectsGame_)) r->MarkHandles();
  return true;
}
