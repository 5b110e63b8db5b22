#pragma once
// The program's answers to what vertex sets and patch surfaces ask of the
// layers above geometry: the managers of the global record, the console, the
// renderer's materials and material animations, and the scene's nodes.
#include "engine/geometry/SurfaceServices_K.h"

class ProgramSurfaceServices_K : public SurfaceServices_K {
 public:
  ClassManager_K* GetClassMgr() const override;
  void PrintError(const char* text) const override;
  long GetMeshId(const Name_K& name) const override;
  ColSurfaceCache_K* GetColSurfaceCache() const override;
  ColTriangleCache_K* GetColTriangleCache() const override;
  bool GetNodeFrame(Node_K* node, SurfaceNodeFrame_K& frame) const override;
  Material_K* GetTargetMaterial(const BaseObject_KHdl& materialAnim) const override;
  uint32_t GetCollisionFlag(const Material_K* material) const override;
  bool GetMapScroll(const BaseObject_KHdl& materialAnim, Vec2f& rate) const override;

  // Hands geometry the program's answers; the global record does it when built.
  static void Install();
};
