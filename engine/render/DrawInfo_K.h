#pragma once
// The draw context the renderer builds for each viewport in each frame and
// hands to every draw of it: the viewport, its camera and projection values,
// the matrices and the clip sphere of the node being drawn, its lighting and
// fog, the omni lights that reach it, the camera's occlusion state, the
// level-of-detail distances (what the level choice reads and the fade value
// and level it writes), the pass word and the time step.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/BoundingVolume_K.h"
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
  Vec3f spotDirection{0, 0, 0};  // a spot's, from its frustum record; null for a point light
};

class DrawInfo_K : public MemObject_K {
 public:
  // Bits of the pass word.
  enum : uint32_t {
    DI_SCENE = 0x4,         // the viewport's scene is drawn (not its draw manipulators)
    DI_NO_FOG = 0x8,        // the draw goes without fog
    DI_NO_LIGHTING = 0x10,  // no per-object lights, nor the special vision colours
    DI_VIEW_SPACE = 0x40,   // the pass lights in view space
  };
  // Bits of clipFlags: the planes the drawn sphere or box crosses (the
  // frustum tests' bits).
  enum : unsigned long { CLIP_NEAR = 0x1, CLIP_SIDE = 0x2, CLIP_FAR = 0x4, CLIP_ANY = 0x7 };
  static constexpr long kMaxOmnis = 64;
  static constexpr long kMaxCurrentOmnis = 3;

  // The model-view matrix of the node being drawn: its world matrix, then
  // the view.
  Mat4x4 modelView = IdentityMatrix();
  // The camera's world-to-camera matrix of the matrix buffer's current entry.
  Mat4x4 viewMatrix = IdentityMatrix();
  // The box the omni-light selection reads.
  Box_K box{};
  // The node's bounding sphere in view space; its own flag word is left to
  // the tests that write it.
  ClipSphere_K clipSphere;
  unsigned long clipFlags = 0;

  Viewport_K* viewport = nullptr;
  long viewportIndex = 0;
  // The two words of the world being drawn, -1 while none is. The first is
  // the world's exclusion bit: nodes carrying flag 0x100000 << (bit - 1) are
  // not drawn; 0 or less: none.
  long exclusionBit = 0;
  long worldWord2 = 0;

  // The viewport's projection values.
  float Tang = 0.0f, InvDTang = 0.0f, DFov = 0.0f, Ratio = 0.0f, HRatio = 0.0f, VRatio = 0.0f;
  // The viewport's rectangle in pixels.
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  Camera_K* camera = nullptr;
  Node_K* cameraNode = nullptr;
  Node_K* node = nullptr;        // the node being drawn
  LightData_K* light = nullptr;  // the directional light it is drawn with
  HFogData_K* fog = nullptr;     // the height fog that applies to it
  BaseObject_K* drawContext = nullptr;
  Vec4f cameraPos{0, 0, 0, 1};
  Vec4f cameraDir{0, 0, 1, 1};
  uint32_t flags = 0;   // the pass word
  // The opacity factor: 1 before each object, then what the object's
  // distance fade made of it; below 1 a translucent draw.
  float factor = 1.0f;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};

  // The omni lights of the view whose spheres meet the object being drawn,
  // and the at most three chosen to light it.
  DrawOmni_K omnis[kMaxOmnis];
  long nbOmnis = 0;
  DrawOmni_K* currentOmnis[kMaxCurrentOmnis] = {};
  long nbCurrentOmnis = 0;

  // The renderer's distances; a negative patch distance becomes the
  // camera's far distance.
  float lodFadeDist = 0.0f, lodShadowFadeDist = 0.0f, particlesFadeDist = 0.0f, lodDist = 0.0f;
  float lodPatchMin = 0.0f, lodPatchMax = 0.0f, lodPatchDist = 0.0f;
  // What the level-of-detail choice reads: the inverse field-of-view tangent
  // and the renderer's view-distance and level-distance factors; and what it
  // writes for the drawing of its chosen level.
  float viewScale = 1.0f;
  float fadeScale = 1.0f;
  float levelScale = 1.0f;
  float fade = 1.0f;
  long level = 0;

  // The camera's occlusion state.
  uint8_t occluded = 0;
  Occluder_KHdl occluder;
  // The cells the occluder left visible; copied only when there is an occluder.
  BitArray_K visibleCells;

  uint32_t rendererByte = 0;
  float dt = 0.0f;  // the frame's time step in seconds

 private:
  static Mat4x4 IdentityMatrix() {
    Mat4x4 m;
    m.SetIdentity();
    return m;
  }
};
