#pragma once
// The console's patch surface, bound to the name "Surface_K" at start-up. It
// draws patch by patch: each is culled (occlusion cells, frustum, back-facing
// cone), gets its material, is tessellated into a vertex grid that the
// program's surface cache keeps while the patch stays in view, is displaced
// by its material's water height map when the material is water, and is then
// drawn at once through the shared index list of its level or pushed as a
// deferred draw when it is cut out or blended.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/render/SurfaceCache_K.h"

class SurfaceGC_K : public Surface_K, public SurfaceCacheOwner_K {
 public:
  // Material kinds read here.
  static constexpr uint32_t kKindCutOut = 1;
  static constexpr uint32_t kKindWater = 7;

  static BaseObject_K* NewObject();
  ~SurfaceGC_K() override;

  // Every patch starts without a cache entry.
  void Load(void** cursor) override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  // Tessellates the patch into the entry's grid by forward differences, with
  // its corner attributes interpolated across it. A patch whose normal,
  // colour or coordinate index leaves its array is reported once and gets
  // false (its entry is not to be drawn).
  bool FillCache(SurfaceCacheGCEntry_K* entry, const Patch& patch);

  void ClearCacheSlot(unsigned short patch) override;
  unsigned short GetCacheSlot(long patch) const {
    return patch >= 0 && patch < slots_.GetSize() ? slots_[patch] : SurfaceCache_K::kNoEntry;
  }
  // How many times patches were tessellated (for the statistics and tests).
  long GetNbFills() const { return fills_; }

 private:
  void ReportOnce(bool& done, const char* what);
  void FreeSlots();

  DynArray_K<unsigned short, 32> slots_;
  long fills_ = 0;
  bool reportedUV_ = false;
  bool reportedIndex_ = false;
};
