#pragma once
// The records collision queries fill: the contact report that one object's
// primitive tests share (it keeps the nearest contact), the world-space
// results handed back to the caller of a query, and the collision flag masks.
//
// Masks: every query takes a wanted and an excluded 64-bit mask. A primitive
// with a 32-bit flag word takes part when its word shares a bit with the
// wanted mask's low word and none with the excluded mask's low word. The high
// words select primitive families (COLHI_...) and query controls; the same
// bits name the family in a result's flags, above the primitive's own word.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/core/StaticArray_K.h"

class Node_K;
class SpatialNode_K;
class Object_K;
class ObjectDatas_K;
class BoneNode_K;

// Bits of a mask's high word.
enum : uint32_t {
  COLHI_SURFACE_FACES = 0x1,  // in the excluded mask: surfaces leave their faces out (with 0x2: answer nothing)
  COLHI_SURFACE_EDGES = 0x2,
  COLHI_COLVOLUME = 0x4,
  COLHI_ROTSHAPE = 0x8,
  COLHI_PARTICLES = 0x10,
  COLHI_MESH_CYLINDERS = 0x20,
  COLHI_MESH_BOXES = 0x40,
  COLHI_MESH_SPHERES = 0x80,
  COLHI_LOD_CYLINDERS = 0x100,
  COLHI_LOD_BOXES = 0x200,
  COLHI_LOD_SPHERES = 0x400,
  COLHI_SKEL_BOXES = 0x800,
  COLHI_SKEL_NAMED_SPHERES = 0x1000,
  COLHI_SKEL_CONTACT_SPHERES = 0x2000,
  COLHI_MERGE_SPHERES = 0x8000,   // sphere queries merge their raw contacts
  COLHI_STOP_AT_FIRST = 0x10000,  // stop at the first object that produced a hit
};

// Bits of a primitive's own flag word that the engine and game read.
enum : uint32_t {
  COLLO_NOTIFY_AGENT = 0x8,  // a mover's line hit sends the node's agent message 77
  COLLO_START_ANIM = 0x20,   // a mover's line hit starts the node's animation
  COLLO_GROUND_KIND_MASK = 0x3C00000,
  COLLO_GROUND_KIND_SHIFT = 22,
};

inline uint32_t ColMaskHigh(uint64_t mask) { return static_cast<uint32_t>(mask >> 32); }
inline uint32_t ColMaskLow(uint64_t mask) { return static_cast<uint32_t>(mask); }
inline uint64_t ColMask(uint32_t high, uint32_t low) { return (static_cast<uint64_t>(high) << 32) | low; }
// Whether a primitive with this flag word takes part in the query.
inline bool ColFlagsPass(uint32_t flags, uint64_t wanted, uint64_t excluded) {
  return (flags & ColMaskLow(wanted)) != 0 && (flags & ColMaskLow(excluded)) == 0;
}

// The contact report of the primitive tests. One report goes through all the
// primitives of an object: a test stores only a contact not farther than the
// one held (a tie replaces it), so the report ends with the nearest.
struct CollisionReport_K {
  static constexpr float kNoContact = 1e10f;

  // Segment and sphere tests: the contact point on the obstacle; moving-sphere
  // tests: the sphere's centre at first touch. w = 1.
  Vec4f point{0, 0, 0, 1};
  // Unit, from the obstacle towards the side the query came from; w unused.
  Vec4f normal{0, 0, 0, 0};
  // Surface coordinates, copied along by patch-surface queries.
  float u = 0.0f, v = 0.0f;
  // Along a segment or a sphere's travel; for a static sphere the distance from
  // its centre to the obstacle's surface (negative inside).
  float distance = kNoContact;
  // Set by the object query right after a test stored a contact.
  long index = 0;
  uint64_t flags = 0;

  bool IsIntersect() const { return distance < kNoContact; }
  // The acceptance rule of the tests.
  bool Accepts(float t) const { return t <= distance; }
  void Set(const Vec4f& p, const Vec4f& n, float t) {
    point = p;
    normal = n;
    distance = t;
  }
};

// The world-space answer of a segment, moving-sphere or swept-sphere query.
struct ColLineResult_K {
  Vec4f point{0, 0, 0, 1};
  Vec4f normal{0, 0, 0, 1};
  float distance = 0.0f;  // along the query, in world units
  float u = 0.0f, v = 0.0f;
  long index = 0;  // primitive within its object; particles store -1
  uint64_t flags = 0;
  uint32_t extra = 0;  // collision-volume and particle hits set it to 0
  Node_K* node = nullptr;
  Object_K* object = nullptr;
  ObjectDatas_K* objectDatas = nullptr;
  BoneNode_K* bone = nullptr;
  uint8_t found = 0;

  ColLineResult_K() = default;
  // Clears what says which thing was hit; the geometry stays.
  void Reset() {
    flags = 0;
    node = nullptr;
    object = nullptr;
    objectDatas = nullptr;
    bone = nullptr;
    found = 0;
  }
  // Stores an object's best local contact, in the node's world space, unless
  // the result already holds a hit at that world distance or nearer (a tie
  // keeps the earlier hit). True when it stored.
  bool SetFromLocal(const CollisionReport_K& report, SpatialNode_K* hitNode, Object_K* hitObject,
                    ObjectDatas_K* datas);
  // The same for a scene node, seen through the mesh services; false when
  // they see no node in it.
  bool SetFromLocal(const CollisionReport_K& report, Node_K* hitNode, Object_K* hitObject, ObjectDatas_K* datas);
};

// One contact of a static sphere or capsule against the world.
struct ColSphereResult_K {
  Vec3f point{0, 0, 0};  // on the obstacle
  float distance = 0.0f;  // from the sphere's centre to the point
  Vec3f normal{0, 0, 0};  // unit, from the point towards the sphere's centre
  Node_K* node = nullptr;
  uint64_t flags = 0;
  Object_K* object = nullptr;
  long index = 0;
};

// Contacts of a sphere query; AddNew on a full list overwrites the last entry.
using ColSphereResultArray_K = StaticArray_K<ColSphereResult_K, 256, 0, 1>;
// Contacts of a capsule query.
using ColCapsuleResultArray_K = StaticArray_K<ColSphereResult_K, 128, 0, 1>;

// Turns n contacts from the node's local space into world space: point through
// the world matrix, normal through the world rotation, distance times the world
// scale; sets the node. True when n > 0.
bool UpdateLocalCollisionSphere(ColSphereResult_K* first, long n, SpatialNode_K* node);
// The same for the contacts an object added to a list that held `first`
// before its query. When the list was already full, only its last entry is
// converted, and only if this object overwrote it (its node is still null).
bool UpdateLocalCollisionSphereSA(ColSphereResult_K* entries, long count, long capacity, long first,
                                  SpatialNode_K* node);
template <int N>
bool UpdateLocalCollisionSphereSA(StaticArray_K<ColSphereResult_K, N, 0, 1>& contacts, long first,
                                  SpatialNode_K* node) {
  return UpdateLocalCollisionSphereSA(contacts.GetArrayPtr(), contacts.GetSize(), N, first, node);
}
// A scene node's contacts, the node seen through the mesh services; false
// when they see no node in it.
SpatialNode_K* SpatialOfNode(Node_K* node);
template <int N>
bool UpdateLocalCollisionSphereSA(StaticArray_K<ColSphereResult_K, N, 0, 1>& contacts, long first, Node_K* node) {
  SpatialNode_K* spatial = SpatialOfNode(node);
  return spatial && UpdateLocalCollisionSphereSA(contacts, first, spatial);
}
