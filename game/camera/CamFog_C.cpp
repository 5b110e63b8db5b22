/*
 * Keeps the last node and position it was handed; clearing them leaves the game handle set.
 */
#include "game/camera/CamFog_C.h"

void CamFog_C::Init() {
  words_[0] = words_[1] = 0;
  node_ = nullptr;
  lastPos_ = Vec3f(0, 0, 0);
}

void CamFog_C::Reset() { Init(); }

void CamFog_C::Ray(World_K*, const Vec3f& pos, Node_K* node) {
  lastPos_ = pos;
  node_ = node;
}

void CamFog_C::Update(Node_K* node, float) { node_ = node; }
