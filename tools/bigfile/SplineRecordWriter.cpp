/*
 * Serializes splines, filling in chords and lengths that the caller left unset. For each segment
 * it settles the chords first, then the length, then adds that length to the running total, which
 * goes out last. A value set by the caller therefore carries into every later sum unless that sum
 * is itself overridden.
 */
#include "tools/bigfile/SplineRecordWriter.h"

#include <cmath>

#include "tools/bigfile/RecordBytes.h"

namespace {

using P3 = std::array<float, 3>;

// An index past the end reads as the origin, so a segment with bad indices can still be measured
// and written.
P3 At(const std::vector<P3>& points, uint16_t i) { return i < points.size() ? points[i] : P3{0, 0, 0}; }

// The cubic Bezier of the segment at t, in the engine's power form.
P3 Curve(const std::vector<P3>& points, const SplineSegmentRecord& s, float t) {
  // At t = 0 the sum is S; at t = 1 the coefficients cancel to E, so the curve meets both end
  // points.
  const P3 S = At(points, s.start), C1 = At(points, s.control1), C2 = At(points, s.control2), E = At(points, s.end);
  P3 r;
  for (int i = 0; i < 3; ++i) {
    const float c = 3 * C1[i] - 3 * S[i];
    const float b = 3 * S[i] - 6 * C1[i] + 3 * C2[i];
    const float a = E[i] - S[i] + 3 * C1[i] - 3 * C2[i];
    r[i] = S[i] + c * t + b * t * t + a * t * t * t;
  }
  return r;
}

}  // namespace

void SplineRecord::AddSegment(uint16_t a, uint16_t b, const P3& control1, const P3& control2) {
  SplineSegmentRecord s;
  s.start = a;
  s.end = b;
  // Each index is taken just before its point is appended: with two points present, the controls
  // become 2 and 3. Indices are 16 bits wide, so the list must stay within 65536 points.
  s.control1 = static_cast<uint16_t>(points.size());
  points.push_back(control1);
  s.control2 = static_cast<uint16_t>(points.size());
  points.push_back(control2);
  segments.push_back(s);
}

void SplineRecordWriter::Write(const SplineRecord& r, std::vector<uint8_t>& bytes) {
  RecordBytes out{bytes};
  out.U32(r.pointCountOverride >= 0 ? static_cast<uint32_t>(r.pointCountOverride)
                                    : static_cast<uint32_t>(r.points.size()));
  for (const P3& p : r.points)
    for (float f : p) out.F32(f);
  out.U32(r.segmentCountOverride >= 0 ? static_cast<uint32_t>(r.segmentCountOverride)
                                      : static_cast<uint32_t>(r.segments.size()));
  float total = 0.0f;
  for (const SplineSegmentRecord& s : r.segments) {
    std::array<std::array<float, 7>, 8> steps{};
    if (s.steps) {
      steps = *s.steps;
    } else {
      P3 previous = At(r.points, s.start);
      // Samples at t = 0.125, 0.25 and so on to 1. Each chord starts where the last one ended, so
      // the chain has no gaps.
      for (int k = 0; k < 8; ++k) {
        const P3 next = Curve(r.points, s, (k + 1) * 0.125f);
        float d2 = 0.0f;
        for (int i = 0; i < 3; ++i) {
          steps[k][i] = previous[i];
          steps[k][3 + i] = next[i];
          d2 += (next[i] - previous[i]) * (next[i] - previous[i]);
        }
        steps[k][6] = std::sqrt(d2);
        previous = next;
      }
    }
    float length = 0.0f;
    for (const auto& step : steps) length += step[6];
    // A given length replaces the sum of the chords in the segment and in the total, but the
    // chords are written unchanged.
    if (s.length) length = *s.length;
    total += length;
    out.U16(s.start);
    out.U16(s.end);
    out.U16(s.control1);
    out.U16(s.control2);
    out.U32(s.unused);
    out.F32(length);
    for (const auto& step : steps)
      for (float f : step) out.F32(f);
  }
  for (uint32_t w : r.words) out.U32(w);
  out.F32(r.totalLength ? *r.totalLength : total);
}

std::vector<uint8_t> SplineRecordWriter::Write(const SplineRecord& record) {
  std::vector<uint8_t> bytes;
  Write(record, bytes);
  return bytes;
}
