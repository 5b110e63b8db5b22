/*
 * Holds one unowned pointer, null until Install sets it.
 */
#include "engine/scene/SceneGames_K.h"

namespace {
SceneGames_K* installed = nullptr;
}  // namespace

SceneGames_K* SceneGames_K::Get() { return installed; }

void SceneGames_K::Install(SceneGames_K* games) { installed = games; }
