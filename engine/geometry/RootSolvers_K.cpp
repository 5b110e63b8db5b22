#include "engine/geometry/RootSolvers_K.h"

#include <cmath>
#include <utility>

#include "engine/core/Math3D_K.h"

namespace {

// The single-precision 1e-9, widened.
const double kEpsilon = static_cast<double>(1e-9f);

inline bool IsZero(double x) { return x > -kEpsilon && x < kEpsilon; }

// Cube root taken in single precision, with the sign of x.
double CubeRoot(double x) {
  if (x == 0.0) return 0.0;
  const double r = std::pow(static_cast<float>(std::fabs(x)), 0.3333333432674408f);
  return x > 0.0 ? r : -r;
}

int SolveLinear(const double* c, double* s) {
  if (c[1] == 0.0) return 0;
  s[0] = -c[0] / c[1];
  return 1;
}

}  // namespace

int SolveQuadric(const double* c, double* s) {
  if (c[2] == 0.0) return SolveLinear(c, s);
  const double p = c[1] / (2.0 * c[2]);
  const double q = c[0] / c[2];
  const double D = p * p - q;
  if (IsZero(D)) {
    s[0] = -p;
    return 1;
  }
  if (D < 0.0) return 0;
  const double root = std::sqrt(D);
  s[0] = root - p;
  s[1] = -root - p;
  return 2;
}

int SolveCubic(const double* c, double* s) {
  if (c[3] == 0.0) return SolveQuadric(c, s);
  // x^3 + A x^2 + B x + C = 0, then x = y - A/3 gives y^3 + 3p y + 2q = 0.
  const double A = c[2] / c[3];
  const double B = c[1] / c[3];
  const double C = c[0] / c[3];
  const double sqA = A * A;
  const double p = (-sqA / 3.0 + B) / 3.0;
  const double q = (2.0 / 27.0 * A * sqA - A * B / 3.0 + C) / 2.0;
  const double cbp = p * p * p;
  const double D = q * q + cbp;
  int n;
  if (IsZero(D)) {
    if (IsZero(q)) {
      s[0] = 0.0;
      n = 1;
    } else {
      const double u = CubeRoot(-q);
      s[0] = 2.0 * u;
      s[1] = -u;
      n = 2;
    }
  } else if (D < 0.0) {
    // Three real roots. Rounding may push the cosine a hair beyond 1.
    const double cosine = std::fmax(-1.0, std::fmin(1.0, -q / std::sqrt(-cbp)));
    const double phi = std::acos(cosine) / 3.0;
    const double t = 2.0 * std::sqrt(-p);
    // The library cosine, not the engine's table: the table's error (about
    // 1e-4) moves the resolvent's root enough for the quartic to lose real
    // roots, (x-1)(x-2)(x-3)(x-4) among them.
    const double third = 1.0471975803375244;
    s[0] = t * std::cos(phi);
    s[1] = -t * std::cos(phi + third);
    s[2] = -t * std::cos(phi - third);
    n = 3;
  } else {
    const double root = std::sqrt(D);
    s[0] = CubeRoot(root - q) - CubeRoot(root + q);
    n = 1;
  }
  const double shift = A / 3.0;
  for (int i = 0; i < n; ++i) s[i] -= shift;
  return n;
}

int SolveQuartic(const double* c, double* s) {
  if (c[4] == 0.0) return SolveCubic(c, s);
  // x^4 + A x^3 + B x^2 + C x + D = 0, then x = y - A/4 gives
  // y^4 + p y^2 + q y + r = 0.
  const double A = c[3] / c[4];
  const double B = c[2] / c[4];
  const double C = c[1] / c[4];
  const double D = c[0] / c[4];
  const double sqA = A * A;
  const double p = -3.0 / 8.0 * sqA + B;
  const double q = sqA * A / 8.0 - A * B / 2.0 + C;
  const double r = -3.0 / 256.0 * sqA * sqA + sqA * B / 16.0 - A * C / 4.0 + D;
  double k[4];
  int n;
  if (IsZero(r)) {
    // No constant term: y (y^3 + p y + q) = 0.
    k[0] = q;
    k[1] = p;
    k[2] = 0.0;
    k[3] = 1.0;
    n = SolveCubic(k, s);
    s[n++] = 0.0;
  } else {
    // One root z of the resolvent cubic splits the quartic into two quadrics.
    k[0] = r * p / 2.0 - q * q / 8.0;
    k[1] = -r;
    k[2] = -p / 2.0;
    k[3] = 1.0;
    SolveCubic(k, s);
    const double z = s[0];
    double u = z * z - r;
    double v = 2.0 * z - p;
    if (IsZero(u))
      u = 0.0;
    else if (u > 0.0)
      u = std::sqrt(u);
    else
      return 0;
    if (IsZero(v))
      v = 0.0;
    else if (v > 0.0)
      v = std::sqrt(v);
    else
      return 0;
    k[0] = z - u;
    k[1] = q < 0.0 ? -v : v;
    k[2] = 1.0;
    n = SolveQuadric(k, s);
    k[0] = z + u;
    k[1] = q < 0.0 ? v : -v;
    k[2] = 1.0;
    n += SolveQuadric(k, s + n);
  }
  const double shift = A / 4.0;
  for (int i = 0; i < n; ++i) s[i] -= shift;
  return n;
}

bool inttor(Vec3f base, Vec3f dir, float radius, float tubeInPlane, float tubeAlongAxis, int* count, double* roots) {
  const double bx = base.x, by = base.y, bz = base.z;
  const double dx = dir.x, dy = dir.y, dz = dir.z;
  const double pr = tubeInPlane, nr = tubeAlongAxis;
  // A flat tube or a zero direction gives no equation to solve.
  *count = 0;
  if (nr == 0.0 || (dx == 0.0 && dy == 0.0 && dz == 0.0)) return false;
  const double rho = pr * pr / (nr * nr);
  const double a0 = 4.0 * static_cast<double>(radius) * radius;
  const double b0 = static_cast<double>(radius) * radius - pr * pr;
  const double f = 1.0 - dy * dy;
  const double l = 2.0 * (bx * dx + bz * dz);
  const double t = bx * bx + bz * bz;
  const double g = f + rho * dy * dy;
  const double q = a0 / (g * g);
  const double m = (l + 2.0 * rho * dy * by) / g;
  const double u = (t + rho * by * by + b0) / g;
  const double c[5] = {u * u - q * t, 2.0 * m * u - q * l, m * m + 2.0 * u - q * f, 2.0 * m, 1.0};
  const int n = SolveQuartic(c, roots);
  // The roots are handed out in swapped pairs; a pair is swapped only when
  // the solver wrote both of its slots.
  if (n >= 2) std::swap(roots[0], roots[1]);
  if (n >= 4) std::swap(roots[2], roots[3]);
  for (int i = 0; i < n; ++i) roots[i] = static_cast<float>(roots[i]);
  *count = n;
  return n != 0;
}
