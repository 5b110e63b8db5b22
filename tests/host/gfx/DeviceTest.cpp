// The device's interpretation of the console's vertex streams and display
// lists, seen through the recording back end: what it gathers from direct
// and indexed attributes, how lists are recorded and replayed, and how a bad
// list or texture is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/gfx/Gfx.h"
#include "host/gfx/RecordingBackend.h"
#include "host/gfx/TexCodec.h"
#include "tests/support/GfxTestUtil.h"

namespace devicetest {

namespace {

using namespace host::gfx;

// Global because the reporter is a plain function, with no way to reach the fixture; SetUp empties
// it so that no test sees another's messages.
std::vector<std::string> gReports;
void Keep(const char* m) { gReports.push_back(m); }

class DeviceTest : public ::testing::Test {
 protected:
  // The reporter is set before the device is opened, so messages from the opening are kept as
  // well.
  void SetUp() override {
    gReports.clear();
    SetReporter(Keep);
    device = gfxtest::OpenDevice(Kind::Recording);
    ASSERT_NE(device, nullptr);
    rec = device->Recording();
    ASSERT_NE(rec, nullptr);
  }
  // The device goes only after this, with the fixture, so what it might say while closing no
  // longer reaches Keep.
  void TearDown() override { SetReporter(nullptr); }
  std::unique_ptr<Device> device;
  // A plain pointer obtained from the device, not owned here and not to be used once the device is
  // gone.
  RecordingBackend* rec = nullptr;
};

// Opening a device makes it the current one, and ending it hands the place back to the one before.
// The serials tell the two devices apart.
TEST_F(DeviceTest, IsCurrentWhileItLives) {
  EXPECT_EQ(Current(), device.get());
  auto second = gfxtest::OpenDevice(Kind::Recording);
  EXPECT_EQ(Current(), second.get());
  EXPECT_NE(second->Serial(), device->Serial());
  second.reset();
  EXPECT_EQ(Current(), device.get());
}

TEST_F(DeviceTest, DirectAttributesAreReadBigEndianWithTheirFractionBits) {
  Device& d = *device;
  d.ClearVtxDesc();
  d.SetVtxDesc(kPos, kDirect);
  d.SetVtxDesc(kNrm, kDirect);
  d.SetVtxDesc(kClr0, kDirect);
  d.SetVtxDesc(kTex0, kDirect);
  // Ten fraction bits divide by 1024, the six of the normals below by 64.
  d.SetVtxAttrFmt(1, kPos, kPosXYZ, kS16, 10);
  d.SetVtxAttrFmt(1, kNrm, kNrmXYZ, kS8, 6);
  d.SetVtxAttrFmt(1, kClr0, kClrRGB, kRGB565, 0);
  d.SetVtxAttrFmt(1, kTex0, kTexST, kS16, 10);
  d.Begin(kPoints, 1, 1);
  // The values must follow in the order position, normal, colour, texture coordinate. 1024, -512
  // and 3072 over 1024 give 1, -0.5 and 3; 64 and -32 over 64 give 1 and -0.5.
  d.WriteS16(1024), d.WriteS16(-512), d.WriteS16(3 * 1024);
  d.WriteS8(64), d.WriteS8(-32), d.WriteS8(0);
  // Only the five red bits are set. They widen to 255, and the alpha, which this format lacks,
  // reads as 255.
  d.WriteU16(0xF800);
  d.WriteS16(256), d.WriteS16(2048);
  d.End();
  ASSERT_EQ(rec->draws.size(), 1u);
  const Vertex& v = rec->draws[0].vertices[0];
  EXPECT_FLOAT_EQ(v.pos[0], 1.0f);
  EXPECT_FLOAT_EQ(v.pos[1], -0.5f);
  EXPECT_FLOAT_EQ(v.pos[2], 3.0f);
  EXPECT_FLOAT_EQ(v.nrm[0], 1.0f);
  EXPECT_FLOAT_EQ(v.nrm[1], -0.5f);
  EXPECT_EQ(v.clr[0][0], 255);
  EXPECT_EQ(v.clr[0][1], 0);
  EXPECT_EQ(v.clr[0][3], 255);
  EXPECT_FLOAT_EQ(v.tex[0][0], 0.25f);
  EXPECT_FLOAT_EQ(v.tex[0][1], 2.0f);
  EXPECT_TRUE(rec->draws[0].hasColor);
  EXPECT_TRUE(rec->draws[0].hasTex);
}

TEST_F(DeviceTest, IndexedAttributesGatherFromNativeArraysByTheirStride) {
  Device& d = *device;
  // Positions as floats 16 bytes apart, colours 4 bytes apart.
  struct P {
    float x, y, z, pad;
  } pos[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  const uint8_t clr[3][4] = {{10, 11, 12, 13}, {20, 21, 22, 23}, {30, 31, 32, 33}};
  d.ClearVtxDesc();
  d.SetVtxDesc(kPos, kIndex16);
  d.SetVtxDesc(kClr0, kIndex8);
  d.SetVtxAttrFmt(0, kPos, kPosXYZ, kF32, 0);
  d.SetVtxAttrFmt(0, kClr0, kClrRGBA, kRGBA8, 0);
  // The stride of 16 steps over the pad, and the last argument is the array's whole size, which
  // bounds the indices.
  d.SetArray(kPos, pos, sizeof(P), sizeof pos);
  d.SetArray(kClr0, clr, 4, sizeof clr);
  d.Begin(kTriangles, 0, 3);
  // Positions take indices 2, 0, 1 and colours 0, 2, 1, so a vertex that used one index for both
  // attributes would show. Vertex 1, for example, has position 0 (y = 2) and colour 2 (red 30).
  for (int i : {2, 0, 1}) d.Index16(static_cast<uint16_t>(i)), d.Index8(static_cast<uint8_t>(2 - i));
  d.End();
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& v = rec->draws[0].vertices;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FLOAT_EQ(v[0].pos[0], 7);
  EXPECT_FLOAT_EQ(v[1].pos[1], 2);
  EXPECT_FLOAT_EQ(v[2].pos[2], 6);
  EXPECT_EQ(v[0].clr[0][0], 10);
  EXPECT_EQ(v[1].clr[0][0], 30);
  EXPECT_EQ(v[2].clr[0][3], 23);
}

TEST_F(DeviceTest, QuadsBecomeTwoTrianglesThatKeepTheirWinding) {
  gfxtest::ColorQuad(*device, 0, 0, 10, 10, Rgba8{1, 2, 3, 4});
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& v = rec->draws[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  // Corners 0, 1, 2 and then 0, 2, 3: both triangles share the diagonal and run the same way
  // round.
  const float want[6][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].pos[0], want[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].pos[1], want[i][1]) << i;
  }
}

TEST_F(DeviceTest, ARecordedListIsPaddedToWholeBlocksAndReplaysAsTheImmediateDraw) {
  alignas(32) uint8_t list[96];
  // Filled with a value other than zero, so that the zeros found behind the vertices must have
  // been written as padding.
  std::memset(list, 0xAB, sizeof list);
  device->BeginDisplayList(list, sizeof list);
  gfxtest::ColorQuad(*device, 1, 2, 3, 4, Rgba8{9, 8, 7, 6});
  const std::size_t size = device->EndDisplayList();
  // 3 bytes of command and count, then 4 × (12 + 4) bytes of vertices.
  EXPECT_EQ(size, 96u);
  // The command byte joins the primitive with vertex format 7; the count of 4 follows in two
  // bytes, high byte first.
  EXPECT_EQ(list[0], kQuads | 7);
  EXPECT_EQ(list[1], 0);
  EXPECT_EQ(list[2], 4);
  // 67 bytes are used and the next multiple of 32 is 96, which leaves bytes 67 to 95 as padding.
  for (std::size_t i = 3 + 64; i < size; ++i) EXPECT_EQ(list[i], 0) << i;
  EXPECT_TRUE(rec->draws.empty());

  // The list holds commands and vertices but no attribute setup, so it is read with the
  // descriptors that ColorQuad left in force.
  device->CallDisplayList(list, size);
  gfxtest::ColorQuad(*device, 1, 2, 3, 4, Rgba8{9, 8, 7, 6});
  ASSERT_EQ(rec->draws.size(), 2u);
  ASSERT_EQ(rec->draws[0].vertices.size(), rec->draws[1].vertices.size());
  EXPECT_EQ(std::memcmp(rec->draws[0].vertices.data(), rec->draws[1].vertices.data(),
                        rec->draws[0].vertices.size() * sizeof(Vertex)),
            0);
  EXPECT_TRUE(gReports.empty());
}

TEST_F(DeviceTest, AListThatOutgrowsItsBufferEndsEmpty) {
  alignas(32) uint8_t list[32];
  device->BeginDisplayList(list, sizeof list);
  gfxtest::ColorQuad(*device, 0, 0, 1, 1, Rgba8{});
  // The quad needs 67 bytes and the buffer has 32. A size of 0 tells the caller that there is no
  // list to call.
  EXPECT_EQ(device->EndDisplayList(), 0u);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_NE(gReports[0].find("past its buffer"), std::string::npos);
  // The device draws again once the list is closed.
  gfxtest::ColorQuad(*device, 0, 0, 1, 1, Rgba8{});
  EXPECT_EQ(rec->draws.size(), 1u);
}

TEST_F(DeviceTest, ABadListDrawsWhatCameBeforeTheFaultAndIsReportedOnce) {
  const float pos[2][3] = {{0, 0, 0}, {1, 1, 1}};
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;  // after one good point
    const char* said;
  } cases[] = {
      {"unknown command", {0x61, 0x00, 0x00, 0x00, 0x00}, "unknown command 0x61"},
      {"count past the end", {kPoints | 0, 0x00, 0x05, 0x00, 0x01}, "run past"},
      {"index past the array", {kPoints | 0, 0x00, 0x01, 0x00, 0x02}, "past its array"},
      {"a command without its count", {kPoints | 0, 0x00}, "without its count"},
  };
  // Each case sets up the same state anew and must bring its own report, so one fault reported
  // does not silence the next.
  for (const Case& c : cases) {
    gReports.clear();
    rec->draws.clear();
    device->ClearVtxDesc();
    device->SetVtxDesc(kPos, kIndex16);
    device->SetVtxAttrFmt(0, kPos, kPosXYZ, kF32, 0);
    device->SetArray(kPos, pos, 12, sizeof pos);
    // A zero byte, which is skipped, then one point with the 16-bit index 1. In the tails, a count
    // of 5 would need 10 bytes of indices where 2 are left, and index 2 lies just past an array of
    // two positions.
    std::vector<uint8_t> list = {0x00, kPoints | 0, 0x00, 0x01, 0x00, 0x01};
    list.insert(list.end(), c.tail.begin(), c.tail.end());
    // Three calls must give three draws but one report: the good point is drawn each time, while
    // the fault is told once.
    for (int replay = 0; replay < 3; ++replay) device->CallDisplayList(list.data(), list.size());
    EXPECT_EQ(rec->draws.size(), 3u) << c.what;  // the good point, each time
    ASSERT_EQ(gReports.size(), 1u) << c.what;
    EXPECT_NE(gReports[0].find(c.said), std::string::npos) << c.what << ": " << gReports[0];
  }
}

// A list is gathered once and drawn from what was gathered while neither it
// nor what it reads changes; each kind of change is seen at the next call,
// also once the list has changed often enough to be gathered every time.
TEST_F(DeviceTest, AReplayedListDrawsWhatItsBytesArraysAndFormatsHoldAtEachCall) {
  float pos[3][3] = {{1, 10, 0}, {2, 20, 0}, {3, 30, 0}};
  // Two points, indices 0 and 1.
  alignas(32) uint8_t list[32] = {kPoints | 0, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01};
  Device& d = *device;
  d.ClearVtxDesc();
  d.SetVtxDesc(kPos, kIndex16);
  d.SetVtxAttrFmt(0, kPos, kPosXYZ, kF32, 0);
  d.SetArray(kPos, pos, 12, sizeof pos);
  struct Step {
    const char* what;
    // Runs just before the list is called. The steps build on each other, so their order matters:
    // "array moved" also sets the second index back to 1, which the step before had made 2.
    std::function<void()> change;
    // After "array moved" index 0 means pos[1] and index 1 means pos[2]. With the 16-bit format,
    // 2.0f is 0x40000000, whose low half lies first in little-endian memory: x is 0 and y is
    // 0x4000 = 16384 over 256, which is 64.
    float x0, y0, x1;  // the points' coordinates wanted
  } steps[] = {
      {"first call", [] {}, 1, 10, 2},
      {"unchanged", [] {}, 1, 10, 2},
      {"array written", [&] { pos[0][0] = 5; }, 5, 10, 2},
      {"unchanged after a write", [] {}, 5, 10, 2},
      {"list written", [&] { list[6] = 2; }, 5, 10, 3},
      {"array moved", [&] { d.SetArray(kPos, pos[1], 12, 2 * 12), list[6] = 1; }, 2, 20, 3},
      // 2.0f and 3.0f read as 16-bit halves with 8 fraction bits: 0 then 64.
      {"format changed", [&] { d.SetVtxAttrFmt(0, kPos, kPosXYZ, kS16, 8); }, 0, 64, 0},
      {"format back", [&] { d.SetVtxAttrFmt(0, kPos, kPosXYZ, kF32, 0); }, 2, 20, 3},
      {"array written again", [&] { pos[1][0] = 7; }, 7, 20, 3},
      {"unchanged again", [] {}, 7, 20, 3},
  };
  for (const Step& s : steps) {
    s.change();
    // Emptied at each step, so the single draw expected below comes from this call and not from an
    // earlier one.
    rec->draws.clear();
    d.CallDisplayList(list, sizeof list);
    ASSERT_EQ(rec->draws.size(), 1u) << s.what;
    const auto& v = rec->draws[0].vertices;
    ASSERT_EQ(v.size(), 2u) << s.what;
    EXPECT_FLOAT_EQ(v[0].pos[0], s.x0) << s.what;
    EXPECT_FLOAT_EQ(v[0].pos[1], s.y0) << s.what;
    EXPECT_FLOAT_EQ(v[1].pos[0], s.x1) << s.what;
  }
  EXPECT_TRUE(gReports.empty());
}

// Two lists that together hold more vertices than are kept at a time: each
// keeping of one lets go of the other, and both still draw what they hold.
TEST_F(DeviceTest, ListsBeyondWhatIsKeptAtATimeStillDrawWhatTheyHold) {
  const float pos[2][3] = {{1, 0, 0}, {2, 0, 0}};
  Device& d = *device;
  d.ClearVtxDesc();
  d.SetVtxDesc(kPos, kIndex8);
  d.SetVtxAttrFmt(0, kPos, kPosXYZ, kF32, 0);
  d.SetArray(kPos, pos, 12, sizeof pos);
  // Three primitives of 60,000 points each, every point index i.
  const auto list = [](uint8_t i) {
    std::vector<uint8_t> l;
    for (int p = 0; p < 3; ++p) {
      // The count goes in as two bytes, high byte first: 60000 is 234 * 256 + 96. One primitive's
      // count has only these 16 bits.
      l.insert(l.end(), {static_cast<uint8_t>(kPoints | 0), 60000 >> 8, 60000 & 255});
      l.insert(l.end(), 60000, i);
    }
    return l;
  };
  const std::vector<uint8_t> lists[2] = {list(0), list(1)};
  // The calls alternate between lists 0, 1, 0, 1, 0, so both come back after the other was drawn.
  // Each holds 180,000 vertices.
  for (int call = 0; call < 5; ++call) {
    const int which = call % 2;
    rec->draws.clear();
    d.CallDisplayList(lists[which].data(), lists[which].size());
    ASSERT_EQ(rec->draws.size(), 3u) << call;
    for (const auto& draw : rec->draws) {
      ASSERT_EQ(draw.vertices.size(), 60000u) << call;
      // List 0 has x = 1 throughout and list 1 has x = 2, so vertices mixed up between them would
      // show at the first or last point.
      EXPECT_FLOAT_EQ(draw.vertices.front().pos[0], pos[which][0]) << call;
      EXPECT_FLOAT_EQ(draw.vertices.back().pos[0], pos[which][0]) << call;
    }
  }
  EXPECT_TRUE(gReports.empty());
}

TEST_F(DeviceTest, AnImmediatePrimitiveWrittenWithTheWrongBytesIsNotDrawn) {
  // Asks for a colour with each position and no texture coordinate, so the three positions alone,
  // 36 bytes, fall short of what the primitive needs.
  gfxtest::DirectFormat(*device, true, false);
  device->Begin(kTriangles, 7, 3);
  for (int i = 0; i < 3; ++i) device->Position3f(0, 0, 0);  // the colours are missing
  device->End();
  EXPECT_TRUE(rec->draws.empty());
  ASSERT_EQ(gReports.size(), 1u);
}

TEST_F(DeviceTest, TexturesAreDecodedAtUploadAndBindingUploadsNothing) {
  // One 4 × 4 RGBA8 tile.
  std::vector<uint8_t> tile(64);
  // An RGBA8 tile holds 16 pairs of alpha and red, then 16 pairs of green and blue. Texel 5 has
  // its alpha 200 at byte 10 and its red 5 at byte 11.
  for (int i = 0; i < 16; ++i) tile[2 * i] = 200, tile[2 * i + 1] = static_cast<uint8_t>(i), tile[32 + 2 * i] = 1, tile[33 + 2 * i] = 2;
  TexDesc t;
  t.data = tile.data();
  t.bytes = tile.size();
  t.width = t.height = 4;
  t.format = kTexRGBA8;
  const TexId id = device->CreateTexture(t);
  ASSERT_NE(id, 0u);
  device->BindTexture(id, 0);
  device->BindTexture(id, 0);
  // Two binds but one upload: the decoding was done when the texture was made.
  EXPECT_EQ(rec->Calls("CreateTexture").size(), 1u);
  EXPECT_EQ(rec->Calls("BindTexture").size(), 2u);
  const auto& texels = rec->textures.at(id).texels;
  ASSERT_EQ(texels.size(), 64u);
  // Decoded texels are in the order red, green, blue, alpha, four bytes each, so texel 5 starts at
  // byte 20.
  EXPECT_EQ(texels[4 * 5 + 0], 5);    // red of texel 5
  EXPECT_EQ(texels[4 * 5 + 3], 200);  // its alpha

  // One byte less than the tile needs. The texture is refused with the id 0 and a report, not read
  // past its end.
  t.bytes = 63;
  EXPECT_EQ(device->CreateTexture(t), 0u);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_NE(gReports[0].find("needs 64 bytes"), std::string::npos);
}

TEST_F(DeviceTest, BlockCompressedTexturesGoAsS3tcOrAreDecodedWithoutIt) {
  std::vector<uint8_t> cmpr(32, 0);
  // The 32 bytes are four blocks of 8, each covering 4 × 4 texels. The first has the colour
  // 0xF800, red in RGB565; the other three stay zero, which gives black.
  cmpr[0] = 0xF8;  // first block: colour 0 red, all texels index 0
  TexDesc t;
  t.data = cmpr.data();
  t.bytes = cmpr.size();
  t.width = t.height = 8;
  t.format = kTexCMPR;
  const TexId s3tc = device->CreateTexture(t);
  // The same descriptor is used again with the back end now saying it has no S3TC, so only this
  // flag decides between blocks and decoded texels.
  rec->s3tc = false;
  const TexId rgba = device->CreateTexture(t);
  ASSERT_TRUE(s3tc && rgba);
  EXPECT_TRUE(rec->textures.at(s3tc).desc.dxt1);
  // The four blocks pass through at their 32 bytes; decoded, the same picture takes 8 × 8 × 4 =
  // 256.
  EXPECT_EQ(rec->textures.at(s3tc).texels.size(), 32u);
  EXPECT_FALSE(rec->textures.at(rgba).desc.dxt1);
  const auto& texels = rec->textures.at(rgba).texels;
  ASSERT_EQ(texels.size(), 8u * 8 * 4);
  EXPECT_EQ(texels[0], 255);
  EXPECT_EQ(texels[4 * 8 * 4], 0);  // row 4 is the lower blocks, black
}

TEST_F(DeviceTest, ColourIndexTexturesUseTheirOwnPalette) {
  std::vector<uint8_t> c8(32, 1);  // one 8 × 4 tile of index 1
  // Entry 1, the one the texels use, is 10, 20, 30, 40 here.
  const uint8_t palA[8] = {0, 0, 0, 0, 10, 20, 30, 40};
  const uint8_t palB[4] = {0, 0, 0xF8, 0x00};  // RGB565 red at entry 1
  TexDesc t;
  t.data = c8.data();
  t.bytes = c8.size();
  t.width = 8;
  t.height = 4;
  t.format = kTexC8;
  t.tlut = palA;
  t.tlutBytes = 0;
  EXPECT_EQ(device->CreateTexture(t), 0u);  // a palette shorter than its entries
  // An 8-bit index reaches 256 entries, so the full palette is given, at 4 bytes an entry here and
  // 2 bytes in the RGB565 one.
  std::vector<uint8_t> full(256 * 4, 0);
  std::memcpy(full.data(), palA, 8);
  t.tlut = full.data();
  t.tlutBytes = full.size();
  t.tlutFormat = kTlutRGBA8;
  const TexId a = device->CreateTexture(t);
  std::vector<uint8_t> full16(256 * 2, 0);
  std::memcpy(full16.data(), palB, 4);
  t.tlut = full16.data();
  t.tlutBytes = full16.size();
  t.tlutFormat = kTlutRGB565;
  const TexId b = device->CreateTexture(t);
  ASSERT_TRUE(a && b);
  // Looked at after the second texture was made from the same indices, so the first has kept the
  // colours of its own palette.
  EXPECT_EQ(rec->textures.at(a).texels[0], 10);
  EXPECT_EQ(rec->textures.at(a).texels[3], 40);
  EXPECT_EQ(rec->textures.at(b).texels[0], 255);
  EXPECT_EQ(rec->textures.at(b).texels[3], 255);
}

}  // namespace

TEST_F(DeviceTest, AFrameCopyOfAnotherSizeTakesTheReusedTexturesPlace) {
  // The 0 says that there is no earlier texture to reuse.
  TexId copy = device->CopyFrameToTexture(0, 0, 16, 16, 0, false);
  ASSERT_NE(copy, 0u);
  const std::size_t kept = rec->textures.size();
  // A movie's picture and the post effects' half copies take turns on the
  // one texture of the renderer: each turn replaces it, none piles up.
  for (int i = 0; i < 10; ++i) {
    // The last argument alternates, beginning with true after a first copy made without it, so
    // each turn asks for another size than the texture it hands in and cannot reuse it.
    const TexId next = device->CopyFrameToTexture(0, 0, 16, 16, copy, false, i % 2 == 0);
    ASSERT_NE(next, 0u);
    EXPECT_NE(next, copy) << "turn " << i;
    EXPECT_EQ(rec->textures.count(copy), 0u) << "turn " << i << ": the old copy is deleted";
    copy = next;
  }
  EXPECT_EQ(rec->textures.size(), kept);
  // The last turn, i = 9, made a copy with the flag off, so this call asks for the same size and
  // gets the same id back.
  EXPECT_EQ(device->CopyFrameToTexture(0, 0, 16, 16, copy, false), copy) << "the same size is still reused";
}

}  // namespace devicetest
