#pragma once
// Ground-plane grids of a world and the query zones filled from them. A grid
// cuts one rectangle of the x-z plane into width x height cells; every node
// that takes part is listed in each cell under the square around its world
// bounding sphere, in entries taken from a pool. A query never walks the
// scene: it fills a SeadZone_K, a buffer the caller provides, with each node
// under a ground rectangle at most once (a mark bit in the node's flags keeps
// out duplicates), then tests only those.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/geometry/Segment_K.h"

class Node_K;
class SpatialNode_K;
class Object_K;
class ObjectDatas_K;
class SeadZone_K;

// The world of a zone as the zone sees it: its permanent node, which every
// zone it fills lists.
class SeadWorld_K {
 public:
  virtual SpatialNode_K* GetPermanentNode() = 0;

 protected:
  ~SeadWorld_K() = default;
};

// The cells of one grid that hold a node: first column, first row, column
// after the last, row after the last; all -1 when none.
struct Rect_K {
  int16_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  bool IsNone() const { return x0 == -1 && y0 == -1 && x1 == -1 && y1 == -1; }
  void SetNone() { x0 = y0 = x1 = y1 = -1; }
  bool operator==(const Rect_K&) const = default;
};

// One pool entry: in exactly one cell's list, or on the free list.
struct SeadEntry_K {
  int32_t next = -1;      // in the cell's list
  int32_t previous = -1;  // in the cell's list; -1 for the cell's first
  int32_t link = -1;      // the node's next entry, or the next free entry
  int32_t cell = -1;      // -1 while free
  SpatialNode_K* node = nullptr;
};

// One record of a zone; spatial is node as the geometry sees it.
struct SeadZoneData_K {
  int32_t valid;
  ObjectDatas_K* datas;
  Node_K* node;
  Object_K* object;
  SpatialNode_K* spatial;
};

class SeadHandle_K : public MemObject_K {
 public:
  // Size of the stored header, before the cell and entry arrays.
  static constexpr unsigned long kHeaderSize = 40;
  static constexpr unsigned long kEntrySize = 20;

  SeadHandle_K();
  virtual ~SeadHandle_K();
  SeadHandle_K(const SeadHandle_K&) = delete;
  SeadHandle_K& operator=(const SeadHandle_K&) = delete;

  // The stored grid; checked, and refused with a console message when its
  // counts do not hold together.
  virtual void Load(void** cursor);
  // Resolves the entries' nodes; a grid whose lists do not hold together is
  // rebuilt from its nodes.
  virtual void EndLoad();

  // An empty grid of width x height cells over the rectangle (tools, tests).
  bool Init(const Vec2f& origin, const Vec2f& maxCorner, long width, long height);

  bool GetGridRect(const Vec2f& min, const Vec2f& max, Rect_K& rect) const;
  long GetFreeEntry();
  long DoRef(long cell, long chain, SpatialNode_K* node);
  // (Re)registers the node with its chain head and rectangle in this grid.
  void Ref(long& chain, SpatialNode_K* node, Rect_K& rect);
  void UnRef(long& chain, Rect_K& rect);
  // Lists the nodes under the zone's rectangle; returns the zone's count.
  long SetZone(SeadZone_K& zone, unsigned long required, unsigned long excluded) const;
  void GetSize(Vec2f& origin, Vec2f& maxCorner) const {
    origin = origin_;
    maxCorner = max_;
  }

  long GetWidth() const { return width_; }
  long GetHeight() const { return height_; }
  long GetFreeHead() const { return freeHead_; }
  long GetFreeCount() const { return freeCount_; }
  const Vec2f& GetInvSize() const { return invSize_; }
  long GetCellCount() const { return cells_.GetSize(); }
  long GetCell(long i) const { return cells_[i]; }
  long GetEntryCount() const { return entries_.GetSize(); }
  const SeadEntry_K& GetEntry(long i) const { return entries_[i]; }
  // Whether the node has an entry in the cell.
  bool IsInCell(long cell, const SpatialNode_K* node) const;
  // Whether every list and the free list hold together.
  bool IsConsistent() const;

  uint8_t active = 0;

 protected:
  // Which of a node's two chain heads and rectangles belong to this grid.
  bool display_ = false;
  long& ChainOf(SpatialNode_K* node) const;
  Rect_K& RectOf(SpatialNode_K* node) const;

  Vec2f origin_{0, 0};
  Vec2f max_{0, 0};
  Vec2f invSize_{0, 0};
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t freeHead_ = -1;
  int32_t freeCount_ = 0;
  DynArray_K<int32_t, 32, 0, 0, 4> cells_;
  DynArray_K<SeadEntry_K, 16, 0, 0, 4> entries_;

 private:
  bool Grow();
  void Empty(bool keepCells);
  bool OwnsChain(long chain, const SpatialNode_K* node) const;
  void Rebuild();
  // Name ids of the entries' nodes between Load and EndLoad.
  DynArray_K<uint32_t, 32, 0, 0, 4> nodeIds_;
};

class SeadZone_K : public MemObject_K {
 public:
  SeadZone_K();
  SeadZone_K(SeadZoneData_K* storage, long capacity, unsigned long required, unsigned long excluded);
  ~SeadZone_K();
  SeadZone_K(const SeadZone_K&) = delete;
  SeadZone_K& operator=(const SeadZone_K&) = delete;

  // Gives a zone its storage and masks; returns the write position to the start.
  void Init(SeadZoneData_K* storage, long capacity, unsigned long required, unsigned long excluded);
  void SetWorld(SeadWorld_K* world) { world_ = world; }
  SeadWorld_K* GetWorld() const { return world_; }
  void SetSeadFlag(unsigned long mark);
  unsigned long GetSeadFlag() const { return mark_; }
  void Flush();
  void SetZone(const Vec2f& min, const Vec2f& max);
  void ValidZone(SeadHandle_K& grid, const Vec2f& min, const Vec2f& max);
  void ValidSegment(SeadHandle_K& grid, const Segment_K& segment);
  SeadZoneData_K* AddNode(SpatialNode_K* node);

  long GetCount() const { return count_; }
  long GetCapacity() const { return capacity_; }
  SeadZoneData_K& operator[](long i) { return storage_[i]; }
  const SeadZoneData_K& operator[](long i) const { return storage_[i]; }
  const Vec2f& GetMin() const { return min_; }
  const Vec2f& GetMax() const { return max_; }
  unsigned long GetRequired() const { return required_; }
  unsigned long GetExcluded() const { return excluded_; }
  bool IsSet() const { return set_; }

  static long SeadZonesCount;

 private:
  friend class SeadHandle_K;
  void AddPermanentNode();
  // Valid words of every record against the circle around the rectangle.
  void Revalidate();
  // Reported once per frame: further nodes are dropped.
  void ReportFull() const;
  void Construct();

  Vec2f min_{0, 0};
  Vec2f max_{0, 0};
  unsigned long required_ = 0;
  unsigned long excluded_ = 0;
  unsigned long mark_ = 2;
  long count_ = 0;
  long capacity_ = 0;
  SeadZoneData_K* storage_ = nullptr;
  SeadZoneData_K* write_ = nullptr;
  SeadWorld_K* world_ = nullptr;
  bool set_ = false;
};
