#include "engine/agents/LodMove_K.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* LodMove_K::NewObject() { return NewObjectOf<LodMove_K>(); }

void LodMove_K::Update(float) { UpdateVolume(nullptr, node_.GetPtr()); }

bool LodMove_K::MarkHandles() {
  if (!ObjectMove_K::MarkHandles()) return false;
  if (Node_K* n = node_.GetPtr()) n->MarkHandles();
  return true;
}

void LodMove_K::SetNodeObject(const Node_KHdl& node, long piece) {
  if (piece == 0) node_ = node;
}

Quat LodMove_K::GetRot(long piece) const {
  const Node_K* n = GetNode(piece).GetPtr();
  return n ? n->GetRotInWorld() : Quat{0, 0, 0, 1};
}

Vec3f LodMove_K::GetPos(long piece) const {
  const Node_K* n = GetNode(piece).GetPtr();
  return n ? n->GetWorldTranslation() : Vec3f(0, 0, 0);
}

void LodMove_K::SetAtGroundAndRot(World_K*, const Vec3f& pos, const Quat& rot, float, float) { ResetPosAndRot(pos, rot); }

void LodMove_K::ResetPosAndRot(const Vec3f& pos, const Quat& rot) {
  Node_K* n = node_.GetPtr();
  if (!n) return;
  n->SetFromWorldTransRot(pos, rot);
  n->Changed();
  n->Update();
}
