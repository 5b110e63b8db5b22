#pragma once
// Keeps the materials and material animations and updates the animations each frame.
#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/render/MaterialAnim_K.h"

class MaterialManager_K : public MemObject_K {
 public:
  virtual ~MaterialManager_K() = default;
  virtual void Update(float) {}
  virtual void Reset() {}

  // Registers a material animation (once).
  void AddMaterialAnim(const MaterialAnim_KHdl& anim);
  // The first registered animation of that name that still lives, or null.
  MaterialAnim_KHdl GetMaterialByName(const Name_K& name) const;
  // The first registered animation that still lives and drives that
  // material, or null.
  MaterialAnim_KHdl GetMaterialAnimFromMaterial(const Material_KHdl& material) const;
  void MarkHandles();
  void Minimize() { anims_.Minimize(); }

  bool paused = false;

 private:
  DynArray_K<MaterialAnim_KHdl, 32, 1, 1, 4> anims_;
};
