#pragma once
// The contact tests of patch surfaces: a query shape against one patch's slot
// of the patch collision cache (its grid of points, its quads' spheres and
// triangle normals, its edge vectors), and a segment against a collision
// edge, the vertical wall standing on a Bezier curve. All work in the
// surface's frame at the cache's collision level of detail L and store their
// contacts by the rules of the contact report and the contact array.
//
// A quad (r, c) of the grid G is cut along G[r][c]-G[r+1][c+1] into triangle
// 1 (G[r][c], G[r+1][c], G[r+1][c+1]) and triangle 2 (G[r][c], G[r+1][c+1],
// G[r][c+1]), whose unit normals the slot stores; every test here uses that
// cut. The faces are one-sided: the stored normal gives their front.
//
// The curves are cut into straight pieces by the cubic form of the Bezier
// curve, sampled at t = i / pieces; the last sample is the curve's end point.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"

// The sphere against both triangles of every quad whose sphere it overlaps:
// a contact on the face (distance along the normal, negative behind it), or,
// in front of a triangle but beside it, on the nearest of the edges it lies
// beyond. Each triangle adds at most one contact, with its normal and flags.
bool SphereVsPatch(const Sphere_K& sphere, Vec4f* slot, ColSphereResultArray_K& contacts, long L, uint64_t flags);
// The first front face the segment meets. A contact at the distance the
// report holds does not replace it; the normal keeps the stored w.
bool LineVsPatch(const Segment_K& segment, Vec4f* slot, CollisionReport_K& report, long L);
// The grid's points, edges (the two diagonals' stored one included) and faces
// near the moving sphere. Marks the w of every grid point 0 or 1: 1 where the
// sphere may reach the quad the point starts. A face contact must be strictly
// nearer than the report's. When it stores, the report's surface coordinates
// become where the sphere touched the patch: its place in the triangle it
// touched, as the coordinates the cache's local point reads (u along the
// grid's columns, v along its rows, 0 to 1 over the patch).
bool MovingSphereVsPatch(const Capsule_K& capsule, Vec4f* slot, CollisionReport_K& report, long L);
// The segment against the vertical faces on the pieces of the curve p0, c0,
// c1, p1 cut at steps of `step` (1 / pieces).
bool LineVsSplineCollide(const Segment_K& segment, const Vec3f& p0, const Vec3f& c0, const Vec3f& c1,
                         const Vec3f& p1, CollisionReport_K& report, float step);

// The most pieces a curve is cut into.
inline constexpr long kMaxBezierPieces = 64;

// The curve's point at t.
Vec3f BezierEdgeAt(const Vec3f& p0, const Vec3f& c0, const Vec3f& c1, const Vec3f& p1, float t);
// The pieces + 1 points of the curve at t = i / pieces, i = 0 to pieces.
void SampleBezierEdge(const Vec3f& p0, const Vec3f& c0, const Vec3f& c1, const Vec3f& p1, long pieces, Vec3f* out);
// How many pieces a step gives (1 to kMaxBezierPieces).
long BezierPieces(float step);
