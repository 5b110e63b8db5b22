#pragma once
// The collision tests of one query shape that does not move (a segment, a
// static sphere, a point) against one primitive. Free functions that keep no
// state and work in whatever space their arguments share.
//
// A test taking a report stores a contact only when its parameter is not
// greater than the report's distance (a tie replaces the stored contact) and
// lies in the test's range; it then writes point, normal and distance and
// returns true. SphereVsEdge alone stores without comparing.
//
// A contact whose normal would have no length (a centre exactly on another
// centre, on an edge, a segment through a point sphere) takes
// COL_FALLBACK_NORMAL, (0, 1, 0); a sphere centred on a cylinder's axis takes
// the first perpendicular of the axis (Vec3f::Get2OrthoVector); a sphere
// centred exactly in a box takes the chosen axis itself.
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/Vec3f_S16_K.h"

inline constexpr Vec3f COL_FALLBACK_NORMAL{0.0f, 1.0f, 0.0f};

// First entry of the segment into the solid sphere; a segment starting
// inside reports nothing.
bool SegmentVsSphere(const Segment_K& seg, const Sphere_K& sphere, CollisionReport_K& report);
// Whether any point of the segment lies in the sphere.
bool SegmentVsSphere(const Segment_K& seg, const Sphere_K& sphere);
// Query sphere a against obstacle b; the distance is from a's centre to b's
// surface (negative inside). Exact touching is no contact.
bool SphereVsSphere(const Sphere_K& a, const Sphere_K& b, CollisionReport_K& report);
// Overlap only: exact touching is none.
bool SphereVsSphere(const Sphere_K& a, const Sphere_K& b);
// First entry through a cap or the side; a segment starting inside reports
// nothing.
bool SegmentVsCylindre(const Segment_K& seg, const Cylindre_K& cyl, CollisionReport_K& report);
bool SphereVsCylindre(const Sphere_K& sphere, const Cylindre_K& cyl, CollisionReport_K& report);
bool SphereVsBox(const Sphere_K& sphere, const Box_K& box, CollisionReport_K& report);
// Overlap only; exact touching counts.
bool SphereVsBox(const Sphere_K& sphere, const Box_K& box);
bool SegmentVsBox(const Segment_K& seg, const Box_K& box);
// The slab test: the entry face, or from inside the exit face; the normal is
// that face's axis turned against the segment's direction. Unlike the other
// tests it keeps the stored contact on a tie. SegmentVsBox forwards to it.
bool SegmentVsBoxNew(const Segment_K& seg, const Box_K& box, CollisionReport_K& report);
bool SegmentVsBox(const Segment_K& seg, const Box_K& box, CollisionReport_K& report);
bool PointVsBox(const Vec3f& p, const Box_K& box);
// Whether the sphere overlaps the swept sphere.
bool SphereVsCapsule(const Sphere_K& sphere, const Capsule_K& capsule);
// The same in the ground plane (x and z): the sphere's vertical column
// against a segment or a capsule.
bool CylinderSphereVsSegment(const Sphere_K& sphere, const Segment_K& seg);
bool CylinderSphereVsCapsule(const Sphere_K& sphere, const Capsule_K& capsule);
// The sphere against the vertical strip rising without bound from the edge
// a-b; stores its contact whatever the report holds.
bool SphereVsEdge(const Sphere_K& sphere, const Vec4f& a, const Vec4f& b, CollisionReport_K& report);
// One-sided triangle, front given by (b - a) x (c - a).
bool SegmentVsTri(const Segment_K& seg, const Vec4f& a, const Vec4f& b, const Vec4f& c, CollisionReport_K& report);
bool SegmentVsTri(const Segment_K& seg, const Vec3f_S16_K& a, const Vec3f_S16_K& b, const Vec3f_S16_K& c,
                  CollisionReport_K& report);
// Two-sided vertical face standing on the edge a-b, unbounded upwards; the
// normal faces the segment's origin.
bool SegmentVsInfinySeg(const Segment_K& seg, const Vec4f& a, const Vec4f& b, CollisionReport_K& report);
// Signed distance between the two infinite lines (non-negative when parallel).
float DistLineLine(const Segment_K& l1, const Segment_K& l2);

// The sphere-contact generators of the object queries: each adds at most one
// contact of the query sphere s to the array (a full array overwrites its
// last entry), with the flags stored whole and the node and object left null
// for the caller; true when it added one. Unlike the report forms above,
// a sphere centred inside a box gets distance -depth (not depth + r), its
// point halfway between the sphere's surface and the face pushed out to.
bool SphereVsSphere(const Sphere_K& s, const Sphere_K& o, ColSphereResultArray_K& out, uint64_t flags);
bool SphereVsCylindre(const Sphere_K& s, const Cylindre_K& cyl, ColSphereResultArray_K& out, uint64_t flags);
// A centre exactly on the box's centre takes the chosen axis with sign +1.
bool SphereVsBox(const Sphere_K& s, const Box_K& box, ColSphereResultArray_K& out, uint64_t flags);
// One-sided: only a centre in front of (b - a) x (c - a) touches. A sphere
// whose projection leaves the triangle is measured to the nearest of the
// edges it lies outside of.
bool SphereVsTri(const Sphere_K& s, const Vec4f& a, const Vec4f& b, const Vec4f& c, ColSphereResultArray_K& out,
                 uint64_t flags);
bool SphereVsTri(const Sphere_K& s, const Vec3f_S16_K& a, const Vec3f_S16_K& b, const Vec3f_S16_K& c,
                 ColSphereResultArray_K& out, uint64_t flags);
