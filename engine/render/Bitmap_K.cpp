#include "engine/render/Bitmap_K.h"

void Bitmap_K::DrawLine(const Vec2f&, const Vec2f&, const Color&) {}
