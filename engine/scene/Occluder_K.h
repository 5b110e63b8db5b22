#pragma once
// A ground-plane occluder: cuts the camera's view into the cells it leaves
// visible and the outline of the frustum behind it. For now it has no cells
// and occludes nothing (Occlusion answers 0); the zone geometry and the
// visibility tables come with the occlusion work.
#include "engine/core/BitArray_K.h"
#include "engine/geometry/Object_K.h"

class Occluder_K;
class Camera_K;
class OccludedFrustum_K;

class Occluder_KHdl : public BaseObject_KHdl {
 public:
  Occluder_KHdl() = default;
  Occluder_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Occluder_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Occluder_K : public Object_K {
 public:
  Occluder_K() { type_ = OBJ_TYPE_OCCLUDER; }
  // Cells of the occluder's zone set (the size of a camera's visible-cell set).
  virtual long GetNbCells() const { return 0; }
  // Computes the frustum's outline behind the occluder and the visible cells;
  // the distance at which the view is closed off, 0 or less when it is not.
  virtual float Occlusion(Camera_K& camera, OccludedFrustum_K& frustum, BitArray_K& cells);
  // The spline-zone reset of the world's Reset.
  virtual void Reset() {}
};
