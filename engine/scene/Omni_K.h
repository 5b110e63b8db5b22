#pragma once
// A point light with a reach (its end distance), hung on a scene node. It
// draws nothing: the renderer gathers the omnis of a viewport and lights each
// drawn object with at most three of them, chosen by SubOmnis. For now the
// projected texture (the material animation) and the projection matrix are not
// kept; the record's values are read and stored.
#include <cstdint>

#include "engine/geometry/Object_K.h"

class DrawInfo_K;

class Omni_K : public Object_K {
 public:
  static constexpr unsigned long kRecordSize = 116;
  static constexpr long kMaxPerObject = 3;
  enum : uint32_t {
    OMNI_FIRST = 0x10000000,   // chosen before every other omni
    OMNI_SECOND = 0x2000000,   // chosen next
    OMNI_SPOT = 0x8000000,
  };
  static BaseObject_K* NewObject();
  Omni_K();

  // The fixed record after the object part, then the material animation's
  // link; a short record is reported and leaves the omni as constructed.
  void Load(void** cursor) override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;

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

  Mat4x4 projection;
  Vec3f color{1, 1, 1};
  float intensity = 1.0f;
  Vec3f effective{1, 1, 1};
  float kept0 = 0.0f;
  float angle = 0.0f;
  Vec3f kept{0, 0, 0};
  float end = 1.0f;
  uint32_t materialAnimLink = 0;  // name id of the projected material animation
};
