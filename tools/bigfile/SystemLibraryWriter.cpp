/*
 * Serialises a list of element ids as a count word followed by the ids. Names are first turned
 * into ids, and both Data overloads end in DataWithCount, which writes the count it is given
 * without comparing it with the list.
 */
#include "tools/bigfile/SystemLibraryWriter.h"

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> SystemLibraryWriter::DataWithCount(uint32_t count, const std::vector<uint32_t>& ids) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  b.U32(count);
  for (uint32_t id : ids) b.U32(id);
  return out;
}

std::vector<uint8_t> SystemLibraryWriter::Data(const std::vector<uint32_t>& ids) {
  return DataWithCount(static_cast<uint32_t>(ids.size()), ids);
}

std::vector<uint8_t> SystemLibraryWriter::Data(const std::vector<std::string>& names) {
  std::vector<uint32_t> ids;
  for (const std::string& n : names) ids.push_back(BigFileWriter::Id(n));
  return Data(ids);
}
