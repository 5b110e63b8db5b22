#pragma once
// The program's answers to what meshes, rotating shapes, trees and shadow
// volumes ask of the layers above geometry: the animation and material
// managers of the global record, the renderer's materials, and the draw
// record with the node it is drawing, the nodes of collision queries, the
// collision triangle cache.
#include "engine/geometry/MeshServices_K.h"

class ProgramMeshServices_K : public MeshServices_K {
 public:
  long GetMaterialId(const Name_K& name) const override;
  BaseObject_KHdl GetAnimTarget(const BaseObject_KHdl& materialAnim) const override;
  BaseObject_KHdl GetAnimOfMaterial(const BaseObject_KHdl& material) const override;
  uint32_t GetCollisionFlag(const BaseObject_KHdl& material) const override;
  bool GetFadeView(const DrawInfo_K& info, FadeView_K& out) const override;
  void SetDrawAlpha(DrawInfo_K& info, float alpha) const override;
  long GetLocalOmnis(const DrawInfo_K& info, LocalOmni_K* out, long room) const override;
  Vec3f GetLocalDown(DrawInfo_K& info) const override;
  const Mat4x4& GetWorldMatrix(Node_K* node) const override;
  const Mat3x3& GetWorldRotation(Node_K* node) const override;
  float GetWorldScale(Node_K* node) const override;
  const Mat4x4& GetInverseWorldMatrix(Node_K* node) const override;
  Sphere_K GetWorldSphere(Node_K* node) const override;
  uint32_t GetHandleWord(Node_K* node) const override;
  Object_K* GetObject(Node_K* node) const override;
  SpatialNode_K* GetSpatial(Node_K* node) const override;
  void GetLocal(Node_K* node, const Sphere_K& in, Sphere_K& out) const override;
  void GetLocal(Node_K* node, const Segment_K& in, Segment_K& out) const override;
  ColTriangleCache_K* GetColTriangleCache() const override;
  ClassNameResManager_K* GetAnimationMgr() const override;
  ClassNameResManager_K* GetSoundMgr() const override;

  // Hands geometry the program's answers; the global record does it when built.
  static void Install();
};
