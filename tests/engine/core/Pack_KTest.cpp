/*
 * Checks the packed stream format byte by byte, then by round trips through the packer and the
 * unpacker. Expected streams are built by hand: an 8-byte little-endian header, then groups of one
 * 32-bit flag word and its items. Flag bits are used from the top, 0 for a literal byte and 1 for
 * a 16-bit match word, and the lowest two bits hold the mode.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Pack_K.h"

namespace pack_ktest {

namespace {

using Bytes = std::vector<unsigned char>;

// The packer gets a capacity of exactly the input size, and the result is copied out because it is
// read through p, which ends with this call.
Bytes PackAll(const Bytes& in, long* saved = nullptr) {
  Pack_K p(in.size());
  const long s = p.Pack(in.data(), static_cast<long>(in.size()), 0);
  if (saved) *saved = s;
  return Bytes(p.GetPackedData(), p.GetPackedData() + p.GetPackedSize());
}

Bytes Header(uint32_t unpacked, uint32_t packed) {
  Bytes b(8);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<unsigned char>(unpacked >> (8 * i));
    b[4 + i] = static_cast<unsigned char>(packed >> (8 * i));
  }
  return b;
}

// A stream from its header's unpacked size and its group bytes.
Bytes Stream(uint32_t unpacked, const Bytes& groups) {
  Bytes b = Header(unpacked, static_cast<uint32_t>(8 + groups.size()));
  // Byte by byte: g++ 12 at -O3 takes the range insert for a copy past the
  // header's eight bytes.
  for (uint8_t g : groups) b.push_back(g);
  return b;
}

Bytes Unpack(const Bytes& packed, bool* ok) {
  unsigned long u = 0, p = 0;
  UnPack_K::ReadHeader(packed.data(), packed.size(), u, p);
  // The spare byte keeps the buffer non-empty when the unpacked size is 0. The size comes straight
  // from the header, so pass only streams whose header holds a sensible one.
  Bytes out(u + 1, 0xEE);
  UnPack_K un(packed.data(), packed.size(), out.data(), u);
  *ok = un.IsValid();
  out.resize(u);
  return out;
}

}  // namespace

TEST(Pack_K, HundredEqualBytesMakeOneGroupOfMode3) {
  const Bytes in(100, 'x');
  long saved = 0;
  const Bytes out = PackAll(in, &saved);
  // 0x70 starts with the bits 0111, one literal and three matches, and the low bits 3 are the
  // mode. In mode 3 a match word has 5 bits of length minus 3 above 11 bits of distance minus 1:
  // 0xF800 is 34 bytes at distance 1 and 0xE000 is 31, so 1 + 34 + 34 + 31 = 100.
  const Bytes expected = Stream(100, {0x70, 0x00, 0x00, 0x03, 'x', 0xF8, 0x00, 0xF8, 0x00, 0xE0, 0x00});
  EXPECT_EQ(out, expected);
  EXPECT_EQ(out.size(), 19u);
  EXPECT_EQ(saved, 81);
}

TEST(Pack_K, DataWithoutRepeatsIsAllLiteralsAndReportsANegativeSaving) {
  for (std::size_t n : {1u, 2u, 11u, 30u, 31u, 256u}) {
    Bytes in(n);
    for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<unsigned char>(i);
    long saved = 0;
    const Bytes out = PackAll(in, &saved);
    // 8 header bytes, the literals and a 4-byte flag word for each 30 items begun: 30 bytes give
    // 42, while 31 open a second group and give 47, a saving of 31 - 47 = -16.
    EXPECT_EQ(out.size(), 8 + n + 4 * ((n + 29) / 30)) << n;
    EXPECT_LT(saved, 0) << n;
    bool ok = false;
    EXPECT_EQ(Unpack(out, &ok), in) << n;
    EXPECT_TRUE(ok);
  }
}

TEST(Pack_K, ZeroBytesGiveAnEmptyStream) {
  long saved = -1;
  const Bytes out = PackAll({}, &saved);
  EXPECT_EQ(out, Header(0, 8));
  // The saving is 0 here although the 8-byte header is still written.
  EXPECT_EQ(saved, 0);
  bool ok = false;
  EXPECT_TRUE(Unpack(out, &ok).empty());
  EXPECT_TRUE(ok);
}

TEST(Pack_K, OfTwoCandidatesOfTheSameLengthTheNearerIsKept) {
  const std::string s = "abc1abc2abc3";
  const Bytes out = PackAll(Bytes(s.begin(), s.end()));
  // Items: a b c 1 (3,4) 2 (3,4) 3; the second match also matches at distance 8.
  const Bytes expected = Stream(12, {0x0A, 0x00, 0x00, 0x03, 'a', 'b', 'c', '1', 0x00, 0x03, '2', 0x00, 0x03, '3'});
  // 0x0A is 00001010, so items 4 and 6, counted from 0, are matches. Their word 0x0003 means
  // length 0 + 3 and distance 3 + 1.
  EXPECT_EQ(out, expected);
}

TEST(Pack_K, DoesNothingPastItsCapacityOrWithoutItsBuffers) {
  Pack_K p(10);
  const Bytes in(11, 1);
  EXPECT_EQ(p.Pack(in.data(), 11, 0), 0);
  p.Flush();
  EXPECT_EQ(p.Pack(in.data(), 5, 0), 0);
  EXPECT_EQ(p.GetPackedSize(), 0u);
}

TEST(Pack_K, RoundTripsOnRandomAndStructuredData) {
  std::mt19937 rng(1234);
  struct Case {
    const char* name;
    std::size_t size;
    std::function<unsigned char(std::size_t)> byte;
  };
  const Case cases[] = {
      {"random", 70000, [&](std::size_t) { return static_cast<unsigned char>(rng()); }},
      {"few symbols", 100000, [&](std::size_t) { return static_cast<unsigned char>('a' + rng() % 3); }},
      {"runs", 50000, [](std::size_t i) { return static_cast<unsigned char>((i / 37) & 0xFF); }},
      {"period past the near windows", 200000,
       [&](std::size_t i) { return static_cast<unsigned char>(i % 10007 < 5000 ? (i % 10007) * 31 : rng()); }},
      {"text", 120000,
       [](std::size_t i) {
         static const char* words = "the quick brown fox jumps over the lazy dog, again and again; ";
         // The index moves 7 letters for 5 bytes, so the text repeats after 305 bytes: 305 * 7 / 5
         // = 427 = 7 * 61.
         return static_cast<unsigned char>(words[(i * 7 / 5) % 61]);
       }},
      {"all equal, long", 300000, [](std::size_t) { return static_cast<unsigned char>(9); }},
  };
  for (const Case& c : cases) {
    Bytes in(c.size);
    for (std::size_t i = 0; i < c.size; ++i) in[i] = c.byte(i);
    const Bytes out = PackAll(in);
    bool ok = false;
    EXPECT_EQ(Unpack(out, &ok), in) << c.name;
    EXPECT_TRUE(ok) << c.name;
  }
}

TEST(UnPack_K, StopsInsideAGroupAtTheUnpackedSize) {
  // Items after the second would be matches, but decoding ends first.
  bool ok = false;
  EXPECT_EQ(Unpack(Stream(2, {0x3F, 0xFF, 0xFF, 0xFC, 'h', 'i'}), &ok), (Bytes{'h', 'i'}));
  EXPECT_TRUE(ok);
}

TEST(UnPack_K, AMatchOfDistanceOneRepeatsTheLastByte) {
  bool ok = false;
  // One literal and a match of 34 give 35 bytes. The match reads bytes it has just written, so the
  // copy must go forward one byte at a time.
  EXPECT_EQ(Unpack(Stream(35, {0x40, 0x00, 0x00, 0x03, 'z', 0xF8, 0x00}), &ok), Bytes(35, 'z'));
  EXPECT_TRUE(ok);
}

TEST(UnPack_K, AllocatesAndOwnsTheOutputWhenNoneIsGiven) {
  const Bytes packed = PackAll(Bytes(500, 'q'));
  UnPack_K un(packed.data(), nullptr);
  ASSERT_TRUE(un.IsValid());
  ASSERT_EQ(un.GetUnPackedSize(), 500u);
  EXPECT_EQ(Bytes(un.GetUnPackedData(), un.GetUnPackedData() + 500), Bytes(500, 'q'));
}

TEST(UnPack_K, RefusesBrokenStreamsWithoutTouchingMemoryOutsideItsBuffers) {
  struct Case {
    const char* name;
    Bytes stream;
    unsigned long capacity;
  };
  const Case cases[] = {
      {"a match before the output's start", Stream(10, {0x80, 0x00, 0x00, 0x03, 0x00, 0x05}), 10},
      {"a match past the output's end", Stream(5, {0x40, 0x00, 0x00, 0x03, 'a', 0xF8, 0x00}), 5},
      {"a literal past the input's end", Stream(4, {0x00, 0x00, 0x00, 0x03, 'a', 'b'}), 4},
      {"a match word cut by the input's end", Stream(9, {0x40, 0x00, 0x00, 0x03, 'a', 0xF8}), 9},
      {"no flag word", Stream(3, {0x00, 0x00}), 3},
      {"unpacked size over the capacity", Stream(3, {0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c'}), 2},
      {"a header packed size past the input", Header(3, 4000), 3},
      {"a header packed size inside the header", Header(3, 4), 3},
      {"fewer than eight bytes", Bytes{1, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    // One byte more than the capacity, filled with 0xEE, shows a write just past the end.
    Bytes out(c.capacity + 1, 0xEE);
    UnPack_K un(c.stream.data(), c.stream.size(), out.data(), c.capacity);
    EXPECT_FALSE(un.IsValid()) << c.name;
    EXPECT_EQ(out[c.capacity], 0xEE) << c.name;
  }
}

TEST(UnPack_K, RefusesEveryTruncationOfAValidStream) {
  Bytes in(4000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>((i * i) % 251);
  const Bytes packed = PackAll(in);
  // The header is made to agree with the cut, so the decoder itself must
  // notice that its input runs out.
  for (std::size_t cut = 8; cut < packed.size(); cut += 7) {
    Bytes part(packed.begin(), packed.begin() + static_cast<long>(cut));
    // Only the packed size is rewritten; the unpacked size stays 4000, so a shortened stream
    // cannot fill the output.
    for (int i = 0; i < 4; ++i) part[4 + i] = static_cast<unsigned char>(cut >> (8 * i));
    Bytes out(in.size());
    UnPack_K un(part.data(), part.size(), out.data(), out.size());
    EXPECT_FALSE(un.IsValid()) << cut;
  }
}

}  // namespace pack_ktest
