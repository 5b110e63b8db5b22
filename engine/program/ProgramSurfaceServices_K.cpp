/*
 * Serves vertex sets and patch surfaces from the managers in gData, from nodes and from materials
 * reached through animation handles. Cache and class manager pointers are returned as they stand,
 * so they are null until the program creates those objects.
 */
#include "engine/program/ProgramSurfaceServices_K.h"

#include "engine/animation/AnimationManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/scene/Node_K.h"

ClassManager_K* ProgramSurfaceServices_K::GetClassMgr() const { return gData.ClassMgr; }

// The text goes in as an argument, not as the format, so a percent sign in it prints unchanged.
void ProgramSurfaceServices_K::PrintError(const char* text) const { Console_K::PrintErrorString(0, "%s", text); }

long ProgramSurfaceServices_K::GetMeshId(const Name_K& name) const {
  return gData.AnimationMgr ? gData.AnimationMgr->GetMeshByName(name) : -1;
}

ColSurfaceCache_K* ProgramSurfaceServices_K::GetColSurfaceCache() const { return gData.ColSurfaceCache; }

ColTriangleCache_K* ProgramSurfaceServices_K::GetColTriangleCache() const { return gData.ColTriangleCache; }

bool ProgramSurfaceServices_K::GetNodeFrame(Node_K* node, SurfaceNodeFrame_K& frame) const {
  if (!node || !node->HasMatrix()) return false;
  // The four matrices are handed out as pointers to the node's own, so the frame must not outlive
  // the node.
  frame.world = &node->GetWorldMatrix();
  frame.inverse = &node->GetInverseWorldMatrix();
  frame.rotation = &node->GetMatRotInWorld();
  frame.inverseRotation = &node->GetInverseMatRotInWorld();
  frame.scale = node->GetWorldScale();
  frame.inverseScale = node->GetInvWorldScale();
  frame.worldSphere = node->GetWorldSphere();
  frame.handleWord = node->GetHandle().GetWord();
  return true;
}

Material_K* ProgramSurfaceServices_K::GetTargetMaterial(const BaseObject_KHdl& materialAnim) const {
  const MaterialAnim_K* anim = MaterialAnim_KHdl(materialAnim).GetPtr();
  return anim ? anim->GetMaterial().GetPtr() : nullptr;
}

uint32_t ProgramSurfaceServices_K::GetCollisionFlag(const Material_K* material) const {
  return material ? *material->GetCollisionFlag() : 0;
}

bool ProgramSurfaceServices_K::GetMapScroll(const BaseObject_KHdl& materialAnim, Vec2f& rate) const {
  const MaterialAnim_K* anim = MaterialAnim_KHdl(materialAnim).GetPtr();
  // An offset track without keys has no slope to give, so the caller gets false and rate stays
  // unwritten.
  if (!anim || anim->GetOffsetTrack().GetNbKeys() == 0) return false;
  anim->GetOffsetTrack().GetDerivate(anim->GetTime(), rate);
  return true;
}

void ProgramSurfaceServices_K::Install() {
  // The static lives until the program exits, which keeps the registered pointer valid, and
  // repeated calls register the same object.
  static const ProgramSurfaceServices_K services;
  SurfaceServices_K::Install(&services);
}
