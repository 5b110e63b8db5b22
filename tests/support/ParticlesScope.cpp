/*
 * Loads particle effects from records and hangs them on nodes, within a scope that has its own
 * particle pool. The pool is installed by a base class built before the mesh scope, so it is there
 * before any particle object is made. NewEffect loads the object and its data, sets up the node,
 * and binds the player last.
 */
#include "tests/support/ParticlesScope.h"

#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/PlayParticles_K.h"

ParticlesPoolHolder::ParticlesPoolHolder() : particlesPool_(new ParticlesManager_K()), oldParticlesPool_(gData.ParticlesMgr) {
  gData.ParticlesMgr = particlesPool_;
}

ParticlesPoolHolder::~ParticlesPoolHolder() {
  // gData is switched back first, so it never points at a deleted pool.
  gData.ParticlesMgr = oldParticlesPool_;
  delete particlesPool_;
}

ParticlesScope::ParticlesScope(ClassFactory_K dataFactory) {
  cm().RegisterClass("Particles_K", "Object_K", Particles_K::NewObject);
  cm().RegisterClass("ParticlesData_K", "ObjectData_K", dataFactory);
  cm().RegisterClass("PlayParticles_K", "Manipulator_K", PlayParticles_K::NewObject);
  cm().RegisterClass("SuperSpray_K", "PlayParticles_K", SuperSpray_K::NewObject);
}

ParticlesEffect ParticlesScope::NewEffect(const char* name, const ParticlesRecord& object,
                                          const ParticlesDataRecord& data, const Vec3f& at, bool loaded,
                                          bool withPlayer) {
  ParticlesEffect fx;
  const std::string dataName = std::string(name) + "_DATA";
  fx.object = Load<Particles_K>("Particles_K", name, nullptr, WriteParticlesRecord(object));
  auto* tmpl = Load<ParticlesData_K>("ParticlesData_K", dataName.c_str(), nullptr, WriteParticlesDataRecord(data));
  // On a failed load the effect comes back without node, data or player, so callers should check
  // the pointers.
  if (!fx.object || !tmpl) return fx;
  ObjectSystemScope::Roots().push_back(fx.object->GetHandle());
  ObjectSystemScope::Roots().push_back(tmpl->GetHandle());
  fx.node = NewNode((std::string(name) + "_NODE").c_str());
  fx.node->SetTranslation(at);
  fx.node->SetObject(fx.object);
  if (loaded) {
    fx.node->SetObjectDatas(tmpl->GetHandle());
  } else {
    ObjectDatas_KHdl clone;
    // The clone is made for this object and is rooted separately from its template, since the node
    // carries the clone.
    tmpl->Clone(clone, fx.object->GetHandle());
    ObjectSystemScope::Roots().push_back(clone);
    fx.node->SetObjectDatas(clone);
  }
  fx.data = dynamic_cast<ParticlesData_K*>(fx.node->GetObjectDatas());
  // The node is initialised once it has both its object and its data.
  fx.node->InitNode(false);
  if (!withPlayer) return fx;
  const BaseObject_KHdl h = cm().NewObject("SuperSpray_K");
  ObjectSystemScope::Roots().push_back(h);
  fx.player = dynamic_cast<SuperSpray_K*>(cm().GetPtr(h));
  if (!fx.player) return fx;
  fx.player->SetNode(fx.node->GetNodeHdl());
  return fx;
}

ParticlesEmitterRecord PlainEmitter(uint32_t flags, int16_t pool, int16_t rate, float life) {
  ParticlesEmitterRecord e;
  e.flag = flags;
  e.maxQuantity = pool;
  e.emitRate = rate;
  e.life = life;
  e.speed = 1.0f;
  e.gravity = 0.0f;
  e.emitRange = 1.0f;
  return e;
}

ParticlesDataRecord DataFor(const ParticlesRecord& object) {
  ParticlesDataRecord d;
  // Sizes follow the order of the emitters: pools of 10 and 4 give {10, 4}.
  for (const ParticlesEmitterRecord& e : object.emitters) d.poolSizes.push_back(e.maxQuantity);
  return d;
}
