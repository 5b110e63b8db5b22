#include "engine/scene/NodeSeams_K.h"

#include <unordered_map>

namespace {
constexpr int kMaxWorlds = 64;
World_K* gWorlds[kMaxWorlds] = {};
LightData_K* gDefaultLight = nullptr;
std::unordered_map<uint32_t, void*>& Links() {
  static std::unordered_map<uint32_t, void*> links;
  return links;
}
}  // namespace

ObjectDatas_K* ObjectDatas_K::Clone(Object_K*) {
  auto* c = K_NEW("ObjectDatas_K") ObjectDatas_K();
  c->flags = flags;
  c->dfltColor = dfltColor;
  return c;
}

void SeadHandle_K::Ref(long&, Node_K*, Rect_K&) {}

void SeadHandle_K::UnRef(long& reference, Rect_K& rect) {
  reference = -1;
  rect.SetNone();
}

World_K* SceneServices_K::GetWorld(short id) { return id >= 0 && id < kMaxWorlds ? gWorlds[id] : nullptr; }

void SceneServices_K::SetWorld(short id, World_K* world) {
  if (id >= 0 && id < kMaxWorlds) gWorlds[id] = world;
}

void* SceneServices_K::ResolveLink(uint32_t id) {
  if (id == 0) return nullptr;
  auto it = Links().find(id);
  return it == Links().end() ? nullptr : it->second;
}

void SceneServices_K::RegisterLink(uint32_t id, void* object) { Links()[id] = object; }
void SceneServices_K::ClearLinks() { Links().clear(); }
LightData_K* SceneServices_K::GetDefaultLight() { return gDefaultLight; }
void SceneServices_K::SetDefaultLight(LightData_K* light) { gDefaultLight = light; }
