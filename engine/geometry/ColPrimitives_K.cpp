/*
 * Loads the stored arrays of collision spheres, boxes and cylinders, and the optional root of a
 * sphere tree, from a resource record. The array loaders first go through ReadCount, which checks
 * that all the records fit below the load limit and sizes the array; their loops then copy one
 * fixed-size record at a time to a local buffer and decode it without further checks. The caller's
 * cursor moves past whatever was consumed, also when a load fails after its count was read.
 */
#include "engine/geometry/ColPrimitives_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Sys_K.h"
#include "engine/geometry/BlockReader_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {

// The largest unsigned long stands for no limit when there is no class manager.
unsigned long Room(const void* cursor) { return gCore->ClassMgr ? gCore->ClassMgr->LoadRoom(cursor) : ~0ul; }

bool ReadU32(uint32_t& v, void** cursor) {
  if (Room(*cursor) < 4) return false;
  unsigned char b[4];
  *cursor = Sys_K::MemCpyFrom(b, *cursor, 4);
  v = BlockReader_K{b}.U32();
  return true;
}

// Reads the count and sizes the array; false (array empty) when the records
// would run past what the load limit leaves.
template <class A>
bool ReadCount(A& out, void** cursor, unsigned long recordSize, const char* owner, const char* what) {
  out.Flush();
  uint32_t n = 0;
  if (!ReadU32(n, cursor)) {
    ConsoleSink_K::PrintErrorString(0, "%s: the %s count is cut off", owner, what);
    return false;
  }
  const unsigned long room = Room(*cursor);
  // Dividing the room avoids the overflow that n * recordSize could give. With 100 bytes left and
  // 24-byte records, 100 / 24 gives 4, so a count of 5 is refused.
  if (n > static_cast<uint32_t>(A::kMaxSize) || n > room / recordSize) {
    ConsoleSink_K::PrintErrorString(0, "%s: %u %s do not fit in the record", owner, n, what);
    return false;
  }
  if (!out.SetSize(static_cast<long>(n), false)) return false;
  return true;
}

void ReadSphere(BlockReader_K& in, Sphere_K& s) {
  s.center.x = in.F32();
  s.center.y = in.F32();
  s.center.z = in.F32();
  s.radius = in.F32();
}

}  // namespace

bool LoadColPrimitives(SphereColArray_K& out, void** cursor, const char* owner) {
  if (!ReadCount(out, cursor, kSphereColRecord, owner, "collision spheres")) return false;
  for (long i = 0; i < out.GetSize(); ++i) {
    unsigned char b[kSphereColRecord];
    *cursor = Sys_K::MemCpyFrom(b, *cursor, kSphereColRecord);
    BlockReader_K in{b};
    ReadSphere(in, out[i].sphere);
    out[i].flags = in.U32();
    out[i].name.id = in.U32();
  }
  return true;
}

bool LoadColPrimitives(BoxColArray_K& out, void** cursor, const char* owner) {
  if (!ReadCount(out, cursor, kBoxColRecord, owner, "collision boxes")) return false;
  for (long i = 0; i < out.GetSize(); ++i) {
    unsigned char b[kBoxColRecord];
    *cursor = Sys_K::MemCpyFrom(b, *cursor, kBoxColRecord);
    BlockReader_K in{b};
    for (auto& row : out[i].box.m)
      for (float& f : row) f = in.F32();
    out[i].flags = in.U32();
    out[i].name.id = in.U32();
  }
  return true;
}

bool LoadColPrimitives(CylindreColArray_K& out, void** cursor, const char* owner) {
  if (!ReadCount(out, cursor, kCylindreColRecord, owner, "collision cylinders")) return false;
  for (long i = 0; i < out.GetSize(); ++i) {
    unsigned char b[kCylindreColRecord];
    *cursor = Sys_K::MemCpyFrom(b, *cursor, kCylindreColRecord);
    BlockReader_K in{b};
    Cylindre_K& c = out[i].cyl;
    c.base.x = in.F32();
    c.base.y = in.F32();
    c.base.z = in.F32();
    c.height = in.F32();
    c.axis.x = in.F32();
    c.axis.y = in.F32();
    c.axis.z = in.F32();
    // Stored between the axis and the radius, so it has to be read to reach the radius: nine
    // floats and two words make up the 44 bytes.
    c.spare = in.F32();
    c.radius = in.F32();
    out[i].flags = in.U32();
    out[i].name.id = in.U32();
  }
  return true;
}

bool LoadSphereColNode(SphereColNode_K*& out, void** cursor, const char* owner) {
  out = nullptr;
  uint32_t present = 0;
  if (!ReadU32(present, cursor)) {
    ConsoleSink_K::PrintErrorString(0, "%s: the sphere tree is cut off", owner);
    return false;
  }
  // A zero word is a success with no node, so a caller has to test out as well as the result.
  if (!present) return true;
  constexpr unsigned long kSize = 28;
  // Checked before the allocation, so a short record leaves out null and nothing to free.
  if (Room(*cursor) < kSize) {
    ConsoleSink_K::PrintErrorString(0, "%s: the sphere tree is cut off", owner);
    return false;
  }
  unsigned char b[kSize];
  *cursor = Sys_K::MemCpyFrom(b, *cursor, kSize);
  BlockReader_K in{b};
  out = K_NEW("SphereColNode") SphereColNode_K;
  // A stored 0xFFFFFFFF becomes -1 here, a negative index, which means the node itself.
  out->bone = static_cast<int32_t>(in.U32());
  ReadSphere(in, out->sphere);
  out->flags = in.U32();
  out->name.id = in.U32();
  return true;
}
