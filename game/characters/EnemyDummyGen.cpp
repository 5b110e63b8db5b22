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
  // The character reads its settings and program from the point's lines.
  Node_K* spawnNode = node.GetPtr();
  Node_K* own = character.GetNode().GetPtr();
  if (spawnNode && own && spawnNode->GetUserDefine()) own->SetUserDefine(spawnNode->GetUserDefine());
  // Not yet the point's character while it resets, so that its reset does
  // not start it a second time.
  agent = Agent_KHdl();
  character.Reset();
  agent = Agent_KHdl(character.GetHandle());
  Restart(character);
}

void EnemyDummyGen::Restart(Friends_G& character) {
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
  KeepRunning(character);
}

void EnemyDummyGen::KeepRunning(Friends_G& character) {
  // Kept running out of the camera's sight until the creature manager
  // decides which creatures run. A reset mover drops the flag, so it is
  // given again each time.
  character.classFlags |= Creatures_G::kNoSuspend;
  character.Restore();
}
