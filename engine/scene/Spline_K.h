#pragma once
// A level's path: a chain of cubic Bezier segments along which characters,
// cameras and missions move. Positions are addressed by a ratio from 0 to 1 of
// the total arc length; each segment keeps eight chord lengths so that a ratio
// turns into a curve parameter without solving for arc length. Loaded from a
// resource record or built at run time through a list of points; never drawn
// and never in the collision grid.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/Object_K.h"

class Node_KHdl;

// One chord of a segment: the curve's points at its two parameters.
struct SplineStep {
  Vec3f start;
  Vec3f end;
  float length;
};

// One cubic segment: indices into the spline's points and the chord table.
struct Spline {
  static constexpr int kNbStep = 8;
  uint16_t start;
  uint16_t end;
  uint16_t control1;
  uint16_t control2;
  uint32_t unused;
  float length;
  SplineStep steps[kNbStep];
};

using SplinePointArray_K = DynArray_K<Vec3f, 32, 0, 0, 32>;

class Spline_K : public Object_K {
 public:
  // An object flag of the kind, cleared by Clean.
  enum : uint32_t { OF_SPLINE_STATE = 0x200000 };
  static constexpr unsigned long kRecordSize = 240;
  static constexpr unsigned long kTailSize = 20;

  static BaseObject_K* NewObject();
  Spline_K();

  // Points, segments, then the four spare words and the total length. A
  // record that does not hold together is reported and leaves the spline
  // empty.
  void Load(void** cursor) override;
  void Clean() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;

  // The local position at the ratio; returns the distance from the start of
  // the segment used. An empty spline returns 0 and leaves result alone.
  float GetValueOnTrack(float ratio, Vec3f& result) const;
  // The same in world space through the node; the distance in world units.
  // A node that does not resolve carries the spline unchanged.
  float GetValueOnTrack(const Node_KHdl& node, float ratio, Vec3f& result) const;
  // A position on the straight line beyond the first end (ratio below 0) or
  // the last end, at the distance asked past it; returns that distance.
  float GetValueOutTrack(float ratio, Vec3f& result) const;
  // The segment at the ratio; -1 without segments or for a negative ratio.
  long GetSplineId(float ratio) const;
  float GetBestLength(const Node_KHdl& node) const;
  bool GetSplineExtremity(const Node_KHdl& node, Vec3f& first, Vec3f& last) const;

  // Segments through the points (at least two).
  void BuildSpline(const SplinePointArray_K& points);
  // Recomputes one segment's chords and length; the total is left alone.
  void CalcLength(long segment);
  // Arc length of the cubic a t^3 + b t^2 + c t + d from 0 to t on eight chords.
  static float CalcSplineLen(Vec3f& a, Vec3f& b, Vec3f& c, Vec3f& d, float t);
  // The ratio of the point of segments first..last nearest to the position,
  // sampling each segment with steps chords and keeping ratios within
  // [minRatio, maxRatio]; a later tie wins.
  float GetTrackRatioFromNearestPoint(const Vec3f& position, float& bestDist, unsigned long& segment,
                                      Vec3f& nearest, long first, long last, unsigned long steps, float minRatio,
                                      float maxRatio) const;

  // The curve point of a segment at parameter t.
  Vec3f Evaluate(long segment, float t) const;

  const SplinePointArray_K& GetPoints() const { return points_; }
  const DynArray_K<Spline, 32, 0, 1, 4>& GetSplines() const { return splines_; }
  long GetNbSpline() const { return splines_.GetSize(); }
  float GetTotalLength() const { return totalLength_; }
  const uint32_t* GetWords() const { return words_; }

 protected:
  SplinePointArray_K points_;
  DynArray_K<Spline, 32, 0, 1, 4> splines_;
  uint32_t words_[4] = {0, 0, 0, 0};
  float totalLength_ = 0.0f;

 private:
  // The segment holding arc length v and v made relative to its start.
  long FindSegment(float& v) const;
  void Empty();
};
