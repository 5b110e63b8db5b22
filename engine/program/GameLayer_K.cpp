/*
 * Keeps one copy of the game layer's entry points, empty until SetGameLayer.
 */
#include "engine/program/GameLayer_K.h"

namespace {
GameLayer_K gLayer;
}

void SetGameLayer(const GameLayer_K& layer) { gLayer = layer; }
const GameLayer_K& GetGameLayer() { return gLayer; }
