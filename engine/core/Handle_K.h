#pragma once
// A handle: the safe reference to an object of the handle table. The word
// holds the record index in bits 0 to 23 and the record's key in bits 24 to
// 31; 0 is the null handle. Deleting an object changes its record's key, so
// old handles stop resolving.
#include <cstdint>

class BaseObject_KHdl {
 public:
  static constexpr uint32_t kIndexMask = 0xFFFFFF;

  constexpr BaseObject_KHdl() = default;
  constexpr BaseObject_KHdl(uint32_t index, uint8_t key) : word_((uint32_t{key} << 24) | (index & kIndexMask)) {}

  // The index is read unsigned: a word taken from data can only name an
  // index in 0 .. 2^24 - 1, which the table checks against its count.
  constexpr uint32_t ID() const { return word_ & kIndexMask; }
  constexpr uint8_t Key() const { return static_cast<uint8_t>(word_ >> 24); }
  constexpr uint32_t GetWord() const { return word_; }
  constexpr void SetWord(uint32_t word) { word_ = word; }
  constexpr bool IsNull() const { return word_ == 0; }
  constexpr void SetNull() { word_ = 0; }

  constexpr bool operator==(const BaseObject_KHdl& o) const { return word_ == o.word_; }
  constexpr bool operator!=(const BaseObject_KHdl& o) const { return word_ != o.word_; }

 private:
  uint32_t word_ = 0;
};

constexpr uint32_t HandleToU32(const BaseObject_KHdl& h) { return h.GetWord(); }
constexpr BaseObject_KHdl U32ToHandle(uint32_t word) {
  BaseObject_KHdl h;
  h.SetWord(word);
  return h;
}
