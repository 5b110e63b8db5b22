#include "engine/scene/NodeSeams_K.h"

namespace {
constexpr int kMaxWorlds = 64;
World_K* gWorlds[kMaxWorlds] = {};
LightData_K* gDefaultLight = nullptr;
}  // namespace

World_K* SceneServices_K::GetWorld(short id) { return id >= 0 && id < kMaxWorlds ? gWorlds[id] : nullptr; }

void SceneServices_K::SetWorld(short id, World_K* world) {
  if (id >= 0 && id < kMaxWorlds) gWorlds[id] = world;
}

LightData_K* SceneServices_K::GetDefaultLight() { return gDefaultLight; }
void SceneServices_K::SetDefaultLight(LightData_K* light) { gDefaultLight = light; }
