#pragma once
// The collision primitives that objects carry beside their drawing (named
// spheres, boxes and cylinders, each with the 32-bit flag word tested against
// the low words of the query masks), the root sphere of an object's sphere
// tree, the world-space records the box and sphere gathers hand back, and the
// readers of their stored arrays, shared by meshes and levels of detail.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/Segment_K.h"

class Node_K;

struct SphereCol_K {
  Sphere_K sphere{{0, 0, 0}, 0};
  uint32_t flags = 0;
  Name_K name;
};

struct BoxCol_K {
  Box_K box{};
  uint32_t flags = 0;
  Name_K name;
};

struct CylindreCol_K {
  Cylindre_K cyl{};
  uint32_t flags = 0;
  Name_K name;
};

// The root of a sphere tree: the sphere, its flags and name, and the index of
// the bone that carries it (negative: the node itself).
struct SphereColNode_K : MemObject_K {
  Sphere_K sphere{{0, 0, 0}, 0};
  uint32_t flags = 0;
  Name_K name;
  int32_t bone = -1;
};

// A box or sphere listed for the physics, in world space, with its flags;
// the box in the layout the box contact generators read.
struct BoxFlag_K {
  FastBox_K box;
  uint32_t flags;
};

struct SphereFlag_K {
  Sphere_K sphere;
  uint32_t flags;
};

using SphereColArray_K = DynArray_K<SphereCol_K, 8, 1, 1, 4>;
using BoxColArray_K = DynArray_K<BoxCol_K, 8, 1, 1, 4>;
using CylindreColArray_K = DynArray_K<CylindreCol_K, 8, 1, 1, 4>;

// Stored sizes of one record, after each array's 32-bit count.
inline constexpr unsigned long kSphereColRecord = 24;
inline constexpr unsigned long kBoxColRecord = 72;
inline constexpr unsigned long kCylindreColRecord = 44;

// Each reader checks its count against what the class manager's load limit
// leaves; a count that does not fit is reported under `owner` and the array
// is left empty. False on a bad or short record.
bool LoadColPrimitives(SphereColArray_K& out, void** cursor, const char* owner);
bool LoadColPrimitives(BoxColArray_K& out, void** cursor, const char* owner);
bool LoadColPrimitives(CylindreColArray_K& out, void** cursor, const char* owner);
// A presence word, then (when non-zero) the bone word, the sphere, the flags
// and the name. `out` is set to a new node or null; the caller owns it.
bool LoadSphereColNode(SphereColNode_K*& out, void** cursor, const char* owner);
