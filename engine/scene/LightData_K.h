#pragma once
// The per-node data of a light: the light's flag word and the values the
// drawing lights with (a world direction, two colours), plus the light's world
// position for lights that shine from a point. Light_K refreshes it on every
// node it is updated on; lit objects below the node read it.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/geometry/Object_K.h"

// The light values a lit object reads.
struct LightValues_K {
  Vec3f direction{0, -1, 0};
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Color ambient{0.25f, 0.25f, 0.25f, 1.0f};
  float spare[2] = {0, 0};
};

class LightData_K : public ObjectDatas_K {
 public:
  enum : uint32_t {
    LF_DIRECTIONAL = 0x100000,
    LF_LINK_LOCKED = 0x400000,  // a lighting record keeps the light it has
    LF_POINT_DIRECTION = 0x2000000,  // lit from the light's position, not its direction
  };
  // Bytes after the base data: direction, colour, position, flags, ambient.
  static constexpr unsigned long kLightRecordSize = 52;

  // The base data, then the light's own record; a record too short for it is
  // reported and leaves the light values as they were.
  void Load(void** cursor) override;
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;

  // The light values as the renderer reads and sets them (the colours'
  // alphas are kept).
  const Vec3f& GetDir() const { return values.direction; }
  Vec3f GetColor() const { return Vec3f(values.color); }
  Vec3f GetAmbiant() const { return Vec3f(values.ambient); }
  void SetDir(const Vec3f& d) { values.direction = d; }
  void SetColor(const Vec3f& c) { values.color = Color(c.x, c.y, c.z, values.color.a); }
  void SetAmbiant(const Vec3f& c) { values.ambient = Color(c.x, c.y, c.z, values.ambient.a); }

  uint32_t lightFlags = LF_DIRECTIONAL;
  LightValues_K values;
  Vec3f position{0, 0, 0};
};

class LightData_KHdl : public BaseObject_KHdl {
 public:
  LightData_KHdl() = default;
  LightData_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  LightData_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
