#pragma once
// A vector quantised to three signed 16-bit integers in units of 1/1024, the
// stored form of collision vertices; it covers [-32, 32).
#include <cstdint>

#include "engine/core/Math3D_K.h"

struct Vec3f_S16_K {
  int16_t x, y, z;

  // Each component becomes 1024 * v + 0.5 truncated towards zero, with no
  // clamping: values outside the range wrap around in 16 bits.
  void Set(const Vec3f& v);
  // x, y, z scaled back; w carries no meaning (it is set to 0).
  void Get(Vec4f& out) const;
  static void Get(const Vec3f_S16_K& a, const Vec3f_S16_K& b, const Vec3f_S16_K& c, Vec4f& oa, Vec4f& ob,
                  Vec4f& oc);
};
static_assert(sizeof(Vec3f_S16_K) == 6, "stored vertex arrays use six bytes per vector");
