#pragma once
// A point light with a reach (its end distance), hung on a scene node. It
// draws nothing: the renderer gathers the omnis of a viewport and lights each
// drawn object with at most three of them, chosen by SubOmnis or SetOmnis. A
// spot projects the material of its material animation through its
// projection matrix.
#include <cstdint>

#include "engine/geometry/Object_K.h"
#include "engine/render/MaterialAnim_K.h"

class DrawInfo_K;
class Omni_K;

// One omni light as seen by one draw: what the renderer's per-pixel lighting
// reads of it.
struct OmniFrust_K {
  Sphere_K sphere{Vec3f(0, 0, 0), 0.0f};
  Node_K* node = nullptr;
  Omni_K* omni = nullptr;
  uint8_t flag = 0;
  Vec3f position{0, 0, 0};
  Vec3f direction{0, 0, 0};  // the null vector for an omni that is no spot
  float range2 = 0.0f;
  float sin2 = 0.0f;
  float cos2 = 0.0f;
  float invSin = 0.0f;  // 0 for an omni that is no spot
};

class Omni_K : public Object_K {
 public:
  static constexpr unsigned long kRecordSize = 116;
  static constexpr long kMaxPerObject = 3;
  enum : uint32_t {
    OMNI_ON = 0x100000,        // lights; clear: switched off
    OMNI_FIRST = 0x10000000,   // chosen before every other omni
    OMNI_SECOND = 0x2000000,   // chosen next
    OMNI_SPOT = 0x8000000,
  };
  static BaseObject_K* NewObject();
  Omni_K();

  // The fixed record after the object part, then the material animation's
  // link; a short record is reported and leaves the omni as constructed.
  void Load(void** cursor) override;
  void EndLoad() override;
  void AfterEndLoad() override;
  bool MarkHandles() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  // Rebuilds the projection from the node's world placement.
  void UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) override;

  // Keeps the animation when it names an object, else the system's default
  // one, and takes the animation's material.
  void SetMaterialAnim(const MaterialAnim_KHdl& anim);
  const MaterialAnim_KHdl& GetMaterialAnim() const { return materialAnim_; }
  const Material_KHdl& GetMaterial() const { return material_; }

  // Effective colour: each colour component limited to 1, times the intensity.
  void Changed();
  // The reach, which is also the bounding radius.
  void SetEnd(float distance);

  // Chooses the omnis of the draw that light an object of the given world
  // sphere: those whose flags share a bit with include and none with exclude
  // and whose sphere touches the object's; more than three are narrowed to the
  // flagged ones first. Writes at most three indices into the draw's omni list
  // and returns how many.
  static long SubOmnis(const Sphere_K& sphere, const DrawInfo_K& info, uint32_t include, uint32_t exclude,
                       long out[kMaxPerObject]);
  // The same choice for the node being drawn (info.node), whose box is given
  // in the node's own space: each omni's sphere is taken into that space.
  // Only the local form exists; any other use is reported and chooses none.
  static long SetOmnis(const Box_K& box, DrawInfo_K& info, bool local, uint32_t include, uint32_t exclude,
                       long out[kMaxPerObject]);
  // Fills the draw's record of one omni hung on node.
  static void InFrustrum(const DrawInfo_K& info, const Sphere_K& sphere, Node_K* node, Omni_K* omni,
                         OmniFrust_K& out, uint8_t flag);

  Mat4x4 projection;
  Vec3f color{1, 1, 1};
  float intensity = 1.0f;
  Vec3f effective{1, 1, 1};
  float start = 0.0f;  // where the falloff begins
  float angle = 0.0f;
  Vec3f kept{0, 0, 0};
  float end = 1.0f;
  uint32_t materialAnimLink = 0;  // name id of the projected material animation

 private:
  MaterialAnim_KHdl materialAnim_;
  Material_KHdl material_;
};
