// libFuzzer target: the unpacker fed a packed stream, with an output room
// bounded as a big file's unpack area is. Seeds: packed data of the packer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Pack_K.h"

namespace {
constexpr unsigned long kUnpackRoom = 1u << 16;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned long unpacked = 0, packed = 0;
  if (!UnPack_K::ReadHeader(data, size, unpacked, packed)) return 0;
  const unsigned long capacity = unpacked < kUnpackRoom ? unpacked : kUnpackRoom;
  // Exactly as large as asked for, so that writes past it are caught.
  std::vector<unsigned char> out(capacity ? capacity : 1);
  UnPack_K un(data, size, out.data(), capacity);
  (void)un.IsValid();
  return 0;
}
