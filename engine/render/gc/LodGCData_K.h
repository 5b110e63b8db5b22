#pragma once
// The console's per-node data of a level of detail, bound to "LodData_K" at
// start-up: drawn by itself, it lets the level of detail's shadow object
// cast its shadow volume with the shadow data, unless its flag 0x20000 asks
// for no shadow caster.
#include "engine/scene/LodData_K.h"

class LodGCData_K : public LodData_K {
 public:
  static constexpr uint32_t LDF_NO_SHADOW_CASTER = 0x20000;

  static BaseObject_K* NewObject();
  ~LodGCData_K() override = default;
  void Draw(DrawInfo_K& info) override;
};
