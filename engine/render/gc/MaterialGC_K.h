#pragma once
// The console's material, bound to the name "Material_K" at start-up. It adds
// no data: loading and cloning are the engine material's.
#include "engine/render/Material_K.h"

class MaterialGC_K : public Material_K {
 public:
  static BaseObject_K* NewObject();
  void EndLoad() override;
  void Clone(Material_KHdl& out) override;
};
