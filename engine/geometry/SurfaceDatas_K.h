#pragma once
// The per-node data of a patch surface. It adds nothing of its own; a node
// that carries a surface gets a clone of this class.
#include "engine/geometry/Points_K.h"

class SurfaceDatas_K : public PointsDatas_K {
 public:
  static BaseObject_K* NewObject();

  ~SurfaceDatas_K() override;
  // Creates the target as a new "SurfaceDatas_K" under this data's name,
  // then copies this data into it.
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;
};
