#pragma once
// The game layer started with one game on a world built in memory, and a
// library of system objects that tests fill by name: what the per-game pools
// clone their agents from.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/GameLayerFixture.h"

class PoolGameFixture : public StartedGameLayerFixture {
 protected:
  void SetUp() override;

  static ClassManager_K& cm() { return *gData.ClassMgr; }
  // A resource of that class read from the bytes of its record.
  static BaseObject_K* LoadResource(const char* cls, const char* name, const std::vector<uint8_t>& data);
  static Node_K* NewNode(const char* name, Node_K* parent, const Vec3f& at);
  // A system object: a node carrying an object of class objectClass.
  Node_K* AddSystemObject(const char* name, const char* objectClass = "Lod_K");
  // A system object carrying a particle effect of one emitter that emits
  // over emitRange seconds, 20 particles a second living 2 seconds.
  Node_K* AddEffect(const char* name, float emitRange);
  // A per-game manager of that class, set on the game.
  template <class T>
  T* NewManager(const char* cls) {
    T* m = dynamic_cast<T*>(cm().GetPtr(cm().NewObject(Name_K(cls))));
    if (m) m->SetGame(Game_KHdl(game->GetHandle()));
    return m;
  }

  Game_K* game = nullptr;
  GameObj_KHdl lib;
};
