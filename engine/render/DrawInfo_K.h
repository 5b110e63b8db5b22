#pragma once
// The per-viewport draw record handed to every object drawn. For now it holds
// the camera's occlusion state and what the level-of-detail choice reads and
// writes: the camera position, the node being drawn with its light, the
// renderer's distance scales, and the fade value and level the object chooses
// for its drawing. The renderer fills in the rest.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/scene/Occluder_K.h"

class Node_K;
class LightData_K;
class HFogData_K;
class BaseObject_K;
class Omni_K;

// One omni light the renderer gathered for a draw: its world sphere and its
// object flags.
struct DrawOmni_K {
  Omni_K* omni = nullptr;
  Node_K* node = nullptr;
  Vec3f center{0, 0, 0};
  float radius = 0.0f;
  uint32_t flags = 0;
};

class DrawInfo_K : public MemObject_K {
 public:
  enum : uint32_t {
    DI_NO_LIGHTING = 0x10,  // the pass draws without per-object lights
    DI_VIEW_SPACE = 0x40,   // the pass lights in view space
  };
  uint8_t occluded = 0;
  Occluder_KHdl occluder;
  // The cells the occluder left visible; copied only when there is an occluder.
  BitArray_K visibleCells;
  Vec4f cameraPos{0, 0, 0, 1};
  Node_K* node = nullptr;
  LightData_K* light = nullptr;  // the light the object is drawn with
  HFogData_K* fog = nullptr;
  BaseObject_K* drawContext = nullptr;
  uint32_t flags = 0;
  float viewScale = 1.0f;   // the viewport's inverse field-of-view tangent
  float fadeScale = 1.0f;   // the renderer's view-distance factor
  float levelScale = 1.0f;  // the renderer's level-distance factor
  // Written by the object for the drawing of its chosen level.
  float fade = 1.0f;
  long level = 0;
  // The camera's view matrix, the fog colour the renderer draws with, and the
  // omni lights of the viewport.
  static constexpr long kMaxOmnis = 64;
  Mat4x4 viewMatrix = IdentityMatrix();
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  DrawOmni_K omnis[kMaxOmnis];
  long nbOmnis = 0;

 private:
  static Mat4x4 IdentityMatrix() {
    Mat4x4 m;
    m.SetIdentity();
    return m;
  }
};
