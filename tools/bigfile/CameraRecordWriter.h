#pragma once
// Writes camera records: the object header of the link stream, then the data
// the camera reads (field of view, roll, the target node's name id), all
// big-endian.
#include <cstdint>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"

struct CameraRecord {
  ObjectHeaderRecord header;
  float fov = 0.872665f;
  float roll = 0.0f;
  uint32_t targetNode = 0;  // name id, 0 for none
  // Stops the data after this many bytes when set, to make short records.
  int64_t truncateData = -1;
};

class CameraRecordWriter {
 public:
  static constexpr std::size_t kDataSize = 12;
  static std::vector<uint8_t> LinkStream(const CameraRecord& record);
  static std::vector<uint8_t> Data(const CameraRecord& record);
};
