#pragma once
// Closed-form real roots of polynomials of degree 2, 3 and 4 (normal form,
// Cardano with the trigonometric form for three real roots, Ferrari through
// the resolvent cubic), and the ray against an elliptical torus built on them.
//
// Coefficients come lowest degree first; the roots are written to s in the
// order the formulas give them (not sorted) and their number is returned.
// A value strictly between -1e-9 and 1e-9 counts as zero. A leading
// coefficient of exactly 0 solves the equation of the degree below.

int SolveQuadric(const double* c, double* s);
int SolveCubic(const double* c, double* s);
int SolveQuartic(const double* c, double* s);

struct Vec3f;
// The ray base + dir * x (dir unit) against the torus centred at the origin
// with its axis along y: radius of its centre circle, and the tube's radius in
// the torus plane and along the axis. Writes the number of roots and the
// roots (at most 4, in single precision, unsorted); true when there are any.
bool inttor(Vec3f base, Vec3f dir, float radius, float tubeInPlane, float tubeAlongAxis, int* count, double* roots);
