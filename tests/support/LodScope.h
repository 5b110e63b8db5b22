#pragma once
// Test support for levels of detail: a scene scope with Lod_K and LodData_K
// registered, and a level of detail hung on a node of its own.
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "tests/support/SceneScope.h"

struct LodOnNode {
  Lod_K* lod = nullptr;
  LodData_K* datas = nullptr;
  Node_K* node = nullptr;
};

class LodScope : public SceneScope {
 public:
  LodScope();
  Lod_K* NewLod(const char* name);
  LodData_K* NewLodData(const char* name);
  // A level of detail with its data on a node at `at` with scale `scale`,
  // updated so that its matrices and world sphere are current.
  LodOnNode Place(const char* name, const Vec3f& at, float scale = 1.0f);
};

// A collision box of the given centre and half sizes, axis-aligned.
BoxCol_K MakeBox(const Vec3f& centre, const Vec3f& half, uint32_t flags);
