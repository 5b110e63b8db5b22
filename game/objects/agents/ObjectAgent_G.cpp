#include "game/objects/agents/ObjectAgent_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/scene/Node_K.h"

ABC_CategoryList ObjectAgent_G::categories;

BaseObject_K* ObjectAgent_G::NewObject() { return NewObjectOf<ObjectAgent_G>(); }

void ObjectAgent_G::InitClass() {
  BaseAgent_G::InitClass();
  // The class is declared on a temporary instance; it declares no behaviour
  // of its own, and leaves no trace in the class's list.
  ObjectAgent_G declared;
}

ObjectAgent_G::ObjectAgent_G() { classFlags &= ~AF_LOD_MOVE; }

void ObjectAgent_G::Init() {
  BaseAgent_G::Init();
  MakeMover("IT_COLLECTMove_G");
  agentFlags |= kKindObject;
}

void ObjectAgent_G::Collected(Player_G*) {
  if (Node_K* node = GetNode().GetPtr()) node->Hide(false);
  Send(kMsgCollected, this, kNoMsgParam);
}
