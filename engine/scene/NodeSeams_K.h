#pragma once
// Interim stand-ins for what a node uses from the subsystems built after the
// scene graph: objects on nodes and their per-node data, the ground grids,
// worlds, lights. Each is the smallest shape the node needs, with the
// engine's names, so that the real classes take their place.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"

class Node_K;
class Object_K;
class ObjectDatas_K;
class LightData_K;
class HFogData_K;
class UserDefine_K;
class World_K;

using ObjectDatas_KHdl = BaseObject_KHdl;

// The cells of one grid that hold a node: first column, first row, column
// after the last, row after the last; all -1 when none.
struct Rect_K {
  int16_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  bool IsNone() const { return x0 == -1 && y0 == -1 && x1 == -1 && y1 == -1; }
  void SetNone() { x0 = y0 = x1 = y1 = -1; }
};

// Per-node data of an object.
class ObjectDatas_K : public ResourceObject_K {
 public:
  // A copy bound to the object, for a node of its own; null when the data
  // cannot be copied.
  virtual ObjectDatas_K* Clone(Object_K*) { return nullptr; }
  virtual void SetDfltColor(const Color& c) { dfltColor = c; }
  virtual void UpdatePointers(Object_K*, long) {}
  // Level-of-detail data drops its lighting record link.
  virtual void SetLightingData(LightData_K*) {}

  uint32_t flags = 0;
  Color dfltColor{1, 1, 1, 1};
};

// What a node carries.
class Object_K : public ResourceObject_K {
 public:
  virtual void UpdateObject(Node_K*, ObjectDatas_K*) {}
  ObjectDatas_K* GetNonShared() const { return shared; }

  uint16_t type = 0;
  uint32_t flags = 0;
  ObjectDatas_K* shared = nullptr;
  // Height fog only: whether the fog is active.
  bool active = false;
};

class LightData_K : public ObjectDatas_K {};
class HFogData_K : public ObjectDatas_K {
 public:
  int32_t active = 0;
};
class UserDefine_K : public ResourceObject_K {};

// A ground-plane grid that references nodes by cell.
class SeadHandle_K {
 public:
  virtual ~SeadHandle_K() = default;
  virtual void Ref(long& reference, Node_K* node, Rect_K& rect);
  virtual void UnRef(long& reference, Rect_K& rect);
};

class World_K : public MemObject_K {
 public:
  virtual ~World_K() = default;
  virtual void UnRef(Node_K*) {}
  virtual SeadHandle_K& DisplayGrid() { return display_; }
  virtual SeadHandle_K& CollisionGrid() { return collision_; }

 private:
  SeadHandle_K display_, collision_;
};

// The services of the world manager and the system data.
struct SceneServices_K {
  // The world of an id; null for -1 or an id that names no world.
  static World_K* GetWorld(short id);
  static void SetWorld(short id, World_K* world);
  static LightData_K* GetDefaultLight();
  static void SetDefaultLight(LightData_K* light);
};
