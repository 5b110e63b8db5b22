#pragma once
// A zone map over the ground plane: polygonal zones bordered by edges between
// shared corners, each zone with a height, and a coarse grid listing per cell
// the zones that may cover it. Its question is which zone a position lies in.
// Occluders and camera zones are built on it and keep their own data in the
// spare words, zone fields and links it loads.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/Object_K.h"

class Bitmap_K;

// An edge: two corner indices.
struct CornerSpline {
  uint16_t first;
  uint16_t second;
};

struct SplineZone {
  enum : uint16_t { STATE_ARMED = 0x1, STATE_RESET = 0x2 };
  float height;
  int16_t nbEdges;
  uint16_t firstEdge;  // position in the edge list
  uint16_t spare0;
  // Bit j set: border edge j runs from its first corner to its second.
  uint16_t direction;
  uint16_t spare1;
  uint16_t state;
};

struct SplineZoneLink {
  uint32_t words[3];
};

// A grid cell: how many zones it lists and where in the zone list they start.
struct SplineZoneVoxel_K {
  int16_t count;
  uint16_t first;
};

// The reference grid of a zone map.
class SplineZoneSead_K : public MemObject_K {
 public:
  static constexpr unsigned long kHeaderSize = 36;

  // The number of zones the cell under (x, z) lists, with their indices in
  // *zones; 0 outside the grid or for an empty cell.
  short IsRef(const Vec2f& point, unsigned short** zones);
  void Clean();

  float originX = 0.0f;
  float originZ = 0.0f;
  float spare[2] = {0.0f, 0.0f};
  float invExtentX = 0.0f;
  float invExtentZ = 0.0f;
  uint32_t word = 0;
  int32_t width = 0;
  int32_t height = 0;
  DynArray_K<SplineZoneVoxel_K, 32, 0, 0, 4> cells;
  DynArray_K<unsigned short, 32, 0, 0, 4> zoneList;
};

class SplineZone_K : public Object_K {
 public:
  static BaseObject_K* NewObject();
  SplineZone_K();

  // A record that does not hold together, or whose indices name nothing in
  // it, is reported and leaves the map empty.
  void Load(void** cursor) override;
  void Clean() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  // Zones armed with state 0x1 take 0x2.
  virtual void Reset();
  // Every edge as a black line: a corner (x, z) goes to
  // ((x - centre.x + radius) * scale.x, (z - centre.z + radius) * scale.y).
  virtual void DrawBitmap(Bitmap_K* bitmap, const Sphere_K& area, const Vec2f& scale);

  // The zone containing the position; among several, the one whose height
  // lies the least above it, else the first the grid cell lists. False with -1
  // when none does.
  bool GetZone(const Vec3f& position, long& index);
  // Whether the zone's border encloses (x, z), half-open along z.
  bool IsInZone(long zone, const Vec3f& position) const;

  const uint32_t* GetWords() const { return words_; }
  const DynArray_K<Vec3f, 32, 0, 0, 32>& GetCorners() const { return corners_; }
  const DynArray_K<CornerSpline, 32, 0, 0, 4>& GetEdges() const { return edges_; }
  DynArray_K<SplineZone, 32, 0, 1, 4>& GetZones() { return zones_; }
  const DynArray_K<SplineZone, 32, 0, 1, 4>& GetZones() const { return zones_; }
  SplineZoneSead_K& GetSead() { return sead_; }
  const DynArray_K<unsigned short, 32, 0, 0, 4>& GetEdgeList() const { return edgeList_; }
  const DynArray_K<SplineZoneLink, 32, 0, 0, 4>& GetZoneLinks() const { return links_; }

 protected:
  uint32_t words_[4] = {0, 0, 0, 0};
  DynArray_K<Vec3f, 32, 0, 0, 32> corners_;
  DynArray_K<CornerSpline, 32, 0, 0, 4> edges_;
  DynArray_K<SplineZone, 32, 0, 1, 4> zones_;
  SplineZoneSead_K sead_;
  DynArray_K<unsigned short, 32, 0, 0, 4> edgeList_;
  DynArray_K<SplineZoneLink, 32, 0, 0, 4> links_;

  // Empties every array and the grid.
  void Empty();
};
