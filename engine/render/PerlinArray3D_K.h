#pragma once
// A small 3D noise table: smoothed random values on a periodic X × Y × Z
// lattice, summed over octaves into a table of results indexed [z][y][x].
#include <cmath>
#include <cstdlib>

#include "engine/core/Memory_K.h"

template <int X, int Y, int Z>
class PerlinArray3D_K {
 public:
  static_assert(X > 0 && Y > 0 && Z > 0);

  // Fresh noise, then every result cell from the octave sum at its
  // coordinates.
  void Generate(float persistence, float frequency, long octaves) {
    persistence_ = persistence;
    octaves_ = octaves;
    GenerateNoise();
    for (int z = 0; z < Z; ++z)
      for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x)
          result_[z][y][x] = PerlinNoise(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), frequency);
  }

  // Random values in [-1, 1] from the C library's rand(), each smoothed with
  // its eight neighbours of the same z plane (x and y wrapping).
  void GenerateNoise() {
    auto* raw = static_cast<float*>(K_Alloc(sizeof(float) * X * Y * Z, "Anonymous Alloc", "Perlin3D_K", __LINE__, 4));
    if (!raw) return;
    for (int i = 0; i < X * Y * Z; ++i)
      raw[i] = 2.0f * (static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) - 0.5f);
    const auto at = [raw](int x, int y, int z) { return raw[(z * Y + Wrap(y, Y)) * X + Wrap(x, X)]; };
    for (int z = 0; z < Z; ++z)
      for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x) {
          float around = 0.0f;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (dx || dy) around += at(x + dx, y + dy, z);
          smooth_[z][y][x] = (6.0f * at(x, y, z) + around) / 14.0f;
        }
    K_Free(raw);
  }

  // The sum over the octaves of persistence^i times the interpolated noise
  // at the coordinates scaled by a frequency doubling with each octave.
  float PerlinNoise(float x, float y, float z, float frequency) const {
    float sum = 0.0f;
    float f = frequency;
    float amplitude = 1.0f;  // persistence^i
    for (long i = 0; i < octaves_; ++i) {
      sum += amplitude * InterpolatedNoise(x * f, y * f, z * f);
      f *= 2.0f;
      amplitude *= persistence_;
    }
    return sum;
  }

  // The blend of the eight lattice values at the cell index and the one
  // below it on each axis: the index weighs the fraction, the one below the
  // rest.
  float InterpolatedNoise(float x, float y, float z) const {
    const float fx = x - std::floor(x), fy = y - std::floor(y), fz = z - std::floor(z);
    const int ix = Wrap(static_cast<long>(std::floor(x)), X);
    const int iy = Wrap(static_cast<long>(std::floor(y)), Y);
    const int iz = Wrap(static_cast<long>(std::floor(z)), Z);
    float sum = 0.0f;
    for (int cz = 0; cz < 2; ++cz)
      for (int cy = 0; cy < 2; ++cy)
        for (int cx = 0; cx < 2; ++cx) {
          const float w = (cx ? 1.0f - fx : fx) * (cy ? 1.0f - fy : fy) * (cz ? 1.0f - fz : fz);
          sum += w * smooth_[Wrap(iz - cz, Z)][Wrap(iy - cy, Y)][Wrap(ix - cx, X)];
        }
    return sum;
  }

  // The smoothed noise at a lattice point (coordinates truncated).
  float GetNoiseValue(float x, float y, float z) const {
    return smooth_[Trunc(z, Z)][Trunc(y, Y)][Trunc(x, X)];
  }

  float GetValue(int x, int y, int z) const { return result_[Wrap(z, Z)][Wrap(y, Y)][Wrap(x, X)]; }
  float GetPersistence() const { return persistence_; }
  long GetOctaves() const { return octaves_; }

 private:
  static int Wrap(long v, int n) { return static_cast<int>(((v % n) + n) % n); }
  static int Trunc(float v, int n) {
    const double d = v > 0.0f ? std::floor(static_cast<double>(v)) : 0.0;
    return static_cast<int>(std::fmod(d, static_cast<double>(n)));
  }

  float persistence_ = 0.0f;
  long octaves_ = 0;
  float result_[Z][Y][X] = {};
  float smooth_[Z][Y][X] = {};
};
