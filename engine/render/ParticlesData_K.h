#pragma once
// What one node's instance of a particle effect owns: per emitter, its entry
// in the particle pool and the eight cluster spheres the players compute each
// frame; the bounding sphere of the whole effect, its distance fade, and the
// bounce planes in world space. The platform's subclass adds the drawing.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/render/Particles_K.h"

// One cluster of live particles: the sphere around it, where its records
// start in the used list (-1 ends the list) and how many it holds.
struct ParticlesSphere_K {
  Vec3f center{0, 0, 0};
  float radius = 0.0f;
  int16_t first = -1;
  int16_t count = 0;
};

// The instance state of one emitter.
class ParticlesDataEle_K {
 public:
  static constexpr long kNbSpheres = 8;

  long GetDataHdl() const { return dataHdl; }
  ParticlesSphere_K* GetSphList() { return spheres; }
  const ParticlesSphere_K* GetSphList() const { return spheres; }
  static long GetSphListNb() { return kNbSpheres; }
  // Merges the element's cluster spheres into s.
  void GetBSphere(Sphere_K& s) const;
  // Gives the pool entry back; the handle becomes -1.
  void Release();
  // Releases the entry, then asks for a new one of PoolSize records (-1 with
  // no pool size or no particle manager).
  void Request();

  long dataHdl = -1;
  ParticlesSphere_K spheres[kNbSpheres];
  int16_t PoolSize = 0;
};

using ParticlesDataEleArray_K = DynArray_K<ParticlesDataEle_K, 4, 1, 1, 4>;
using ParticlesPlanes_K = DynArray_K<Vec3f, 8, 0, 0, 32>;

class ParticlesData_K : public ObjectDatas_K {
 public:
  // Data flag: the world planes stay where they are when the node moves.
  static constexpr uint32_t DF_FROZEN_PLANES = 0x10000;

  static BaseObject_K* NewObject();
  ParticlesData_K();
  ~ParticlesData_K() override;

  // The base data, the sphere and fade distances, the pool sizes and the
  // world planes. Counts the record cannot hold are reported and read as 0.
  void Load(void** cursor) override;
  // A new "ParticlesData_K" under this name, with pool entries of its own.
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;
  // One element per emitter, each with a new entry of MaxQuantity records.
  virtual void CloneEle(const ParticlesEleArray_K& emitters, const Sphere_K& sphere);
  // New pool entries for every element: every live particle is dropped.
  void Reset();
  // The distance fade: the draw's opacity factor fades out over one unit
  // beyond FadeFar (scaled by the view, the node and the renderer's particle
  // distance) and in over one unit beyond FadeNear, times the default alpha.
  // Both distances 0 and a full alpha leave it as it is.
  void Draw(DrawInfo_K& info) override;

  Sphere_K& GetBSphere() { return bSphere_; }
  float GetFadeFar() const { return fadeFar_; }
  float GetFadeNear() const { return fadeNear_; }
  ParticlesDataEleArray_K& GetElements() { return elements_; }
  const ParticlesDataEleArray_K& GetElements() const { return elements_; }
  ParticlesPlanes_K& GetPlanes() { return planes_; }
  const ParticlesPlanes_K& GetPlanes() const { return planes_; }

 protected:
  // Cuts or grows the element array; cut elements first give their entries back.
  void ResizeElements(long n);

  Sphere_K bSphere_{{0, 0, 0}, 1.0f};
  float fadeFar_ = 0.0f;
  float fadeNear_ = 0.0f;
  ParticlesDataEleArray_K elements_;
  ParticlesPlanes_K planes_;
};

class ParticlesData_KHdl : public BaseObject_KHdl {
 public:
  ParticlesData_KHdl() = default;
  ParticlesData_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  ParticlesData_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
