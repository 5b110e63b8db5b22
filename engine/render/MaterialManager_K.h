#pragma once
// The registry of material animations: it advances the registered ones
// every frame, rewinds them with the world, drops dead or unmarked ones at
// each resource collection (it keeps none alive itself: their owners mark
// them), answers lookups by name and by material, and makes the material
// users that materials of some kinds ask for.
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
  static constexpr long kMaxAnims = 1024;

  // Fills the material step of the handle check; water materials (kinds 5,
  // 8 and 7) get a water height map.
  MaterialManager_K();
  virtual ~MaterialManager_K() = default;
  // Advances every animation of the updated table, unless paused.
  virtual void Update(float dt);
  // Rewinds every animation of the updated table.
  virtual void Reset();

  // Registers a live animation once, in the updated table too unless its
  // owner drives it (flag 0x20). A full table has its last entry replaced.
  void AddMaterialAnim(const MaterialAnim_KHdl& anim);
  // The first registered animation of that name that still lives, or null.
  void GetMaterialByName(const Name_K& name, MaterialAnim_KHdl& out) const;
  MaterialAnim_KHdl GetMaterialByName(const Name_K& name) const {
    MaterialAnim_KHdl h;
    GetMaterialByName(name, h);
    return h;
  }
  // The first registered animation that still lives and drives that
  // material, or null.
  MaterialAnim_KHdl GetMaterialAnimFromMaterial(const Material_KHdl& material) const;
  // Drops, from both tables, the entries that are dead or unmarked; marks
  // nothing.
  void MarkHandles();

  // Registers the factory of a kind of material user; a kind already known
  // keeps its factory.
  void AddUserKind(unsigned long kind, MaterialUserFactory_K factory);
  // A new user of the kind, owned by the caller; null for kind 0 and for a
  // kind without a factory.
  MaterialUser_K* GetMaterialUser(long kind) const;
  // Forgets every kind, those of the constructor too.
  void RemoveUserKinds() { userKinds_.Flush(); }

  long GetNbAnims() const { return nbAll_; }
  const MaterialAnim_KHdl& GetAnim(long i) const { return all_[i]; }
  long GetNbUpdated() const { return nbUpdated_; }
  const MaterialAnim_KHdl& GetUpdated(long i) const { return updated_[i]; }

  bool paused = false;

 private:
  MaterialAnim_KHdl all_[kMaxAnims];
  long nbAll_ = 0;
  MaterialAnim_KHdl updated_[kMaxAnims];
  long nbUpdated_ = 0;
  DynArray_K<MaterialUserDesc_K, 16, 1, 1, 4> userKinds_;
};
