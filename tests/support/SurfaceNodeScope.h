#pragma once
// Test support for collision against patch surfaces on scene nodes: a scene
// scope with the surface and material classes registered and a patch
// collision cache and a triangle cache of its own in gData for the life of
// the scope (what was there is put back), and surfaces loaded from
// writer-made records (their bounding sphere from the writer's object header)
// hung on nodes placed at a translation, rotation and scale.
#include <cstdint>

#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/geometry/SurfaceDatas_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/SurfaceRecordWriter.h"

struct PlacedSurface {
  Surface_K* surface = nullptr;
  SurfaceDatas_K* datas = nullptr;
  Node_K* node = nullptr;
};

class SurfaceNodeScope : public SceneScope {
 public:
  SurfaceNodeScope();
  ~SurfaceNodeScope();

  ColSurfaceCache_K& cache() { return *cache_; }
  ColTriangleCache_K& triangles() { return *triangles_; }
  // A surface resource read from the record, linked and completed.
  Surface_K* Load(const SurfaceRecord& record, const char* name);
  // The surface on a new node with the given world transform, updated so
  // that its matrices and world sphere are current.
  PlacedSurface Place(const SurfaceRecord& record, const char* name, const Vec3f& at = Vec3f(0, 0, 0),
                      const Quat& rotation = Quat(0, 0, 0, 1), float scale = 1.0f);
  PlacedSurface Place(Surface_K* surface, const char* name, const Vec3f& at = Vec3f(0, 0, 0),
                      const Quat& rotation = Quat(0, 0, 0, 1), float scale = 1.0f);
  // A material animation resource named `name` whose material has the
  // collision flag word `flags`.
  MaterialAnim_K* AddMaterial(const char* name, uint32_t flags);

 private:
  ColSurfaceCache_K* cache_;
  ColTriangleCache_K* triangles_;
  ColSurfaceCache_K* oldCache_;
  ColTriangleCache_K* oldTriangles_;
};
