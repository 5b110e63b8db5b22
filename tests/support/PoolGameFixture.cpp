#include "tests/support/PoolGameFixture.h"

Node_K* PoolGameFixture::NewNode(const char* name, Node_K* parent, const Vec3f& at) {
  const Node_KHdl h(cm().NewObject(Name_K("Node_K"), Name_K(name)));
  Node_K* n = h.GetPtr();
  n->SetTranslation(at);
  n->Changed();
  if (parent) parent->AddSon(h, false, true);
  n->Update();
  return n;
}

void PoolGameFixture::SetUp() {
  StartedGameLayerFixture::SetUp();
  const World_KHdl w(cm().NewObject(Name_K("World_K"), Name_K("POOLS")));
  Node_K* root = NewNode("POOLS_ROOT", nullptr, Vec3f(0, 0, 0));
  w.GetPtr()->SetRoot(root->GetNodeHdl());
  NewNode("Start_Base", root, Vec3f(0, 0, 0));
  gData.WorldMgr->AddWorld(w);
  root->Update();
  ASSERT_TRUE(gData.Cons->InterpCommand("SetGame POOLS 1"));
  game = gData.GameMgr->GetGame(gData.GameMgr->GetGameIdByWorld(w));
  ASSERT_NE(game, nullptr);
  lib = GameObj_KHdl(cm().NewObject(Name_K("GameObj_K"), Name_K("DB:>POOLS.TGAMEOBJ")));
  gData.SystemDatas->AddExtGameObj(lib);
}

Node_K* PoolGameFixture::AddSystemObject(const char* name, const char* objectClass) {
  Node_K* n = NewNode(name, nullptr, Vec3f(0, 0, 0));
  Object_K* object = dynamic_cast<Object_K*>(cm().GetPtr(cm().NewObject(Name_K(objectClass), Name_K(name))));
  if (object) n->SetObject(object);
  n->Changed();
  n->Update();
  lib.GetPtr()->GetNodes().Add(n->GetNodeHdl());
  return n;
}
