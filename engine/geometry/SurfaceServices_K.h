#pragma once
// What vertex sets and patch surfaces ask of the layers above geometry,
// through this one narrow interface: the class manager that loads, links and
// creates resources, the console that hears load errors, the animation
// manager's numbers of morph-target names, the program-wide patch collision
// and triangle caches, the renderer's materials behind each patch, and the
// frame of the scene node a surface is asked to collide on. The
// program driver installs its implementation as soon as the global record
// exists; until one is installed every answer is empty and errors go to the
// failed-check hook.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"

class ClassManager_K;
class ColSurfaceCache_K;
class ColTriangleCache_K;
class Material_K;
class Node_K;

// What a surface's collision queries read of the node they are asked about,
// as the node stands now. The pointers stay valid until the node changes.
struct SurfaceNodeFrame_K {
  const Mat4x4* world = nullptr;
  const Mat4x4* inverse = nullptr;  // brought up to date
  // Row vectors turn through them.
  const Mat3x3* rotation = nullptr;
  const Mat3x3* inverseRotation = nullptr;
  float scale = 1.0f;
  float inverseScale = 1.0f;
  Sphere_K worldSphere{{0, 0, 0}, 0};
  // Names the node's triangles in the triangle cache.
  uint32_t handleWord = 0;
};

class SurfaceServices_K {
 public:
  virtual ~SurfaceServices_K() = default;

  virtual ClassManager_K* GetClassMgr() const;
  virtual void PrintError(const char* text) const;
  // The animation manager's number for a mesh (morph-target) name, a new one
  // for a name it has not seen; -1 without the manager.
  virtual long GetMeshId(const Name_K& name) const;
  // Null until the program made it, and again once it is closed.
  virtual ColSurfaceCache_K* GetColSurfaceCache() const;
  virtual ColTriangleCache_K* GetColTriangleCache() const;
  // False, the frame untouched, without a node or one without a world matrix.
  virtual bool GetNodeFrame(Node_K* node, SurfaceNodeFrame_K& frame) const;
  // The material a material animation drives, or null.
  virtual Material_K* GetTargetMaterial(const BaseObject_KHdl& materialAnim) const;
  // The material's collision flag word.
  virtual uint32_t GetCollisionFlag(const Material_K* material) const;
  // How fast the animation scrolls its texture map at its current time, in
  // UV units per second; false when its offset track has no keys.
  virtual bool GetMapScroll(const BaseObject_KHdl& materialAnim, Vec2f& rate) const;

  static const SurfaceServices_K& Get();
  // Null puts the empty answers back.
  static void Install(const SurfaceServices_K* services);
  // A console error line, formatted as printf does.
  static void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
