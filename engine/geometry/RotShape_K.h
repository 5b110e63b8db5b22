#pragma once
// A set of small shapes that the renderer turns towards the camera (foliage
// cards, glows, small decorations), one element per entry of its arrays,
// each with its own material. It sits on a vertex set; each node that shows
// it carries a RotShapeData_K, so that single elements can be hidden on one
// node. The shape only fades the draw's alpha by distance; the renderer's
// platform class draws the elements, and it takes part in no collision.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/Points_K.h"

class RotShape_K : public Points_K {
 public:
  using MaterialArray_K = DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>;

  static BaseObject_K* NewObject();

  RotShape_K();
  ~RotShape_K() override;
  // A shape that does not hold together (a count beyond the record, an
  // element naming a material beyond its materials) is reported and left
  // empty.
  void Load(void** cursor) override;
  void EndLoad() override;
  // Each material slot, which names a material animation, takes the
  // material that the animation drives; a skinned piece's element words
  // take the animation manager's material ids.
  void AfterEndLoad() override;
  // Marks each material and the material animation that drives it.
  bool MarkHandles() override;
  void Clean() override;
  // Sets the draw's alpha from the distance fade (near distance only).
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;

  DynArray_K<uint32_t, 32, 0, 0, 4>& GetElements() { return elements_; }
  const DynArray_K<uint32_t, 32, 0, 0, 4>& GetElements() const { return elements_; }
  const DynArray_K<Vec3f, 32, 0, 0, 32>& GetPositions() const { return positions_; }
  const DynArray_K<Vec2f, 32, 0, 0, 32>& GetUVs() const { return uvs_; }
  MaterialArray_K& GetMaterials() { return materials_; }
  const MaterialArray_K& GetMaterials() const { return materials_; }
  float GetNearDist() const { return nearDist_; }
  void SetNearDist(float d) { nearDist_ = d; }
  uint16_t GetMode() const { return mode_; }

 private:
  bool LoadShape(BoundedCursor_K& in, const char*& why);
  void Empty();

  DynArray_K<uint32_t, 32, 0, 0, 4> elements_;
  DynArray_K<Vec3f, 32, 0, 0, 32> positions_;
  DynArray_K<Vec2f, 32, 0, 0, 32> uvs_;
  MaterialArray_K materials_;
  float nearDist_ = 0.0f;
  // Held for the renderer.
  uint16_t mode_ = 0;
};
