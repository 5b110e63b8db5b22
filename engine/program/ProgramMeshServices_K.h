#pragma once
// The program's answers to what meshes, rotating shapes, trees and shadow
// volumes ask of the layers above geometry: the animation and material
// managers of the global record, the renderer's materials, and the draw
// record with the node it is drawing.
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

  // Hands geometry the program's answers; the global record does it when built.
  static void Install();
};
