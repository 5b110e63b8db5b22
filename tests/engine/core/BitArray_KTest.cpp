/*
 * Checks BitArray_K, an array of bits kept in 32-bit words, at word borders, at indices outside
 * its size and over a long random run. The storage is larger than the size, so SetAllBits can set
 * bits that callers must never see, and several tests rely on this. Searches bring an out-of-range
 * start back into range or return -1 without logging, while single-bit and range calls refuse bad
 * indices and log them.
 */
#include "engine/core/BitArray_K.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/Exception_K.h"

namespace bitarray_ktest {

namespace {

class BitArray_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
  }
  void TearDown() override { ExceptionLog_K::SetEcho(true); }
};

TEST_F(BitArray_KTest, HoldsOneWordMoreThanTheBitsNeed) {
  const struct {
    // The word count is bits / 32 + 1, so 31 bits take one word, and 32 take two although one
    // would hold them. A size of 0 is the exception and takes none.
    long bits, words;
  } cases[] = {{1, 1}, {31, 1}, {32, 2}, {33, 2}, {64, 3}, {100, 4}};
  for (const auto& c : cases) {
    BitArray_K a(c.bits);
    EXPECT_EQ(a.GetNbWords(), c.words) << c.bits;
    EXPECT_EQ(a.GetSize(), c.bits);
  }
  BitArray_K empty(0);
  EXPECT_EQ(empty.GetNbWords(), 0);
}

TEST_F(BitArray_KTest, NewWordsStartCleared) {
  BitArray_K a(1000);
  EXPECT_EQ(a.FindFirstBit(true, 0), -1);
  // SetAllBits fills whole words: 1000 bits take 32 words, so bits 1000 to 1023 are set too and
  // come into view when the array grows. The first clear bit is therefore 1024, the start of the
  // new words.
  a.SetAllBits();
  a.SetSize(5000);
  EXPECT_EQ(a.FindFirstBit(true, 1024), -1);
  EXPECT_EQ(a.FindFirstBit(false, 0), 1024);
}

TEST_F(BitArray_KTest, SearchesNeverReportBitsPastTheSize) {
  BitArray_K a(32);
  // The second word is now all ones although the size ends at bit 31, so a search that looked at
  // words alone would report bit 32.
  a.SetAllBits();
  EXPECT_EQ(a.FindFirstBit(true, 32), -1);
  EXPECT_EQ(a.FindFirstBit(true, 31), 31);
  EXPECT_EQ(a.FindFirstBit(false, 0), -1);
  EXPECT_EQ(a.FindLastBit(true, 63), 31);
  EXPECT_EQ(a.FindLastBit(true, 1000000), 31);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
}

TEST_F(BitArray_KTest, IndicesOutsideTheSizeAreRefused) {
  BitArray_K a(32);
  a.SetAllBits();
  EXPECT_EQ(a.GetBit(32), 0u) << "bit 32 is set in storage but lies past the size";
  EXPECT_EQ(a.GetBit(-1), 0u);
  a.ClearBit(40);
  a.ToggleBit(1 << 20);
  a.SetBit(-5);
  // The range starts inside the array but ends outside it. It is refused as a whole, not cut
  // short, so bits 30 and 31 stay set.
  a.ClearBitRange(30, 70);
  // Two reads, three single-bit writes and one range make six refusals, each logged once.
  EXPECT_EQ(ExceptionLog_K::Count(), 6);
  EXPECT_EQ(a.GetWords()[1], ~0u) << "refused writes change nothing";
  EXPECT_EQ(a.GetWords()[0], ~0u);
}

TEST_F(BitArray_KTest, FindsTheFirstAndLastBitOfAValue) {
  BitArray_K a(100);
  for (long k = 0; k <= 9; ++k) a.SetBit(k);
  a.SetBit(64);
  struct Case {
    bool first, value;
    long from, found;
  };
  // Bits 0 to 9 and 64 are set, so a search for a set bit from 10 must cross the empty word 1 to
  // reach 64, and a backward one from 63 must cross it to reach 9. Starts of -3, 65, 100 and -1
  // cover the ends.
  const Case cases[] = {
      {true, false, 5, 10},  {true, true, 5, 5},   {true, true, 10, 64},  {true, true, 32, 64},
      {true, true, 65, -1},  {true, false, 100, -1}, {true, true, -3, 0}, {false, true, 63, 9},
      {false, true, 99, 64}, {false, false, 9, -1}, {false, false, 64, 63}, {false, true, -1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.first ? a.FindFirstBit(c.value, c.from) : a.FindLastBit(c.value, c.from), c.found)
        << (c.first ? "first " : "last ") << c.value << " from " << c.from;
  BitArray_K clear(8);
  // A backward search from bit 0 has to stop there and not step to a negative index.
  EXPECT_EQ(clear.FindLastBit(true, 0), -1);
}

TEST_F(BitArray_KTest, ClearBitRangeClearsBothEndsIncluded) {
  struct Case {
    long a, b;
  };
  // The range 30 to 65 clears the top two bits of word 0, all of word 1 and two bits of word 2. In
  // 5 to 4 the ends are reversed, and nothing may be cleared.
  const Case cases[] = {{3, 3}, {30, 65}, {0, 31}, {32, 63}, {0, 95}, {31, 32}, {5, 4}};
  for (const Case& c : cases) {
    BitArray_K bits(96);
    bits.SetAllBits();
    bits.ClearBitRange(c.a, c.b);
    for (long k = 0; k < 96; ++k)
      ASSERT_EQ(bits.GetBit(k) != 0, k < c.a || k > c.b) << c.a << ".." << c.b << " bit " << k;
  }
}

// A random run of every operation against a vector of bools.
TEST_F(BitArray_KTest, AgreesWithAModelOverARandomRun) {
  // The fixed seed makes every run the same, so a failure can be repeated.
  std::mt19937 rng(99);
  BitArray_K a(70);
  std::vector<bool> model(70);
  for (int step = 0; step < 4000; ++step) {
    const long n = static_cast<long>(model.size());
    const long k = static_cast<long>(rng() % n);
    switch (rng() % 8) {
      case 0: a.SetBit(k); model[k] = true; break;
      case 1: a.ClearBit(k); model[k] = false; break;
      case 2: a.ToggleBit(k); model[k] = !model[k]; break;
      case 3: {
        // k is below n, so the modulus is at least 1 and b stays between k and n - 1.
        const long b = k + static_cast<long>(rng() % (n - k));
        a.ClearBitRange(k, b);
        for (long i = k; i <= b; ++i) model[i] = false;
        break;
      }
      case 4: {
        const bool value = rng() & 1;
        // The expected answer comes from a plain scan of the model one bit at a time, with -1 left
        // in place when no bit matches.
        long expected = -1;
        for (long i = k; i < n && expected < 0; ++i)
          if (model[i] == value) expected = i;
        ASSERT_EQ(a.FindFirstBit(value, k), expected);
        break;
      }
      case 5: {
        const bool value = rng() & 1;
        long expected = -1;
        for (long i = k; i >= 0 && expected < 0; --i)
          if (model[i] == value) expected = i;
        ASSERT_EQ(a.FindLastBit(value, k), expected);
        break;
      }
      case 6:
        // Growth in steps of 37 moves the size across word borders at varying places, and stops at
        // 329. New bits read as false because nothing in this run sets storage past the size.
        if (n < 300) {
          a.SetSize(n + 37);
          model.resize(n + 37, false);
        }
        break;
      default: {
        BitArray_K copy;
        copy = a;
        // The copy is destroyed right after this, so the array must own its words; sharing the
        // copy's storage would leave it pointing at freed memory.
        a = copy;
        break;
      }
    }
  }
  for (long k = 0; k < static_cast<long>(model.size()); ++k) ASSERT_EQ(a.GetBit(k) != 0, model[k]) << k;
  // Every index in the run was within the size, so even one log entry means that a valid call was
  // refused.
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
}

TEST_F(BitArray_KTest, FlushEmptiesAndTheArrayCanGrowAgain) {
  BitArray_K a(64);
  a.SetBit(63);
  a.Flush();
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetNbWords(), 0);
  // With no words left, the search has to return before it reads any storage.
  EXPECT_EQ(a.FindFirstBit(true, 0), -1);
  a.SetSize(10);
  a.SetBit(9);
  EXPECT_EQ(a.FindFirstBit(true, 0), 9);
}

}  // namespace

}  // namespace bitarray_ktest
