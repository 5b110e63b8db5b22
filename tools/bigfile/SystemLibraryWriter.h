#pragma once
// Writes the data of the system libraries: a node library (".TGAMEOBJ") or a
// material library (".TOTEMBITMAP") is a count n and the n element name ids,
// big-endian 32-bit words.
#include <cstdint>
#include <string>
#include <vector>

class SystemLibraryWriter {
 public:
  static std::vector<uint8_t> Data(const std::vector<uint32_t>& ids);
  static std::vector<uint8_t> Data(const std::vector<std::string>& names);
  // A count that claims more elements than the ids that follow.
  static std::vector<uint8_t> DataWithCount(uint32_t count, const std::vector<uint32_t>& ids);
};
