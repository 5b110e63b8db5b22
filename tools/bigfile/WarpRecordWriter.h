#pragma once
// Writes warp records: six face links, the scene root link, the animation
// links and the 112-byte warp block (flags, eight corners, three values).
#include <cstdint>
#include <vector>

struct WarpRecord {
  uint32_t faces[6] = {0, 0, 0, 0, 0, 0};
  uint32_t root = 0;
  std::vector<uint32_t> anims;
  uint32_t flags = 0;
  float corners[8][3] = {};
  float values[3] = {1.0f, 0.0f, 50.0f};
};

class WarpRecordWriter {
 public:
  static void Write(const WarpRecord& record, std::vector<uint8_t>& out);
  static std::vector<uint8_t> Write(const WarpRecord& record);
};
