#pragma once
// Name id: every name in the engine (classes, resources, nodes, commands,
// keywords) is kept and compared as a 32-bit id of its text, taken without
// regard to the case of A to Z. The texts themselves are not kept. 0 means
// no name.
//
// The id runs the right-shifting update over the most-significant-bit-first
// CRC-32 table with no final inversion, so it is not the common CRC-32 and no
// library CRC can stand in for it. The tables are compile-time constants:
// ids can be computed in static initialisers and in constant expressions.
#include <array>
#include <cstdint>

namespace name_k_detail {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  return table;
}

constexpr std::array<unsigned char, 256> MakeLowerTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  return table;
}

}  // namespace name_k_detail

// The CRC table of the polynomial 0x04C11DB7, most significant bit first.
inline constexpr std::array<uint32_t, 256> gNameCrcTable = name_k_detail::MakeCrcTable();
// Maps A to Z onto a to z and leaves every other byte as it is.
inline constexpr std::array<unsigned char, 256> gNameLowerTable = name_k_detail::MakeLowerTable();

class Name_K {
 public:
  constexpr Name_K() = default;
  constexpr Name_K(const char* text) : id(GetID(text, 0)) {}
  static constexpr Name_K FromID(uint32_t value) {
    Name_K name;
    name.id = value;
    return name;
  }

  // Id of a zero-terminated text; a null or empty text gives the seed.
  static constexpr uint32_t GetID(const char* text, uint32_t seed = 0) {
    uint32_t value = seed;
    if (!text) return value;
    for (; *text; ++text) {
      const unsigned char c = gNameLowerTable[static_cast<unsigned char>(*text)];
      value = (value >> 8) ^ gNameCrcTable[(value ^ c) & 0xFF];
    }
    return value;
  }
  // Checksum of length bytes (also of the save slots); the bytes are folded
  // like the letters of a text. Zero bytes give the seed.
  static uint32_t GetID(const void* bytes, uint32_t length, uint32_t seed);

  constexpr bool IsNull() const { return id == 0; }
  constexpr bool operator==(const Name_K& other) const = default;

  uint32_t id = 0;
};

// Comparison for sorting arrays of Name_K with qsort: -1 when the id at a is
// below the id at b, otherwise 1 (never 0).
int Name_KSortingFunction(const void* a, const void* b);
