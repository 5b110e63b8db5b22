#pragma once
// The per-viewport draw record handed to every object drawn: the viewport and
// its camera, the camera's occlusion state, the matrices and the clip sphere
// of the node being drawn, the omni lights that reach it, what the
// level-of-detail choice reads and writes (the camera position, the
// renderer's distance scales, the fade value and level it chooses), and the
// pass word.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/geometry/FrustrumPlane_K.h"
#include "engine/scene/Occluder_K.h"

class Node_K;
class LightData_K;
class HFogData_K;
class BaseObject_K;
class Omni_K;
class Viewport_K;
class Camera_K;

// One omni light the renderer gathered for a draw: its world sphere and its
// object flags; and, for the object being drawn, its position in the
// object's local space, its squared start distance and the factor
// 1 / (end² - start²) of its attenuation.
struct DrawOmni_K {
  Omni_K* omni = nullptr;
  Node_K* node = nullptr;
  Vec3f center{0, 0, 0};
  float radius = 0.0f;
  uint32_t flags = 0;
  Vec3f localPos{0, 0, 0};
  float start2 = 0.0f;
  float attenuation = 0.0f;
};

class DrawInfo_K : public MemObject_K {
 public:
  enum : uint32_t {
    DI_NO_LIGHTING = 0x10,  // the pass draws without per-object lights
    DI_VIEW_SPACE = 0x40,   // the pass lights in view space
  };
  // Bits of clipFlags: the planes the drawn sphere or box crosses (the
  // frustum tests' bits).
  enum : unsigned long { CLIP_NEAR = 0x1, CLIP_SIDE = 0x2, CLIP_FAR = 0x4, CLIP_ANY = 0x7 };

  Viewport_K* viewport = nullptr;
  long viewportIndex = 0;
  // Nodes carrying flag 0x100000 << (exclusionBit - 1) are not drawn; 0: none.
  long exclusionBit = 0;
  Camera_K* camera = nullptr;
  Node_K* cameraNode = nullptr;
  // The model-view matrix of the node being drawn: its world matrix, then
  // the view.
  Mat4x4 modelView = IdentityMatrix();
  // The viewport's screen rectangle and its two projection scales.
  long x = 0, y = 0, width = 0, height = 0;
  float projScaleX = 1.0f, projScaleY = 1.0f;
  // The node's bounding sphere in view space; its own flag word is left to
  // the tests that write it.
  ClipSphere_K clipSphere;
  unsigned long clipFlags = 0;
  // The draw alpha: 1 before each object, then what the object's distance
  // fade made of it.
  float factor = 1.0f;

  uint8_t occluded = 0;
  Occluder_KHdl occluder;
  // The cells the occluder left visible; copied only when there is an occluder.
  BitArray_K visibleCells;
  Vec4f cameraPos{0, 0, 0, 1};
  Node_K* node = nullptr;
  LightData_K* light = nullptr;  // the light the object is drawn with
  HFogData_K* fog = nullptr;
  BaseObject_K* drawContext = nullptr;
  uint32_t flags = 0;  // the pass word
  float viewScale = 1.0f;   // the viewport's inverse field-of-view tangent
  float fadeScale = 1.0f;   // the renderer's view-distance factor
  float levelScale = 1.0f;  // the renderer's level-distance factor
  // Written by the object for the drawing of its chosen level.
  float fade = 1.0f;
  long level = 0;
  // The camera's world-to-view matrix, the fog colour the renderer draws
  // with, and the omni lights of the view that reach the object being drawn.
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
