/*
 * Implements sizing, range clearing and searching over an array of 32-bit words. The size in bits
 * is kept apart from the word count, so words can hold bits past the size, and the searches must
 * leave those out.
 */
#include "engine/core/BitArray_K.h"

#include <cstring>

namespace {

// Words needed for n bits: one more than n / 32, even when n is a multiple of 32.
long WordsFor(long n) { return n / 32 + 1; }

}  // namespace

BitArray_K::BitArray_K(long n) { SetSize(n); }

BitArray_K& BitArray_K::operator=(const BitArray_K& other) {
  if (this != &other) {
    words_ = other.words_;
    // If the words could not all be copied, the size becomes 0 so that no index reaches a missing
    // word.
    size_ = words_.GetSize() == other.words_.GetSize() ? other.size_ : 0;
  }
  return *this;
}

bool BitArray_K::SetSize(long n) {
  if (n < 0 || WordsFor(n) > words_.kMaxSize) {
    ExceptionFonc_K("n>=0 && n<MaxBits", "BitArray_K", __LINE__, "BitArray_K size out of range",
                    static_cast<unsigned long>(n));
    return false;
  }
  const long held = words_.GetSize();
  // 100 bits need 100 / 32 + 1 = 4 words. Only added words are cleared: a bit set before the size
  // was reduced is still set when the size grows back over it.
  if (n != 0 && WordsFor(n) > held) {
    if (!words_.SetSize(WordsFor(n), false)) return false;
    std::memset(words_.GetArrayPtr() + held, 0, (WordsFor(n) - held) * sizeof(uint32_t));
  }
  size_ = static_cast<int32_t>(n);
  return true;
}

void BitArray_K::SetAllBits() {
  if (words_.GetSize()) std::memset(words_.GetArrayPtr(), 0xFF, words_.GetSize() * sizeof(uint32_t));
}

void BitArray_K::ClearAllBits() {
  if (words_.GetSize()) std::memset(words_.GetArrayPtr(), 0, words_.GetSize() * sizeof(uint32_t));
}

void BitArray_K::ClearBitRange(long a, long b) {
  if (a > b) return;
  if (a < 0 || b >= size_) {
    ExceptionFonc_K("a>=0 && b<Size", "BitArray_K", __LINE__, "BitArray_K::ClearBitRange out of range",
                    static_cast<unsigned long>(a), static_cast<unsigned long>(b));
    return;
  }
  const long wa = a >> 5;
  const long wb = b >> 5;
  // The masks hold the bits to keep. For a = 3 and b = 5, low keeps bits 0 to 2 and high keeps
  // bits 6 to 31.
  const uint32_t low = Mask(a) - 1;
  const uint32_t high = (b & 31) == 31 ? 0u : ~((Mask(b) << 1) - 1);
  if (wa == wb) {
    words_[wa] &= low | high;
    return;
  }
  words_[wa] &= low;
  for (long w = wa + 1; w < wb; ++w) words_[w] = 0;
  words_[wb] &= high;
}

long BitArray_K::FindFirstBit(bool value, long from) const {
  if (from < 0) from = 0;
  if (from >= size_) return -1;
  // Flipping the words turns a search for a cleared bit into one for a set bit.
  const uint32_t flip = value ? 0u : ~0u;
  const long words = words_.GetSize();
  long w = from >> 5;
  uint32_t bits = (words_[w] ^ flip) & ~(Mask(from) - 1);
  while (!bits) {
    if (++w >= words) return -1;
    bits = words_[w] ^ flip;
  }
  const long found = w * 32 + __builtin_ctz(bits);
  // The last word can match in a bit past the size, which counts as not found.
  return found < size_ ? found : -1;
}

long BitArray_K::FindLastBit(bool value, long from) const {
  // With 40 bits, a start of 100 becomes 39, so bits past the size are masked off from the
  // beginning.
  if (from >= size_) from = size_ - 1;
  if (from < 0) return -1;
  const uint32_t flip = value ? 0u : ~0u;
  long w = from >> 5;
  // Keep bits 0 .. from mod 32 of the first word looked at.
  const uint32_t keep = (from & 31) == 31 ? ~0u : (Mask(from) << 1) - 1;
  uint32_t bits = (words_[w] ^ flip) & keep;
  while (!bits) {
    if (--w < 0) return -1;
    bits = words_[w] ^ flip;
  }
  return w * 32 + 31 - __builtin_clz(bits);
}

void BitArray_K::Flush() {
  words_.Flush();
  size_ = 0;
}

void BitArray_K::ReportRange(long k) const {
  ExceptionFonc_K("k>=0 && k<Size", "BitArray_K", __LINE__, "BitArray_K index out of range",
                  static_cast<unsigned long>(k), static_cast<unsigned long>(size_));
}
