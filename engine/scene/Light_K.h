#pragma once
// A light hung on a scene node: a direction (from its rotation), a colour with
// an intensity, an ambient colour and a position. It draws nothing; on every
// update it writes its world values into the LightData_K of each node it was
// updated on, which the lit objects below those nodes read.
#include "engine/core/DynArray_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/scene/Node_K.h"

class Light_K : public Object_K {
 public:
  static constexpr unsigned long kRecordSize = 68;
  static BaseObject_K* NewObject();
  Light_K();

  // The fixed record after the object part; a short record is reported and
  // leaves the light as constructed.
  void Load(void** cursor) override;
  void Clean() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  void UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) override;

  // Each component limited to at most 1.
  void SetAmbiant(const Color& c);

  Quat rotation{0, 0, 0, 1};
  Vec3f direction{0, 0, 1};
  Vec3f color{1, 1, 1};
  float intensity = 1.0f;
  Vec3f ambient{0, 0, 0};
  Vec3f position{0, 0, 0};
  const DynArray_K<Node_KHdl, 32, 0, 0, 4>& GetNodes() const { return nodes_; }

 private:
  DynArray_K<Node_KHdl, 32, 0, 0, 4> nodes_;
};
