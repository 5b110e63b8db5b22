#include "game/characters/EnemyDummyGen.h"

#include "game/characters/Friends_G.h"
#include "game/core/ExtScript_G.h"
#include "game/creatures/CreaturesMove_G.h"

bool EnemyDummyGen::IsSpawnNode(Node_K* n) {
  char value[kExtWordSize];
  return n && EXT_Getparameter(n, "GEN_NMY", value);
}

void EnemyDummyGen::Add(Node_K* spawnNode) {
  node = spawnNode ? spawnNode->GetNodeHdl() : Node_KHdl();
  if (!spawnNode) return;
  nextPos = spawnNode->GetWorldTranslation();
  nextRot = spawnNode->GetRotInWorld();
}

void EnemyDummyGen::Generate(Friends_G& character) {
  agent = Agent_KHdl(character.GetHandle());
  // The character reads its settings and program from the point's lines.
  Node_K* spawnNode = node.GetPtr();
  Node_K* own = character.GetNode().GetPtr();
  if (spawnNode && own && spawnNode->GetUserDefine()) own->SetUserDefine(spawnNode->GetUserDefine());
  character.Reset();
  CreaturesMove_G* m = character.MoveCache;
  if (!m) return;
  m->ResetCommandStack();
  character.GetCommandsFromUserdefine();
  m->ReStartCommandStack();
  m->SetMyPosAndRot(nextPos, nextRot, true, true, true);
  if (Node_K* n = character.GetNode().GetPtr()) {
    n->Update();
    n->UnHide(false);
  }
  // Kept running out of the camera's sight until the creature manager
  // decides which creatures run.
  character.classFlags |= Creatures_G::kNoSuspend;
  character.Restore();
}
