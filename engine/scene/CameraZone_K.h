#pragma once
// A camera zone: a region of the level that tells the camera where to stand.
// For now it is a resource with a bounding sphere and a reset whose queries
// find nothing; the zone's shape and its camera records come later.
#include "engine/core/BaseObject_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/scene/Node_K.h"

class CameraZone_K;

class CameraZone_KHdl : public BaseObject_KHdl {
 public:
  CameraZone_KHdl() = default;
  CameraZone_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  CameraZone_K* GetPtr() const;
};

// What a zone answers for a point: the zone and the index of its part.
struct CameraZoneData_K {
  long index = -1;
  CameraZone_KHdl zone;
};

// The camera a zone gives for a followed node and a target point.
struct CameraZoneInterpolData_K {
  Vec3f position{0, 0, 0};
  Vec3f target{0, 0, 0};
  CameraZoneData_K data;
};

class CameraZone_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();

  // The spline-zone reset.
  virtual void Reset();
  virtual bool GetCameraZoneData(const Vec3f& pos, CameraZoneData_K& data);
  virtual bool GetCameraZoneInterpol(const Vec3f& nodePos, const Vec3f& target, CameraZoneData_K& data,
                                     CameraZoneInterpolData_K& out);
  const Sphere_K& GetBoundingSphere() const { return sphere_; }
  void SetBoundingSphere(const Sphere_K& s) { sphere_ = s; }

 private:
  Sphere_K sphere_{{0, 0, 0}, 0.0f};
};
