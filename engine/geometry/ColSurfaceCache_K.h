#pragma once
// The program-wide cache of patch tessellations for collision. Collision never
// tests a curved patch directly: the patch is sampled on demand on an
// (L + 1) x (L + 1) grid at the collision level of detail L, with the quad
// spheres, triangle normals and edge vectors the contact tests need, into one
// of 50 slots kept in recency order; a query asks for a patch's slot right
// before testing it. A patch's cache slot field names the slot that holds it;
// the slot's list element names the surface and patch back.
//
// The recency list is threaded through 52 elements: element 0 is the head,
// element 51 the tail, element s + 1 stands for slot s; most recent first.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"

class Surface_K;

// Who holds a slot: the surface and its patch number (0xFFFF: nothing).
struct CacheStateLRU_K {
  Surface_K* owner = nullptr;
  uint16_t patch = 0xFFFF;
};

// A recency list threaded through an array by indices.
template <class State, class Index>
struct LRU_K {
  struct List_Ele : State {
    Index prev = 0;
    Index next = 0;
  };
};

class BaseColSurfaceCache_K : public MemObject_K {
 public:
  static constexpr long kDefaultLod = 3;
  explicit BaseColSurfaceCache_K(long lod) : lod_(lod) {}
  virtual ~BaseColSurfaceCache_K() = default;
  long GetLodCollision() const { return lod_; }

 protected:
  long lod_;
};

class ColSurfaceCache_K : public BaseColSurfaceCache_K {
 public:
  using Element = LRU_K<CacheStateLRU_K, uint16_t>::List_Ele;
  static constexpr uint16_t kNone = 0xFFFF;
  static constexpr long kNbSlots = 50;
  static constexpr long kHead = 0;
  static constexpr long kTail = kNbSlots + 1;

  explicit ColSurfaceCache_K(long lod = kDefaultLod);

  // Takes the least recently used slot for the patch, evicting the patch that
  // held it (whose slot field becomes 0xFFFF), and makes it the most recent.
  uint16_t GetFreeEntry(Surface_K* surface, uint16_t patch);
  // Makes the slot the most recent.
  void Touch(uint16_t slot);
  // Frees the slot when it is the surface's; its place in the list stays.
  void Release(const Surface_K* surface, uint16_t slot);
  // Whether the slot holds that patch of that surface.
  bool Holds(uint16_t slot, const Surface_K* surface, uint16_t patch) const;

  Vec4f* GetSlot(uint16_t slot) { return storage_.GetArrayPtr() + static_cast<long>(slot) * perSlot_; }
  long GetVectorsPerSlot() const { return perSlot_; }
  const Element& GetElement(long i) const { return list_[i]; }

 private:
  void Unlink(long e);
  void InsertFront(long e);

  DynArray_K<Element, 52, 0, 0, 4> list_;
  long perSlot_;
  DynArray_K<Vec4f, 32, 0, 0, 16> storage_;
};
