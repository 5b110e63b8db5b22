#pragma once
// What the geometry reads and writes of a scene node: its world transform
// (matrix, rotation, uniform scale) and world bounding sphere, its flag word,
// the object and per-node data it carries, and its place in the two ground
// grids. The scene's node derives from it, so the grids and the collision
// reports work on nodes without the scene graph.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/SeadHandle_K.h"

class Node_K;
class Object_K;
class ObjectDatas_K;

class SpatialNode_K : public ResourceObject_K {
 public:
  // The scene node this is.
  virtual Node_K* AsNode() = 0;

  const Mat4x4& GetWorldMatrix() const { return *worldMatrix_; }
  const Mat3x3& GetMatRotInWorld() const { return rotInWorld_; }
  float GetWorldScale() const { return worldScale_; }
  Sphere_K& GetWorldSphere() { return worldSphere_; }

  void EnableFlag(unsigned long bits) { flags_ |= static_cast<uint32_t>(bits); }
  void DisableFlag(unsigned long bits) { flags_ &= ~static_cast<uint32_t>(bits); }
  uint32_t GetFlag() const { return flags_; }

  Object_K* GetObject(bool reresolve = false) const;
  ObjectDatas_K* GetObjectDatas() const { return datas_; }

  // The grids' view of the node.
  long& GetDisplayRef() { return displayRef_; }
  long& GetCollisionRef() { return collisionRef_; }
  Rect_K& GetDisplayRect() { return displayRect_; }
  Rect_K& GetCollisionRect() { return collisionRect_; }
  uint32_t& GetGridMark() { return gridMark_; }

 protected:
  Mat3x3 rotInWorld_;
  uint32_t flags_ = 0x4000000;  // collidable
  float worldScale_ = 1.0f;
  uint32_t gridMark_ = 0;
  Sphere_K worldSphere_{{0, 0, 0}, -1.0f};
  Rect_K displayRect_;
  Rect_K collisionRect_;
  ObjectDatas_K* datas_ = nullptr;
  Object_K* object_ = nullptr;
  BaseObject_KHdl objectHdl_;
  long collisionRef_ = -1;
  long displayRef_ = -1;
  Mat4x4* worldMatrix_ = nullptr;
};
