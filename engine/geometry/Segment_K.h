#pragma once
// The query shapes of collision: a segment (a ray with a length), a moving
// sphere (a segment of travel with a radius) and a finite solid cylinder.
#include "engine/core/Math3D_K.h"

// origin + direction * t for t in [0, length]; direction is unit.
struct Segment_K {
  Vec3f origin;
  float length;
  Vec3f direction;
  // Leaves the fields unset.
  Segment_K() = default;
  // From a to b. Below a length of 1e-6 the direction stays b - a, unscaled.
  Segment_K(const Vec3f& a, const Vec3f& b);
  // Stored as given: the direction must already be unit.
  Segment_K(const Vec3f& o, const Vec3f& dir, float len) : origin(o), length(len), direction(dir) {}
};

// A sphere of `radius` whose centre travels the segment; moving-sphere tests
// report the travel at first contact.
struct Capsule_K : Segment_K {
  float radius;
  Capsule_K() = default;
  Capsule_K(const Vec3f& o, const Vec3f& dir, float len, float r) : Segment_K(o, dir, len), radius(r) {}
  Capsule_K& operator=(const Capsule_K&) = default;
};

// The points whose projection on the axis, from the base, lies in
// [0, height] and whose distance from the axis is at most radius.
struct Cylindre_K {
  Vec3f base;
  float height;
  Vec3f axis;
  // Carried by the stored records; no test reads it.
  float spare;
  float radius;
};

// The capsule through M: the direction is turned and made unit again, length
// and radius scale with it (M taken as a uniform scale).
Capsule_K operator*(const Mat4x4& M, const Capsule_K& c);
