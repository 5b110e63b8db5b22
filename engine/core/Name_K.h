#pragma once
// Interim name id until the name tables are merged: a 32-bit id computed
// from a text without regard to the case of A to Z; 0 is no name.
#include <cstdint>

class Name_K {
 public:
  Name_K() = default;
  explicit Name_K(uint32_t id) : ID(id) {}
  Name_K(const char* text) : ID(GetID(text, 0)) {}
  static uint32_t GetID(const char* text, uint32_t seed = 0);
  bool operator==(const Name_K& o) const { return ID == o.ID; }
  bool operator!=(const Name_K& o) const { return ID != o.ID; }

  uint32_t ID = 0;
};
