#pragma once
// The per-node data of a console rotating shape: the vertex arrays that
// every draw fills (four positions, one colour and eight texture values a
// point) and the stream list over them.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/RotShapeData_K.h"
#include "engine/geometry/Vec3f_S16_K.h"
#include "engine/render/StreamList_K.h"

// Bytes R, G, B, A.
struct ByteColor {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

class RotShapeGCData_K : public RotShapeData_K {
 public:
  static BaseObject_K* NewObject();
  ~RotShapeGCData_K() override;
  void Load(void** cursor) override { RotShapeData_K::Load(cursor); }
  // Records the shape's display lists when it has none, then sizes the
  // arrays to the points and points the stream list at them.
  void UpdatePointers(Object_K* object, long mode) override;
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;

  RotShapeStreamList_K& GetStreamList() { return stream_; }
  DynArray_K<Vec3f_S16_K, 32, 0, 0, 32>& GetPositions() { return positions_; }
  DynArray_K<ByteColor, 32, 0, 0, 32>& GetColors() { return colors_; }
  // u and v of the four corners, in units of 1/1024.
  DynArray_K<int16_t, 32, 0, 0, 32>& GetUVs() { return uvs_; }

 private:
  RotShapeStreamList_K stream_;
  DynArray_K<Vec3f_S16_K, 32, 0, 0, 32> positions_;
  DynArray_K<ByteColor, 32, 0, 0, 32> colors_;
  DynArray_K<int16_t, 32, 0, 0, 32> uvs_;
};
