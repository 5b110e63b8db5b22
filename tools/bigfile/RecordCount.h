#pragma once
// The count a writer stores before a list: the list's own size, or the
// override a test gives to write a record whose count lies.
#include <cstddef>
#include <cstdint>

namespace record_count {

inline uint32_t Count(std::size_t n, int64_t override) {
  return override >= 0 ? static_cast<uint32_t>(override) : static_cast<uint32_t>(n);
}

}  // namespace record_count
