#include "engine/scene/NodeSeams_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

namespace {
constexpr int kMaxWorlds = 64;
World_K* gWorlds[kMaxWorlds] = {};
}  // namespace

World_K* SceneServices_K::GetWorld(short id) { return id >= 0 && id < kMaxWorlds ? gWorlds[id] : nullptr; }

void SceneServices_K::SetWorld(short id, World_K* world) {
  if (id >= 0 && id < kMaxWorlds) gWorlds[id] = world;
}

LightData_K* LightData_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<LightData_K*>(gData.ClassMgr->GetPtr(*this));
}
