#pragma once
// Keeps the materials and material animations and updates the animations each frame.
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/render/MaterialAnim_K.h"

class Material_K;

// An object that animates with a material of its kind (the water height map):
// released before it is deleted, updated after its material was animated.
class MaterialUser_K : public MemObject_K {
 public:
  virtual void Release() {}
  virtual void Update(Material_K*) {}
  virtual ~MaterialUser_K() = default;
};

using MaterialUserFactory_K = MaterialUser_K* (*)();

// A kind of material user and the factory that makes one.
struct MaterialUserDesc_K {
  unsigned long kind = 0;
  MaterialUserFactory_K factory = nullptr;
};

class MaterialManager_K : public MemObject_K {
 public:
  MaterialManager_K() {
    HandleManager_K::SetStage(HandleManager_K::kMarkMaterials, [] {
      if (gCore->MaterialMgr) gCore->MaterialMgr->MarkHandles();
    });
  }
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

  // Registers the factory of a kind of material user; a kind already known
  // keeps its factory.
  void AddUserKind(unsigned long kind, MaterialUserFactory_K factory);
  // A new user of the kind, owned by the caller; null for kind 0 and for a
  // kind without a factory.
  MaterialUser_K* GetMaterialUser(long kind) const;

  bool paused = false;

 private:
  DynArray_K<MaterialAnim_KHdl, 32, 1, 1, 4> anims_;
  DynArray_K<MaterialUserDesc_K, 16, 1, 1, 4> userKinds_;
};
