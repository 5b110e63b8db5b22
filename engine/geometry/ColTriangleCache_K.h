#pragma once
// The program's cache of world-space collision triangles that meshes and
// patch surfaces cut for the physics: 1,024 prepared triangles shared by up
// to 256 entries, one per (node, leaf or patch) key pair, reused until a
// colliding key pair or a shortage of triangles evicts them. An entry keeps
// its triangles after its node moves.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/geometry/CollisionFastTriangle_K.h"

// A triangle handed to the physics, with its collision flag word.
struct TriangleFlag_K : CollisionFastTriangle_K {
  uint32_t flags = 0;
};

class ColTriangleCache_K : public MemObject_K {
 public:
  static constexpr long kNbTriangles = 1024;
  static constexpr long kNbHash = 8192;
  static constexpr long kNbEntries = 256;
  static constexpr uint16_t kNoEntry = 0xFFFF;

  // A triangle of the cache; next links it to the next record of its list
  // (-1 ends it).
  struct Record : CollisionFastTriangle_K {
    int32_t next;
  };
  struct Entry {
    uint32_t key1;
    uint32_t key2;
    int32_t first;  // the entry's first record, -1 when it holds nothing
  };

  virtual ~ColTriangleCache_K() = default;

  // Sizes the tables and empties them: no entry answers, and the free list
  // holds every record in order.
  void Flush();
  // Key 1 is the node's name id; key 2 a 32-bit word naming the leaf or
  // patch within the node's object, an offset rather than an address (the
  // hash drops its two low bits). Null when the pair holds nothing.
  Entry* Get(uint32_t key1, uint32_t key2);
  // A new entry for the pair with count records linked from its first,
  // evicting what the pair's hash slot names, what the ring hands out next,
  // and then the oldest entries until the free list is long enough. Null,
  // with nothing changed, for a count beyond the cache's records: the caller
  // lists nothing for that piece and reports it.
  Entry* GetNew(uint32_t key1, uint32_t key2, uint32_t count);
  // Record i, or null beyond the records.
  Record* GetTri(long i);

  uint32_t GetFreeCount() const { return freeCount_; }
  int32_t GetFreeHead() const { return freeHead_; }
  uint32_t GetOldest() const { return oldest_; }
  uint32_t GetNext() const { return next_; }
  uint32_t Hash(uint32_t key1, uint32_t key2) const { return ((key1 + key2) >> 2) & hashMask_; }

 private:
  bool Ready() const;
  void Evict(uint32_t entry);

  uint32_t freeCount_ = 0;
  int32_t freeHead_ = -1;
  DynArray_K<Record, 32, 0, 0, 16> triangles_;
  DynArray_K<uint16_t, 32, 0, 0, 4> hash_;
  uint32_t oldest_ = 0;
  uint32_t next_ = 0;
  DynArray_K<Entry, 32, 0, 0, 4> entries_;
  uint32_t hashMask_ = kNbHash - 1;
  uint32_t ringMask_ = kNbEntries - 1;
};

// The listing prefilter: whether the sphere reaches the front of the
// triangle (wholly behind it is refused too in contact mode 1), lies within
// its bounding sphere, and touches an enabled triangle by the penetration
// test (measured as for a centre on the plane).
bool SphereVsFastTriPen(const Sphere_K& sphere, const CollisionFastTriangle_K& tri, PENETRATION& pen, bool testOnly);
