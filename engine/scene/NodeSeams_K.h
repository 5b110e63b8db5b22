#pragma once
// Interim stand-ins for what a node uses from the subsystems built after the
// scene graph: worlds, lights, height fogs, levels of detail. Each is
// the smallest shape the node needs, with the engine's names, so that the real
// classes take their place.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/geometry/OccludedSeadHandle_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/geometry/UserDefine_K.h"

class Node_K;


class LightData_K : public ObjectDatas_K {};
class LightData_KHdl : public BaseObject_KHdl {
 public:
  LightData_KHdl() = default;
  LightData_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  LightData_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
class HFogData_K : public ObjectDatas_K {
 public:
  int32_t active = 0;
};
// Level-of-detail data drops its lighting record link.
class LodData_K : public ObjectDatas_K {
 public:
  virtual void SetLightingData(LightData_K*) {}
};
// A height fog: whether it is on.
class HFog_K : public Object_K {
 public:
  HFog_K() { type_ = OBJ_TYPE_HFOG; }
  bool active = false;
};

class World_K : public MemObject_K {
 public:
  virtual ~World_K() = default;
  virtual void UnRef(Node_K*) {}
  virtual OccludedSeadHandle_K& DisplayGrid() { return display_; }
  virtual SeadHandle_K& CollisionGrid() { return collision_; }
  // The node every zone set on this world lists first; null for none.
  virtual Node_K* GetPermanentNode() { return nullptr; }

 private:
  OccludedSeadHandle_K display_;
  SeadHandle_K collision_;
};

// The services of the world manager.
struct SceneServices_K {
  // The world of an id; null for -1 or an id that names no world.
  static World_K* GetWorld(short id);
  static void SetWorld(short id, World_K* world);
};
