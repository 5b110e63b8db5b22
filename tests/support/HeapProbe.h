#pragma once
// Finds the header of an engine heap block from its data pointer, for tests
// that break a header on purpose. Blocks are at least 16-byte aligned on this
// host: the word before the data is the alignment pad when small, else the
// header's link word.
#include <cstddef>
#include <cstdint>

inline uint32_t* BlockHeaderOf(void* p) {
  const uint32_t before = static_cast<uint32_t*>(p)[-1];
  const std::size_t pad = before <= 12 ? before : 0;
  return reinterpret_cast<uint32_t*>(static_cast<char*>(p) - pad) - 2;
}

// Sets the engine heap up anew over a main arena of the given size. Only for
// the start of a test: blocks still live in the old heap are lost.
void UseHeapOf(std::size_t bytes);
