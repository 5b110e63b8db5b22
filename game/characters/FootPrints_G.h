#pragma once
// The footprints characters leave on the ground, drawn with the scene. For now
// it keeps the game's list of footprints; ageing and drawing them comes later.
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"

// One footprint decal.
struct FootPrintsPart {
  float age = 0.0f;
  float currentAlpha = 0.0f;
  Vec3f position{0, 0, 0};
  float startAlpha = 0.0f;
  float size = 0.0f;
  // Seconds it stays on the ground.
  float lifetime = 0.0f;
  // Its four corners, a square of the size round the position laid on the
  // ground plane and turned along the direction.
  Vec3f corners[4] = {};
  void Calc3DParams(const Vec3f& normal, const Vec3f& direction);
};

class FootPrints_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();

  // Copies a footprint into the list.
  void AddFootPrintsPart(FootPrintsPart& part) { parts.Add(part); }

  DynArray_K<FootPrintsPart, 16> parts;
};
