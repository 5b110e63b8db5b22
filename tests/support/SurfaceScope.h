#pragma once
// Test support for patch surfaces: a fresh object system with the surface and
// material classes registered and a patch collision cache of its own in
// gData for the life of a scope (what was there is put back), surfaces loaded
// from writer-made records, and material animations to give their patches.
#include <cstdint>
#include <vector>

#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/SurfaceRecordWriter.h"

class SurfaceScope {
 public:
  SurfaceScope();
  ~SurfaceScope();
  SurfaceScope(const SurfaceScope&) = delete;
  SurfaceScope& operator=(const SurfaceScope&) = delete;

  ClassManager_K& cm() { return objects_.cm(); }
  ColSurfaceCache_K& cache() { return *cache_; }
  bool ConsoleSaid(const char* text) const { return objects_.ConsoleSaid(text); }

  // A new surface resource that read the bytes (bounded by them) and then
  // ran its link and completion passes; consumed receives the bytes read.
  Surface_K* Load(const std::vector<uint8_t>& data, long* consumed = nullptr, const char* name = "SURF");
  Surface_K* Load(const SurfaceRecord& record, long* consumed = nullptr, const char* name = "SURF") {
    return Load(WriteSurfaceRecord(record), consumed, name);
  }
  // A material animation resource named `name` that drives a new material
  // whose collision flag word is `flags`.
  MaterialAnim_K* AddMaterial(const char* name, uint32_t flags);

 private:
  ObjectSystemScope objects_;
  ColSurfaceCache_K* cache_;
  ColSurfaceCache_K* old_;
};
