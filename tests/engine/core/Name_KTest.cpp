/*
 * Pins Name_K ids to fixed values, at compile time through static_assert and at run time through
 * gtest. Texts and byte buffers go through separate GetID overloads; both take a seed and fold
 * letter case, yet they give different ids for "abc", so one cannot stand in for the other. The
 * last test covers the order in which ids sort.
 */
#include "engine/core/Name_K.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace name_ktest {

namespace {

// Ids are usable in constant expressions, hence in every static initialiser.
static_assert(Name_K("abc").id == 0xF5D3E796u);
static_assert(Name_K("ABC") == Name_K("abc"));

TEST(Name_KTest, CrcTableIsTheMsbFirstTableOfThePolynomial) {
  EXPECT_EQ(gNameCrcTable[0], 0u);
  // Index 1 starts at bit 24, reaches bit 31 after seven shifts and is shifted out by the eighth,
  // which leaves just the polynomial.
  EXPECT_EQ(gNameCrcTable[1], 0x04C11DB7u);
  EXPECT_EQ(gNameCrcTable[255], 0xB1F740B4u);
  EXPECT_EQ(gNameCrcTable[128], 0x690CE0EEu);
}

TEST(Name_KTest, TextIdsIgnoreTheCaseOfAToZOnly) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"abc", "ABC", true},       {"Mesh_K", "MESH_K", true}, {"mesh_k", "MeSh_K", true},
      {"\xC9t\xE9", "\xE9t\xE9", false}, {"[", "{", false},   {"abc", "abd", false},
      {"a", "aa", false},
  };
  // "[" and "{" differ by 0x20, as "A" and "a" do, so a fold that set that bit without a range
  // check would join them.
  for (const auto& c : cases) EXPECT_EQ(Name_K(c.a) == Name_K(c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(Name_K::GetID("abc", 0), 0xF5D3E796u);
}

TEST(Name_KTest, NullAndEmptyTextsHaveNoName) {
  EXPECT_EQ(Name_K::GetID(nullptr, 0), 0u);
  EXPECT_EQ(Name_K::GetID("", 0), 0u);
  EXPECT_TRUE(Name_K(static_cast<const char*>(nullptr)).IsNull());
  EXPECT_TRUE(Name_K("").IsNull());
  EXPECT_TRUE(Name_K().IsNull());
  EXPECT_FALSE(Name_K("x").IsNull());
  EXPECT_EQ(Name_K::GetID("", 1234), 1234u) << "an empty text gives the seed";
}

TEST(Name_KTest, BufferChecksumVectors) {
  EXPECT_EQ(Name_K::GetID("abc", 3u, 0u), 0x2C17398Cu);
  EXPECT_EQ(Name_K::GetID("ABC", 3u, 0u), 0x2C17398Cu) << "the bytes are folded like a text";
  EXPECT_EQ(Name_K::GetID("abc", 0u, 0x1234u), 0x1234u) << "zero bytes give the seed";
  // From seed 0 one byte is a plain table lookup, with no final inversion; the index is 'a', so
  // folding goes to lower case.
  EXPECT_EQ(Name_K::GetID("a", 1u, 0u), gNameCrcTable['a']);
}

TEST(Name_KTest, BufferChecksumOfFourBytesAStepEqualsTheByteChain) {
  // Chaining single bytes through the seed is the byte-by-byte form.
  unsigned char bytes[37];
  // Index 6 gives 325, stored as 69 or 'E', so folding is compared too.
  for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(i * 53 + 7);
  // Lengths 0 to 37 cover each remainder after steps of four; 37 is nine steps and one byte.
  for (uint32_t length = 0; length <= sizeof bytes; ++length) {
    uint32_t chained = 0xDEADBEEFu;
    for (uint32_t i = 0; i < length; ++i) chained = Name_K::GetID(bytes + i, 1u, chained);
    EXPECT_EQ(Name_K::GetID(bytes, length, 0xDEADBEEFu), chained) << length;
  }
}

TEST(Name_KTest, SortingFunctionOrdersUnsignedAndNeverReturnsZero) {
  const struct {
    uint32_t a, b;
    int result;
  } cases[] = {{1, 2, -1}, {2, 1, 1}, {7, 7, 1}, {1, 0x80000000u, -1}, {0xFFFFFFFFu, 0, 1}};
  // As signed numbers 0x80000000 and 0xFFFFFFFF would be negative and reverse the last two
  // results.
  for (const auto& c : cases) {
    const Name_K a = Name_K::FromID(c.a), b = Name_K::FromID(c.b);
    EXPECT_EQ(Name_KSortingFunction(&a, &b), c.result) << c.a << " " << c.b;
  }
  Name_K names[] = {Name_K::FromID(9), Name_K::FromID(0xF0000000u), Name_K::FromID(3), Name_K::FromID(9)};
  std::qsort(names, 4, sizeof(Name_K), Name_KSortingFunction);
  EXPECT_EQ(names[0].id, 3u);
  EXPECT_EQ(names[1].id, 9u);
  EXPECT_EQ(names[2].id, 9u);
  EXPECT_EQ(names[3].id, 0xF0000000u);
}

}  // namespace

}  // namespace name_ktest
