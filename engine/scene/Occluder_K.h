#pragma once
// A ground-plane occluder: a zone map whose zone borders are walls and
// openings. From a camera it computes the occluded frustum, the camera's view
// in the x-z plane as a star-shaped outline around the eye cut back behind the
// walls, and the zones left visible; the display grid then asks whether a cell
// is wholly hidden. The same openings give sound its path around the walls.
//
// Zone fields the occluder reads (the zone map leaves them to it):
//  - the zone's kind word (its first spare half-word): two bits per border
//    edge, lowest pair first (edges past the eighth are of kind 0): 0 nothing,
//    bit 0 an opening, bit 1 a wall;
//  - the zone's flag word (its second spare half-word): bit 0 its edges are
//    never marked as done, bit 1 an opening into it hides like a wall;
//  - the neighbour record of border edge j is the link at the edge's position
//    in the edge list (first edge + j); its first word is the zone beyond.
// The record's trailing bytes are the visibility table (big-endian words) that
// nodes index with their grid mark: at an index, a count and then that many
// visible-zone bit numbers (zone + 2); a node is hidden when all are cleared.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/scene/SplineZone_K.h"

class Occluder_K;
class Camera_K;
class Camera_KHdl;
struct Track_K;

class Occluder_KHdl : public BaseObject_KHdl {
 public:
  Occluder_KHdl() = default;
  Occluder_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Occluder_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

using Float2DArray_K = DynArray_K<float, 32, 0, 0, 4>;

// The camera's view in the ground plane (x, z as the two coordinates of
// Vec2f). Point 0 is the eye, points 1 .. nbPts - 1 the outline in fan order,
// with a copy of point 0 kept after the last to close it.
class OccludedFrustum_K {
 public:
  static constexpr long kMaxPts = 96;

  // The crossings of the outline's edges (the closing one included) with the
  // line x = value (their y values) or y = value (their x values), ascending.
  void GetPtsOnLineX(float x, Float2DArray_K& out) const;
  void GetPtsOnLineY(float y, Float2DArray_K& out) const;
  // Rewrites the closing point, the edge vectors and the fan parameters.
  void Close();
  // The fan parameter of the ray from the eye through p; false when p lies
  // behind the eye's fan (the parameter is then left unset).
  bool FanParam(const Vec2f& p, float& t) const;
  // The ground rectangle of the outline's points.
  void GetBounds(Vec2f& min, Vec2f& max) const;

  Vec2f dir{0, 1};
  Vec2f pts[kMaxPts + 1] = {};
  float param[kMaxPts + 1] = {};
  Vec2f edge[kMaxPts + 1] = {};
  float camPos[3] = {0, 0, 0};
  float camTarget[3] = {0, 0, 0};
  long nbPts = 0;
  Vec2f refStart{0, 0};
  Vec2f refDir{0, 0};
  uint8_t active = 0;
};

// One wall seen from the eye: its two ends (the edge's end first), then the
// sort key and the end of its fan interval.
struct OccludeSeg_K {
  Vec2f a, b;
  float key, second;
};

class Occluder_K : public SplineZone_K {
 public:
  static constexpr long kMaxSegs = 512;
  static constexpr long kMaxZoneStack = 1024;
  static constexpr long kMaxTrackPaths = 118;
  static constexpr long kMaxTrackPoints = 190;
  // What Occlusion answers when no wall closes the view off: past any far.
  static constexpr float kNoClosing = 1e10f;

  static BaseObject_K* NewObject();
  Occluder_K();
  ~Occluder_K() override;

  // The zone map, the occluding edges, then the visibility table's bytes.
  void Load(void** cursor) override;
  void Clean() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  virtual void DrawZone(DrawInfo_K&) {}
  virtual void DrawPath(DrawInfo_K&) {}

  // The size of a camera's visible-cell set: one bit per zone plus two.
  long GetNbCells() const { return zones_.GetSize() + 2; }

  // The occluded frustum and the visible-zone bits for a camera; the distance
  // at which the view is closed off, kNoClosing when nothing occludes, -1 when
  // the camera is in no zone (the frustum is then inactive).
  float Occlusion(const Camera_KHdl& camera, OccludedFrustum_K& frustum, BitArray_K& cells);
  float Occlusion(Camera_K& camera, OccludedFrustum_K& frustum, BitArray_K& cells);

  static bool IsPtInFrs(const OccludedFrustum_K& frs, const Vec2f& p, int& sector);
  static bool IsOccludedRect(const OccludedFrustum_K& frs, const Vec2f& min, const Vec2f& max);
  static bool IsOccludedSphere(const OccludedFrustum_K& frs, const Sphere_K& sphere);
  bool IsZoneInFrustrum(const OccludedFrustum_K& frs, long zone);
  static bool IsSegInFrsPtsOut(const OccludedFrustum_K& frs, const Vec2f& a, const Vec2f& b);
  static bool HalfSegInterSeg(const Vec2f& s0, const Vec2f& s1, const Vec2f& start, const Vec2f& unused,
                              const Vec2f& dir, Vec2f& out);
  // Appends an outline point; false when the outline is full (96 points).
  static bool AddPtInFrs(OccludedFrustum_K& frs, const Vec2f& p, float& maxDepth);
  // Gathers, from a start zone, the walls the view meets, writing them from
  // *out on and advancing it; stops writing at end. Returns false when walls
  // had to be dropped for want of room.
  bool GetFrustrumOccludeSegment(const OccludedFrustum_K& view, long zone, OccludeSeg_K** out, OccludeSeg_K* end);
  // Cuts a view behind walls; false when the cut outline would not fit in 96
  // points (the result is then the view itself). maxDepth receives the
  // deepest outline point along the view direction.
  static bool GetOccludedFrustrum(OccludedFrustum_K& result, const OccludedFrustum_K& view, OccludeSeg_K* walls,
                                  long count, float& maxDepth);
  static void Fast_QSort(int count, OccludeSeg_K** list);

  // The path of a sound from a (whose zone is given) to b around the walls;
  // the track's factor becomes that path over its distance, at least 1.
  long OccludeTrack(const Vec3f& a, const Vec3f& b, long& zoneA, Track_K& track, long unused);

  // The visibility table the display grid reads; null when there is none.
  const int32_t* GetVisibilityTable(long& size) const {
    size = table_.GetSize();
    return size ? table_.GetArrayPtr() : nullptr;
  }
  const DynArray_K<unsigned long>& GetOccludingEdges() const { return occludingEdges_; }
  // The zone beyond border edge j of a zone, -1 when the record names none.
  long GetNeighbour(long zone, long j) const;
  // The kind (0 to 3) of border edge j of a zone.
  static unsigned GetEdgeKind(const SplineZone& z, long j) { return j < 8 ? (z.spare0 >> (2 * j)) & 3u : 0u; }

 private:
  bool PointIn(const OccludedFrustum_K& frs, long corner);
  void BuildView(Camera_K& camera, OccludedFrustum_K& view) const;
  void ReportOnce(uint32_t& frame, const char* what);

  DynArray_K<unsigned long> occludingEdges_;
  BitArray_K zoneMarks_;
  BitArray_K edgeMarks_;
  DynArray_K<int32_t, 32, 0, 0, 4> table_;
  BitArray_K pointTested_;
  BitArray_K pointInside_;
  float noClosing_ = kNoClosing;
  uint32_t segReport_ = ~0u, ptsReport_ = ~0u, stackReport_ = ~0u;
};
