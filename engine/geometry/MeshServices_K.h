#pragma once
// What meshes, rotating shapes, trees and shadow volumes ask of the layers
// above geometry, through this one narrow interface: the animation manager's
// material numbers, the renderer's materials and material animations, and
// the draw record of the object being drawn (its node's place, the fade's
// inputs and output, the omni lights chosen for it), the place of the node
// a collision query is asked on, the program's collision triangle cache and
// the managers whose class tables skins carry. The class manager and
// the console are reached through SurfaceServices_K. The program installs
// its implementation when the global record exists; until then every answer
// is empty.
#include <cstdint>

#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"

class BaseObject_K;
class ClassNameResManager_K;
class ColTriangleCache_K;
class DrawInfo_K;
class Node_K;
class SpatialNode_K;
class Object_K;
struct Segment_K;
struct Capsule_K;
struct Sphere_K;

// What the distance fade of a draw reads: the distance d from the camera to
// the node, the distance scale s (the viewport's inverse field-of-view
// tangent times the node's world scale) and the view-distance factor g.
struct FadeView_K {
  float distance = 0.0f;
  float scale = 1.0f;
  float factor = 1.0f;
};

// An omni light chosen for the object being drawn: its position in the
// object's local space, its squared start distance and 1 / (end² - start²).
struct LocalOmni_K {
  Vec3f position{0, 0, 0};
  float start2 = 0.0f;
  float attenuation = 0.0f;
};

class MeshServices_K {
 public:
  virtual ~MeshServices_K() = default;

  // The animation manager's number for a material name, a new one for a
  // name it has not seen; -1 without the manager.
  virtual long GetMaterialId(const Name_K& name) const;
  // The material a material animation drives; null when the handle names
  // no material animation or it drives nothing.
  virtual BaseObject_KHdl GetAnimTarget(const BaseObject_KHdl& materialAnim) const;
  // The material manager's material animation that drives the material, or null.
  virtual BaseObject_KHdl GetAnimOfMaterial(const BaseObject_KHdl& material) const;
  // The collision flag word of a material; 0 when the handle names none.
  virtual uint32_t GetCollisionFlag(const BaseObject_KHdl& material) const;

  // The fade's inputs for the node the draw is drawing; false without a node.
  virtual bool GetFadeView(const DrawInfo_K& info, FadeView_K& out) const;
  virtual void SetDrawAlpha(DrawInfo_K& info, float alpha) const;
  // Copies at most room of the draw's omni lights; returns how many.
  virtual long GetLocalOmnis(const DrawInfo_K& info, LocalOmni_K* out, long room) const;
  // The world's down direction (0, -1, 0) in the drawn node's local space;
  // the world's without a node.
  virtual Vec3f GetLocalDown(DrawInfo_K& info) const;

  // The node of a collision query: its world matrix, world rotation and
  // scale, its inverse world matrix (brought up to date first when stale),
  // its world bounding sphere and its own handle word. Without a scene the
  // node stands at the origin, unscaled, with an empty sphere.
  virtual const Mat4x4& GetWorldMatrix(Node_K* node) const;
  virtual const Mat3x3& GetWorldRotation(Node_K* node) const;
  virtual float GetWorldScale(Node_K* node) const;
  virtual const Mat4x4& GetInverseWorldMatrix(Node_K* node) const;
  virtual Sphere_K GetWorldSphere(Node_K* node) const;
  virtual uint32_t GetHandleWord(Node_K* node) const;
  virtual Object_K* GetObject(Node_K* node) const;
  // The node as the geometry's collision reports see it; null without a scene.
  virtual SpatialNode_K* GetSpatial(Node_K* node) const;
  // The shape taken into the node's local space (the node's own conversion).
  virtual void GetLocal(Node_K* node, const Sphere_K& in, Sphere_K& out) const;
  virtual void GetLocal(Node_K* node, const Segment_K& in, Segment_K& out) const;
  // Null until the program made it.
  virtual ColTriangleCache_K* GetColTriangleCache() const;
  // The animation and sound managers, null when the program has none.
  virtual ClassNameResManager_K* GetAnimationMgr() const;
  virtual ClassNameResManager_K* GetSoundMgr() const;

  static const MeshServices_K& Get();
  // Null puts the empty answers back.
  static void Install(const MeshServices_K* services);
  // "BigFile <file>: <kind> <name>: <why>, dropped" on the console: a
  // resource whose record does not hold together, left empty.
  static void ReportRefused(const char* kind, const BaseObject_K& object, const char* why);
};
