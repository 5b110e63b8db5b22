#pragma once
// Interim stand-ins for what a node uses from the subsystems built after the
// scene graph: lights, height fogs, levels of detail. Each is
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
class World_K;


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
