#pragma once
// A world drawn through a recording renderer: its display grid of 2 x 2
// unit cells over (-100, -100) .. (100, 100), boxes placed in it, a camera
// node shown by viewports 0 and 1 (each over the whole 640 x 480 frame), and
// the renderer in gData while the scene lives.
#include <memory>

#include "engine/scene/Camera_K.h"
#include "engine/scene/Occluder_K.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/SceneScope.h"

class DrawScene {
 public:
  DrawScene();
  ~DrawScene();
  DrawScene(const DrawScene&) = delete;
  DrawScene& operator=(const DrawScene&) = delete;

  // A node at pos carrying a new object of that radius, in the world's grids.
  Node_K* AddBox(const char* name, const Vec3f& pos, float radius = 1.0f, uint32_t objectFlags = Object_K::OF_DRAW,
                 uint16_t type = 0);
  // Puts the camera at eye looking at target and builds its frustum.
  void Look(const Vec3f& eye, const Vec3f& target, float far = 100.0f);
  // Draws viewport vp (0 or 1) alone.
  void DrawViewport(long vp);
  bool Drawn(long vp, const Node_K* node) const { return renderer->WasDrawn(vp, node); }

  SceneScope scene;
  RecordingWorld* world = nullptr;
  Camera_K* camera = nullptr;
  Node_K* cameraNode = nullptr;
  std::unique_ptr<RecordingRenderer> renderer;

 private:
  Renderer_K* oldRenderer_ = nullptr;
  uint32_t oldFlags_ = 0;
};
