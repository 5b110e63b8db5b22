#pragma once
// A height fog hung on a scene node: a fog plane placed by a translation,
// rotation and scale, with a colour, on or off. It draws nothing; on every
// update it writes the plane in world space into the HFogData_K of each node
// it was updated on, and the renderer turns that into a fog vector per draw.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/scene/Node_K.h"

// The per-node data of a height fog.
class HFogData_K : public ObjectDatas_K {
 public:
  static constexpr unsigned long kFogRecordSize = 77;
  HFogData_K() { fogMatrix.SetIdentity(); }
  // The base data, then the fog's own record; a record too short for it is
  // reported and leaves the fog values as they were.
  void Load(void** cursor) override;
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;

  Mat4x4 fogMatrix;
  Vec3f color{1, 1, 1};
  uint8_t active = 0;
};

class HFog_K : public Object_K {
 public:
  static constexpr unsigned long kRecordSize = 117;
  static BaseObject_K* NewObject();
  HFog_K();

  void Load(void** cursor) override;
  void Clean() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  void UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) override;
  // The fog vector of a draw; sets the draw's fog colour when the data is on.
  static Vec4f GetFogVec(DrawInfo_K& info, const HFogData_K* data);

  Mat4x4 fogMatrix;
  Quat rotation{0, 0, 0, 1};
  Vec3f color{1, 1, 1};
  Vec3f translation{0, 0, 0};
  Vec3f scale{1, 1, 1};
  bool active = false;

 private:
  DynArray_K<Node_KHdl, 32, 0, 0, 4> nodes_;
};
