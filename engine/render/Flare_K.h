#pragma once
// A lens flare hung on a node that marks a light: a chain of textured
// squares placed on the line from the screen centre towards the light, each
// with its own material, colour, size and place along the line. This class
// loads and links the elements and decides whether and how strongly the
// flare shows; the platform class draws it.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/MaterialAnim_K.h"

class DrawInfo_K;

// One square of a flare.
struct FlareElement_K {
  static constexpr unsigned long kHeaderSize = 56;
  static constexpr unsigned long kRecordSize = kHeaderSize + 4;

  float color[4] = {1, 1, 1, 1};  // factors of red, green, blue and alpha
  float size = 1.0f;              // half the side, times the node's world scale
  float position = 0.5f;          // 0 at the screen centre, 1 about on the light
  Vec2f uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};  // in corner order
  Material_KHdl Material;
  MaterialAnim_KHdl MaterialAnim;
};

class Flare_K : public Object_K {
 public:
  // Object flag: a full-screen pass drawn with the screen list.
  static constexpr uint32_t OF_SCREEN_PASS = 0x100000;

  static BaseObject_K* NewObject();
  Flare_K();
  ~Flare_K() override;

  // The enabled byte, the element count and the elements. A count beyond
  // the record is reported and leaves no elements.
  void Load(void** cursor) override;
  // Resolves every element's material animation.
  void EndLoad() override;
  // Every element takes the material its animation drives.
  void AfterEndLoad() override;
  void Clean() override;
  bool MarkHandles() override;
  // The flare fades nothing by distance: the platform class draws it.
  void Draw(DrawInfo_K&, ObjectDatas_K*) override {}

  // The camera-space point seen along the same direction but no farther
  // than the plane z = far.
  static void GetFarPos(const Vec3f& point, float far, Vec3f& out);
  // Whether the flare is to be drawn in this draw, with the light's camera
  // position, its direction, the facing factor (0 to 1), the node's world
  // scale and the inverse depth.
  virtual long GetFlareParams(DrawInfo_K& info, Vec4f& position, Vec4f& direction, float& facing, float& scale,
                              float& invDepth);

  bool IsEnabled() const { return enabled_ != 0; }
  void SetEnabled(bool on) { enabled_ = on ? 1 : 0; }
  DynArray_K<FlareElement_K, 4, 1, 1, 4>& GetElements() { return elements_; }
  const DynArray_K<FlareElement_K, 4, 1, 1, 4>& GetElements() const { return elements_; }

 protected:
  uint8_t enabled_ = 1;
  DynArray_K<FlareElement_K, 4, 1, 1, 4> elements_;
};
