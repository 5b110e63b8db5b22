#pragma once
// Test support for meshes, rotating shapes and trees: a scene scope with
// their classes and the material classes registered, an animation manager
// and a material manager of its own in gData for the life of the scope
// (what was there is put back), resources loaded from writer-made records
// (header, then data, bounded by the bytes, then their link and completion
// passes) and materials to name in them.
#include <cstdint>
#include <vector>

#include "engine/animation/AnimationManager_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/MaterialManager_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/ObjectRecordWriter.h"

class MeshScope : public SceneScope {
 public:
  MeshScope();
  ~MeshScope();

  // A new resource of the class that read the header (when given) and the
  // data, each bounded by its bytes, then ran EndLoad and AfterEndLoad;
  // consumed receives the data bytes read.
  BaseObject_K* Load(const char* className, const char* name, const ObjectHeaderRecord* header,
                     const std::vector<uint8_t>& data, long* consumed = nullptr);
  template <class T>
  T* Load(const char* className, const char* name, const ObjectHeaderRecord* header, const std::vector<uint8_t>& data,
          long* consumed = nullptr) {
    return dynamic_cast<T*>(Load(className, name, header, data, consumed));
  }
  // A material resource with the given collision flag word.
  Material_K* AddMaterial(const char* name, uint32_t flags);
  // A material animation resource that drives a new material with the given
  // collision flag word, registered with the material manager when asked
  // (the manager keeps no animation alive: what must outlive a collection
  // is held by its owner or a test root).
  MaterialAnim_K* AddMaterialAnim(const char* name, uint32_t flags, bool registered = true);

  AnimationManager_K& animations() { return *animations_; }

 private:
  AnimationManager_K* animations_;
  AnimationManager_K* oldAnimations_;
  MaterialManager_K* materials_;
  MaterialManager_K* oldMaterials_;
};
