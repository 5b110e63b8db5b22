/*
 * Builds the two sections of a camera record: an object header whose type is forced to 7 whatever
 * the caller set, and the big-endian data, which truncateData may shorten.
 */
#include "tools/bigfile/CameraRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> CameraRecordWriter::LinkStream(const CameraRecord& record) {
  ObjectHeaderRecord header = record.header;
  header.type = 7;
  return WriteObjectHeader(header);
}

std::vector<uint8_t> CameraRecordWriter::Data(const CameraRecord& record) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  b.F32(record.fov);
  b.F32(record.roll);
  b.U32(record.targetNode);
  if (record.truncateData >= 0 && static_cast<std::size_t>(record.truncateData) < out.size())
    out.resize(static_cast<std::size_t>(record.truncateData));
  return out;
}
