#pragma once
// The collision tests of a moving sphere (Capsule_K: start centre, travel,
// unit direction, radius) against one primitive: the travel t in [0, length]
// at which the sphere first touches it.
//
// On success a test stores distance t, point = the sphere's centre at first
// touch and a unit normal from the obstacle towards that centre. A sphere
// that already touches the obstacle at its start is stored at once with
// distance 0 and its start centre, whatever the report held; movers rely on
// that to push out of what they stand in. The cylinder test alone has no such
// case, and compares strictly (a tie keeps the earlier contact).
//
// Zero-length normals take COL_FALLBACK_NORMAL (CollisionTools_K.h), except
// for a start centred on an edge's line: its normal lies across the edge,
// against the path.
#include "engine/core/BoundingVolume_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/Vec3f_S16_K.h"

bool MovingSphereVsSphere(const Capsule_K& cap, const Sphere_K& sphere, CollisionReport_K& report);
bool MovingSphereVsVertex(const Capsule_K& cap, const Vec4f& v, CollisionReport_K& report);
// The side of the edge a-b only; its ends are the vertex test's.
bool MovingSphereVsEdge(const Capsule_K& cap, const Vec4f& a, const Vec4f& b, CollisionReport_K& report);
// The edge from a along the unit direction e.xyz for the length e.w.
bool MovingSphereVsDirEdge(const Capsule_K& cap, const Vec4f& a, const Vec4f& e, CollisionReport_K& report);
// The ray from the segment's origin along its direction, unbounded at the far end.
bool MovingSphereVsEdgeInfinyUp(const Capsule_K& cap, const Segment_K& edge, CollisionReport_K& report);
// One-sided faces (front by (b - a) x (c - a)); edges and corners are not part of them.
bool MovingSphereVsTri(const Capsule_K& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c,
                       CollisionReport_K& report);
bool MovingSphereVsTri(const Capsule_K& cap, const Vec3f_S16_K& a, const Vec3f_S16_K& b, const Vec3f_S16_K& c,
                       CollisionReport_K& report);
bool MovingSphereVsQuad(const Capsule_K& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& d,
                        CollisionReport_K& report);
// The two-sided strip standing on a-b, unbounded along up. When the start is
// behind it, a and b are swapped in the caller's variables.
bool MovingSphereVsFaceInfinyUp(const Capsule_K& cap, Vec4f& a, Vec4f& b, const Vec4f& up, CollisionReport_K& report);
// Corners, then edges, then faces, through one report. A start overlapping
// the surface reports distance 0; a centre deeper inside than the radius from
// every face, edge and corner finds nothing to touch and reports nothing.
bool MovingSphereVsBox(const Capsule_K& cap, const Box_K& box, CollisionReport_K& report);
// Caps, the side, then the two rims (a torus each).
bool MovingSphereVsCylindre(const Capsule_K& cap, const Cylindre_K& cyl, CollisionReport_K& report);
