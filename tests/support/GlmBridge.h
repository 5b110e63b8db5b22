#pragma once
// Conversions between the engine's row-vector maths and GLM's column-vector
// maths, for checking the engine against an independent library.
//
// The engine's element (r, c) equals GLM's m[r][c] (GLM indexes column first),
// so p x M in the engine is g * p in GLM, and the engine's A x B (A first) is
// GLM's gB * gA. Quaternions (x, y, z, w) map to glm::quat(w, x, y, z).
#define GLM_FORCE_CTOR_INIT
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <random>

#include "engine/core/Math3D_K.h"

inline glm::vec3 G(const Vec3f& v) { return {v.x, v.y, v.z}; }
inline glm::vec4 G(const Vec4f& v) { return {v.x, v.y, v.z, v.w}; }
inline glm::quat G(const Quat& q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline glm::mat4 G(const Mat4x4& m) {
  glm::mat4 g;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g[r][c] = m[r][c];
  return g;
}
inline glm::mat3 G(const Mat3x3& m) {
  glm::mat3 g;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) g[r][c] = m[r][c];
  return g;
}
inline Vec3f K(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline Quat K(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Mat4x4 K(const glm::mat4& g) {
  Mat4x4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = g[r][c];
  return m;
}

// Reproducible random inputs.
struct MathRandom {
  std::mt19937 rng{12345};
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  Vec3f Vec(float r = 10.0f) { return {Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)}; }
  Vec3f Unit() {
    for (;;) {
      Vec3f v = Vec(1.0f);
      const float n = v.GetNorm2();
      if (n > 0.01f && n <= 1.0f) return v / std::sqrt(n);
    }
  }
  // A unit rotation quaternion of any angle in [0, 2 pi).
  Quat Rot() { return K(glm::angleAxis(Uniform(0.0f, 6.2831f), G(Unit()))); }
};
