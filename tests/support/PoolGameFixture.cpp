/*
 * Builds a small world in memory, starts a game on it and fills a library of nodes that can be
 * looked up by name. SetUp makes the world, the game and the empty library in that order; the Add
 * methods then need that library. Effects go through the real record loader, so their bytes are
 * written first and read back as resources.
 */
#include "tests/support/PoolGameFixture.h"

#include <vector>

#include "engine/render/ParticlesData_K.h"
#include "engine/render/Particles_K.h"
#include "tests/support/ParticlesScope.h"
#include "tools/bigfile/ParticlesRecordWriter.h"

BaseObject_K* PoolGameFixture::LoadResource(const char* cls, const char* name, const std::vector<uint8_t>& data) {
  ClassManager_K& cm = *gData.ClassMgr;
  BaseObject_K* obj = cm.GetPtr(cm.NewResource(Name_K(cls), Name_K(name)));
  if (!obj) return nullptr;
  void* cursor = const_cast<uint8_t*>(data.data());
  // The limit marks the end of the caller's bytes and is lifted right after Load, so no later load
  // is held to a buffer that may be gone.
  cm.SetLoadLimit(data.data() + data.size());
  obj->Load(&cursor);
  cm.SetLoadLimit(nullptr);
  obj->EndLoad();
  obj->AfterEndLoad();
  return obj;
}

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
  // The world is registered with its root and start node in place before the console command runs,
  // since the game is then looked up by this world's id.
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
  // A class that isn't an Object_K leaves the node in the library with no object.
  if (object) n->SetObject(object);
  n->Changed();
  n->Update();
  lib.GetPtr()->GetNodes().Add(n->GetNodeHdl());
  return n;
}

Node_K* PoolGameFixture::AddEffect(const char* name, float emitRange) {
  ParticlesRecord rec;
  ParticlesEmitterRecord e = PlainEmitter(0, 64, 20, 2.0f);
  e.emitRange = emitRange;
  rec.emitters.push_back(e);
  auto* object = dynamic_cast<Particles_K*>(LoadResource("Particles_K", name, WriteParticlesRecord(rec)));
  const std::string dataName = std::string(name) + "_DATA";
  auto* data = dynamic_cast<ParticlesData_K*>(
      LoadResource("ParticlesData_K", dataName.c_str(), WriteParticlesDataRecord(DataFor(rec))));
  // Returns before any node is made, so a failed load adds nothing to the library.
  if (!object || !data) return nullptr;
  Node_K* n = NewNode(name, nullptr, Vec3f(0, 0, 0));
  n->SetObject(object);
  // Clones of the node get their own data from the object's template.
  object->SetNonShared(ObjectDatas_KHdl(data->GetHandle()));
  // This node gets its own clone too, leaving the template as the source for later ones. Object
  // and data are both set before InitNode.
  ObjectDatas_KHdl clone;
  data->Clone(clone, object->GetHandle());
  n->SetObjectDatas(clone);
  n->InitNode(false);
  lib.GetPtr()->GetNodes().Add(n->GetNodeHdl());
  return n;
}
