/*
 * Creates the footprint manipulator and works out the corners of a footprint lying flat on the
 * ground.
 */
#include "game/characters/FootPrints_G.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"

BaseObject_K* FootPrints_G::NewObject() { return NewObjectOf<FootPrints_G>(); }

void FootPrintsPart::Calc3DParams(const Vec3f& normal, const Vec3f& direction) {
  // The direction laid on the ground plane; any other when it points along
  // the normal.
  Vec3f n = normal.GetNorm2() > 1e-12f ? normal * (1.0f / normal.GetNorm()) : Vec3f(0, 1, 0);
  Vec3f f = direction - n * (direction * n);
  // The X axis serves unless the normal lies close to it, so the vector normalized next has a
  // usable length.
  if (!(f.GetNorm2() > 1e-12f)) f = std::fabs(n.x) < 0.9f ? Vec3f(1, 0, 0) - n * n.x : Vec3f(0, 0, 1) - n * n.z;
  f = f * (1.0f / f.GetNorm());
  const Vec3f side(n.y * f.z - n.z * f.y, n.z * f.x - n.x * f.z, n.x * f.y - n.y * f.x);
  const Vec3f a = f * size, b = side * size;
  // The size is half an edge: 0.5 gives a square 1 wide.
  corners[0] = position + a - b;
  corners[1] = position + a + b;
  corners[2] = position - a + b;
  corners[3] = position - a - b;
}
