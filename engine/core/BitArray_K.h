#pragma once
// Bit set stored in 32-bit words: bit k lives in word k / 32 at the value
// 2^(k mod 32). It marks the live slots of hole arrays and hash tables.
//
// For n bits it holds n / 32 + 1 words. Words it adds start cleared; bits
// past the size inside the last word exist (SetAllBits sets them) but the
// searches never report them. Indices outside the size are refused.
#include <cstdint>

#include "engine/core/DynArray_K.h"

class BitArray_K : public MemObject_K {
 public:
  BitArray_K() = default;
  explicit BitArray_K(long n);
  BitArray_K(const BitArray_K& other) : MemObject_K() { *this = other; }
  BitArray_K& operator=(const BitArray_K& other);
  ~BitArray_K() = default;

  // Sets the size in bits, adding cleared words when more are needed; the
  // words never shrink here. False when refused.
  bool SetSize(long n);
  long GetSize() const { return size_; }
  // Number of 32-bit words held.
  long GetNbWords() const { return words_.GetSize(); }
  uint32_t* GetWords() { return words_.GetArrayPtr(); }
  const uint32_t* GetWords() const { return words_.GetArrayPtr(); }

  // Non-zero when bit k is set.
  uint32_t GetBit(long k) const {
    if (!InRange(k)) return 0;
    return words_[k >> 5] & Mask(k);
  }
  void SetBit(long k) {
    if (InRange(k)) words_[k >> 5] |= Mask(k);
  }
  void ClearBit(long k) {
    if (InRange(k)) words_[k >> 5] &= ~Mask(k);
  }
  void ToggleBit(long k) {
    if (InRange(k)) words_[k >> 5] ^= Mask(k);
  }

  void SetAllBits();
  void ClearAllBits();
  // Clears bits a to b, both included.
  void ClearBitRange(long a, long b);

  // Smallest index >= from whose bit equals value, or -1.
  long FindFirstBit(bool value, long from) const;
  // Largest index <= from (and below the size) whose bit equals value, or -1.
  long FindLastBit(bool value, long from) const;

  // No words, size 0.
  void Flush();
  // Fits the word buffer to the word count.
  void Minimize() { words_.Minimize(); }

 private:
  static uint32_t Mask(long k) { return 1u << (k & 31); }
  bool InRange(long k) const {
    if (k >= 0 && k < size_) return true;
    ReportRange(k);
    return false;
  }
  void ReportRange(long k) const;

  DynArray_K<uint32_t, 32, 0, 0, 4> words_;
  int32_t size_ = 0;
};
