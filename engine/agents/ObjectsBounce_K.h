#pragma once
// A multi-piece mover whose pieces bounce: a hit reflects the piece's speed,
// walls and ceilings damp slow pieces, ground damps every bounce, and a
// piece that comes to rest is linked under what it landed on and rides on
// it.
#include "engine/agents/ObjectsMove_K.h"

class ObjectsBounce_K : public ObjectsMove_K {
 public:
  static BaseObject_K* NewObject();
  ObjectsBounce_K() = default;
  ~ObjectsBounce_K() override;

  void Init() override;
  void EndLiveTimeObject(long piece) override;
  using ObjectsMove_K::UpdateCollision;
  // True when the piece comes to rest.
  bool UpdateCollision(const ColLineResult_K& hit, ObjectMoveSphereColl_K& sweep, float dt, long piece) override;
};
