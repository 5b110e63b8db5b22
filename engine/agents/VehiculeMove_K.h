#pragma once
// The mover of agents that act as vehicles: a level-of-detail mover that
// collides neither with the world nor with collision volumes and does not
// turn its node toward its motion.
#include "engine/agents/LodMove_K.h"

class VehiculeMove_K : public LodMove_K {
 public:
  static BaseObject_K* NewObject();
  ~VehiculeMove_K() override;
  void Init() override;
  void Reset() override;
  using LodMove_K::Update;
  void Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece) override;
};
