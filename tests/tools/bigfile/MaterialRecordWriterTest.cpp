// The material record's layout: each field at its offset, big-endian, the
// four link ids after the 145 bytes.
#include "tools/bigfile/MaterialRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/bigfile/BigFileWriter.h"

namespace materialrecordwritertest {

namespace {

uint32_t U32At(const std::vector<uint8_t>& b, std::size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
float F32At(const std::vector<uint8_t>& b, std::size_t at) {
  const uint32_t u = U32At(b, at);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Each field gets a value of its own, so two fields written in the wrong order cannot pass.
TEST(MaterialRecordWriter, EachFieldSitsAtItsOffset) {
  MaterialRecord r;
  r.color[0] = 0.1f;
  r.alpha = 0.2f;
  r.color2[0] = 0.3f;
  r.spare = 0.4f;
  r.tMatrix[0][0] = 0.5f;
  r.paramsA[0] = 0.6f;
  r.paramsB[0] = 0.7f;
  r.angle = 0.8f;
  r.offset[0] = 0.9f;
  r.scale[0] = 1.1f;
  r.wordA = 0xA;
  r.renderFlags = 0xB;
  r.wordB = 0xC;
  r.texFlags = 0xD;
  r.links[1] = "TEX";
  const std::vector<uint8_t> b = MaterialRecordWriter::Write(r);
  // 33 four-byte values fill bytes 0 to 131, three words follow to 143, and one byte of texture
  // flags makes 145. The four link ids add 16.
  ASSERT_EQ(b.size(), 145u + 16u);
  const struct {
    std::size_t at;
    float value;
  } floats[] = {{0, 0.1f}, {12, 0.2f}, {16, 0.3f}, {28, 0.4f}, {32, 0.5f}, {80, 0.6f},
                {96, 0.7f}, {112, 0.8f}, {116, 0.9f}, {124, 1.1f}};
  // The offsets also fix the array sizes: the matrix runs from 32 to 80, which is twelve floats.
  for (const auto& f : floats) EXPECT_FLOAT_EQ(F32At(b, f.at), f.value) << f.at;
  EXPECT_EQ(U32At(b, 132), 0xAu);
  EXPECT_EQ(U32At(b, 136), 0xBu);
  EXPECT_EQ(U32At(b, 140), 0xCu);
  EXPECT_EQ(b[144], 0xD);
  EXPECT_EQ(U32At(b, 145), 0u);
  // An unset link still takes its slot as a zero id, so link 1 lands at 145 + 4, at an odd offset
  // because of the single flag byte.
  EXPECT_EQ(U32At(b, 149), BigFileWriter::Id("TEX"));
  // The list of links, unlike the record, leaves out the empty names.
  EXPECT_EQ(MaterialRecordWriter::Links(r), std::vector<std::string>{"TEX"});
}

}  // namespace

}  // namespace materialrecordwritertest
