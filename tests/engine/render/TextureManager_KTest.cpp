/*
 * Binds bitmaps through a texture manager over a recording device and checks which slots, uploads
 * and deletions result. A bitmap carries the index of its slot, or -1, and the manager's record of
 * that slot carries the device upload, so both sides must change together when a texture is freed,
 * a bitmap dies or the manager goes. Bind is the way in: it takes or reuses a slot and uploads
 * when needed. The tests read the outcome from the manager's counts and the device's log.
 */
#include "engine/render/TextureManager_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "host/gfx/RecordingBackend.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/ProgramFixture.h"

namespace texturemanager_ktest {

namespace {

using host::gfx::Kind;

// A texture manager over a recording device, reached as the program reaches
// it: a destroyed or invalidated bitmap gives its slot back through the
// console renderer (which opens no device here).
class TextureManager_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    renderer = std::make_unique<GCRenderer_K>();
    // Bitmaps give their slots back through these globals, so both are set before the first bitmap
    // is made.
    gData.MainRdr = renderer.get();
    gData.TextureMgr = tm.get();
    device = gfxtest::OpenDevice(Kind::Recording);
    ASSERT_NE(device, nullptr);
    rec = device->Recording();
    for (auto& b : bitmaps) {
      b = std::make_unique<Bitmap_K>();
      ASSERT_TRUE(b->InitBmap(8, 8, Bitmap_K::FMT_BGRA, nullptr, nullptr));
    }
  }
  void TearDown() override {
    // The bitmaps go first, while both globals still lead to live objects. The manager goes before
    // the device, on which it deletes its textures.
    for (auto& b : bitmaps) b.reset();
    gData.TextureMgr = nullptr;
    gData.MainRdr = nullptr;
    renderer.reset();
    tm.reset();
    device.reset();
    HostFixture::TearDown();
  }
  void Bind(Bitmap_K& b, uint8_t unit = 0) { tm->LoadTexture(&b, host::gfx::kRepeat, host::gfx::kRepeat, unit); }
  std::size_t Uploads() const { return rec->Calls("CreateTexture").size(); }

  std::unique_ptr<GCRenderer_K> renderer;
  std::unique_ptr<host::gfx::Device> device;
  host::gfx::RecordingBackend* rec = nullptr;
  std::unique_ptr<TextureManager_K> tm = std::make_unique<TextureManager_K>();
  std::unique_ptr<Bitmap_K> bitmaps[3];
};

TEST_F(TextureManager_KTest, ASecondBindReusesTheSlotAndUploadsNothing) {
  Bitmap_K& a = *bitmaps[0];
  Bind(a);
  Bind(a, 1);
  EXPECT_EQ(a.GetTextureId(), 0);
  EXPECT_EQ(tm->GetNbSlots(), 1);
  EXPECT_EQ(Uploads(), 1u);
  const auto binds = rec->Calls("BindTexture");
  ASSERT_EQ(binds.size(), 2u);
  // One 1 is the unit and the other the device's id for the upload, which is not the slot: that is
  // 0 here.
  EXPECT_EQ(binds[1], "BindTexture 1 1");
}

TEST_F(TextureManager_KTest, AFreedSlotIsTakenByTheNextBitmapAndItsUploadIsDropped) {
  Bind(*bitmaps[0]);
  Bind(*bitmaps[1]);
  tm->RemoveTexture(0);
  EXPECT_EQ(bitmaps[0]->GetTextureId(), -1);
  EXPECT_EQ(tm->GetNbLive(), 1);
  EXPECT_EQ(rec->Calls("DeleteTexture").size(), 1u);
  Bind(*bitmaps[2]);
  // The hole left by bitmap 0 is filled before a new record is added, so the count stays at 2.
  EXPECT_EQ(bitmaps[2]->GetTextureId(), 0);
  EXPECT_EQ(tm->GetNbSlots(), 2);
  // A slot past the records and one already free change nothing.
  tm->RemoveTexture(7);
  tm->RemoveTexture(0);
  tm->RemoveTexture(0);
  EXPECT_EQ(tm->GetNbLive(), 1);
  EXPECT_EQ(bitmaps[1]->GetTextureId(), 1);
}

TEST_F(TextureManager_KTest, MinimizeKeepsOnlyThisFramesTexturesAndASecondOneFreesThemToo) {
  for (auto& b : bitmaps) Bind(*b);
  tm->BeginRender();
  Bind(*bitmaps[1]);
  tm->Minimize();
  // Of the three, bitmap 1 alone was bound since BeginRender. Slot 2 is trimmed off the end, but
  // slot 0 stays as a free record because slot 1 must keep its index.
  EXPECT_EQ(bitmaps[0]->GetTextureId(), -1);
  EXPECT_EQ(bitmaps[1]->GetTextureId(), 1);
  EXPECT_EQ(bitmaps[2]->GetTextureId(), -1);
  EXPECT_EQ(tm->GetNbSlots(), 2);  // trimmed after the last owned slot
  EXPECT_EQ(tm->GetNbLive(), 1);
  // No bind came between the two calls, so this time bitmap 1 counts as unused as well.
  tm->Minimize();
  EXPECT_EQ(bitmaps[1]->GetTextureId(), -1);
  EXPECT_EQ(tm->GetNbSlots(), 0);
  EXPECT_EQ(tm->GetNbLive(), 0);
  EXPECT_EQ(rec->Calls("DeleteTexture").size(), 3u);
  // A bitmap whose slot was freed is uploaded again when bound.
  Bind(*bitmaps[1]);
  EXPECT_EQ(Uploads(), 4u);
}

TEST_F(TextureManager_KTest, DescriptorsFollowTheBitmapsFormatFlagsAndPalette) {
  struct Case {
    uint8_t format;
    uint8_t texFormat;  // 0: no descriptor
    bool palette;
  } cases[] = {{Bitmap_K::FMT_C4, host::gfx::kTexC4, true},      {Bitmap_K::FMT_C8, host::gfx::kTexC8, true},
               {Bitmap_K::FMT_16BIT, host::gfx::kTexRGB5A3, false}, {Bitmap_K::FMT_A4R4G4B4, host::gfx::kTexRGB5A3, false},
               {Bitmap_K::FMT_R5G6B5, host::gfx::kTexRGB565, false}, {Bitmap_K::FMT_BGRA, host::gfx::kTexRGBA8, false},
               {Bitmap_K::FMT_BGR, host::gfx::kTexRGBA8, false},    {Bitmap_K::FMT_I8, host::gfx::kTexI8, false},
               {Bitmap_K::FMT_R5G5B5A1, 0, false}};
  for (const Case& c : cases) {
    Bitmap_K b;
    ASSERT_TRUE(b.InitBmap(8, 8, c.format, nullptr, nullptr)) << int(c.format);
    // The palette format has to be set before the bind, which loads the palette; C4 keeps the
    // format of a fresh bitmap.
    if (c.format == Bitmap_K::FMT_C8) b.SetPalFormat(2);
    // Clearing the log makes the counts below those of this case alone.
    rec->log.clear();
    Bind(b);
    const Texture_K* t = tm->GetRecord(b.GetTextureId());
    ASSERT_NE(t, nullptr) << int(c.format);
    EXPECT_EQ(t->hasPalette, c.palette) << int(c.format);
    EXPECT_EQ(rec->Calls("LoadTlut").size(), c.palette ? 1u : 0u) << int(c.format);
    if (c.texFormat) {
      EXPECT_EQ(t->texObj.format, c.texFormat) << int(c.format);
      // Flag 0x4 of a fresh bitmap asks for linear filtering.
      EXPECT_EQ(t->texObj.minFilter, host::gfx::kLinear) << int(c.format);
    }
    // Format 13 is held with four bytes a texel, as its RGBA8 tiles need.
    EXPECT_EQ(Uploads(), c.texFormat ? 1u : 0u) << int(c.format);
    if (c.format == Bitmap_K::FMT_C8) {
      EXPECT_EQ(t->tlutFormat, host::gfx::kTlutRGB565);
    }
    if (c.format == Bitmap_K::FMT_C4) {
      EXPECT_EQ(t->tlutFormat, host::gfx::kTlutRGBA8);  // palette format 3
    }
    tm->RemoveTexture(static_cast<unsigned long>(b.GetTextureId()));
  }
}

TEST_F(TextureManager_KTest, TwoPaletteTexturesEachKeepTheirOwnColours) {
  // Entry 0 of each palette holds the colour, and the null pixels come out as index 0. Were the
  // colours looked up at draw time in one shared palette, the second bind would recolour the first
  // texture.
  uint8_t red[16 * 4] = {255, 0, 0, 255}, blue[16 * 4] = {0, 0, 255, 255};
  Bitmap_K a, b;
  ASSERT_TRUE(a.InitBmap(8, 8, Bitmap_K::FMT_C4, nullptr, red));
  ASSERT_TRUE(b.InitBmap(8, 8, Bitmap_K::FMT_C4, nullptr, blue));
  Bind(a, 0);
  Bind(b, 1);
  const auto& ta = rec->textures.at(tm->GetRecord(a.GetTextureId())->upload).texels;
  const auto& tb = rec->textures.at(tm->GetRecord(b.GetTextureId())->upload).texels;
  EXPECT_EQ(ta[0], 255);
  EXPECT_EQ(ta[2], 0);
  EXPECT_EQ(tb[0], 0);
  EXPECT_EQ(tb[2], 255);
}

TEST_F(TextureManager_KTest, InvalidatingOrDestroyingABitmapFreesItsSlot) {
  Bind(*bitmaps[0]);
  bitmaps[0]->Invalidate();
  EXPECT_EQ(bitmaps[0]->GetTextureId(), -1);
  EXPECT_EQ(tm->GetNbLive(), 0);
  Bind(*bitmaps[1]);
  bitmaps[1].reset();
  EXPECT_EQ(tm->GetNbLive(), 0);
  // New pixels give up the old slot, so that the next bind uploads them.
  Bind(*bitmaps[2]);
  ASSERT_TRUE(bitmaps[2]->InitBmap(4, 4, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  EXPECT_EQ(bitmaps[2]->GetTextureId(), -1);
  EXPECT_EQ(tm->GetNbLive(), 0);
}

TEST_F(TextureManager_KTest, WithoutADeviceSlotsAreKeptAndTheUploadWaitsForOne) {
  device.reset();
  Bind(*bitmaps[0]);
  EXPECT_EQ(bitmaps[0]->GetTextureId(), 0);
  // Upload 0 means that nothing is on a device; the slot is given out all the same.
  EXPECT_EQ(tm->GetRecord(0)->upload, 0u);
  // A device opened later takes the bitmap at its next bind, once.
  device = gfxtest::OpenDevice(Kind::Recording);
  // The old recording went with its device, so the pointer has to be fetched again before Uploads
  // reads it.
  rec = device->Recording();
  Bind(*bitmaps[0]);
  Bind(*bitmaps[0]);
  EXPECT_EQ(Uploads(), 1u);
  EXPECT_NE(tm->GetRecord(0)->upload, 0u);
}

TEST_F(TextureManager_KTest, DestroyingTheManagerReleasesEveryBitmap) {
  Bind(*bitmaps[0]);
  Bind(*bitmaps[2]);
  // The global is cleared first so that it does not point at a destroyed manager. The bitmaps
  // outlive the manager, so it must set their ids to -1, or they would still name slots that no
  // longer exist.
  gData.TextureMgr = nullptr;
  tm.reset();
  EXPECT_EQ(bitmaps[0]->GetTextureId(), -1);
  EXPECT_EQ(bitmaps[2]->GetTextureId(), -1);
  EXPECT_EQ(rec->Calls("DeleteTexture").size(), 2u);
}

}  // namespace

}  // namespace texturemanager_ktest
