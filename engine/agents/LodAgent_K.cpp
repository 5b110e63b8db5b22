#include "engine/agents/LodAgent_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

ABC_CategoryList LodAgent_K::categories;

BaseObject_K* LodAgent_K::NewObject() { return NewObjectOf<LodAgent_K>(); }

void LodAgent_K::InitClass() { LodAgent_K temp; }

void LodAgent_K::Init() {
  AnimatedAgent_K::Init();
  if (gData.ClassMgr) mover_ = gData.ClassMgr->NewObject("LodMove_K");
}

bool LodAgent_K::MarkHandles() {
  if (!AnimatedAgent_K::MarkHandles()) return false;
  if (LodMove_K* m = mover_.GetPtr()) m->MarkHandles();
  if (Node_K* n = node_.GetPtr()) n->MarkHandles();
  return true;
}

void LodAgent_K::UseNode(Node_KHdl& node) {
  AnimatedAgent_K::UseNode(node);
  if (LodMove_K* m = mover_.GetPtr()) m->SetNodeObject(node, 0);
}

void LodAgent_K::Suspend() {
  if (LodMove_K* m = mover_.GetPtr()) m->Deactivate();
  Deactivate();
  AnimatedAgent_K::Suspend();
}

void LodAgent_K::Restore() {
  if (LodMove_K* m = mover_.GetPtr()) m->Activate();
  Activate();
  AnimatedAgent_K::Restore();
}
