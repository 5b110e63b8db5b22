#include "engine/scene/NodeSeams_K.h"

namespace {
LightData_K* gDefaultLight = nullptr;
}  // namespace

LightData_K* SceneServices_K::GetDefaultLight() { return gDefaultLight; }
void SceneServices_K::SetDefaultLight(LightData_K* light) { gDefaultLight = light; }
