#pragma once
// Writes the data record of a spline (what follows its object header): the
// points, the 240-byte segments with their eight chords, the four spare words
// and the total length. Chords and lengths left unset are measured from the
// points as the engine measures them; counts can be overridden to make bad
// records.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct SplineSegmentRecord {
  uint16_t start = 0, end = 1, control1 = 0, control2 = 0;
  uint32_t unused = 0;
  // Step k: start point, end point, length. Measured when unset.
  std::optional<std::array<std::array<float, 7>, 8>> steps;
  std::optional<float> length;
};

struct SplineRecord {
  std::vector<std::array<float, 3>> points;
  std::vector<SplineSegmentRecord> segments;
  uint32_t words[4] = {0, 0, 0, 0};
  // The sum of the segment lengths when unset.
  std::optional<float> totalLength;
  int64_t pointCountOverride = -1;
  int64_t segmentCountOverride = -1;

  // A segment from point a to point b with the two control points appended.
  void AddSegment(uint16_t a, uint16_t b, const std::array<float, 3>& control1,
                  const std::array<float, 3>& control2);
};

class SplineRecordWriter {
 public:
  static constexpr std::size_t kSegmentSize = 240;
  static void Write(const SplineRecord& record, std::vector<uint8_t>& out);
  static std::vector<uint8_t> Write(const SplineRecord& record);
};
