/*
 * Checks the index of a dialogue big file by building a small image in memory, opening it through
 * the sound manager and looking lines up in the resulting table. One test uses the image as
 * written and compares rates, indexes and durations with the source tones. The other damages a few
 * bytes or the length first, then expects a console report and a lookup that fails only where the
 * damage reaches.
 */
#include "engine/platform/GCSoundBF_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/platform/GCSoundManager_K.h"
#include "tests/support/StreamSoundFixture.h"
#include "tools/audio/StreamWriters.h"

namespace gcsoundbf_ktest {

namespace {

// Stores v high byte first over existing bytes; the vector is not grown, so at + 3 must lie inside
// it. For example 1024 becomes 00 00 04 00.
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void Put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

std::vector<int16_t> Tone(std::size_t n) {
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(9000 * std::sin(0.05 * double(i)));
  return s;
}

// Three lines: 14,000 samples at 16 kHz, 700 at 22,050 Hz, 1,400 at 32 kHz.
std::vector<uint8_t> ThreeLines() {
  return WriteSgc({{"TT 1", Tone(14000), 16000}, {"TT 2", Tone(700), 22050}, {"TT 3", Tone(1400), 32000}});
}

using GCSoundBF_KTest = StreamSoundFixture;

}  // namespace

TEST_F(GCSoundBF_KTest, LinesAreFoundByNameAndLastAsLongAsTheirAudio) {
  OpenDialogue(ThreeLines());
  EXPECT_EQ(mgr->GetStreamBF().GetEntryCount(), 3);
  SBFEntry e;
  EXPECT_EQ(mgr->GetStreamBF().Get("tt 2.dsp", e), 1);  // names compare without case
  EXPECT_EQ(e.rate, 22050);
  EXPECT_EQ(e.lipSyncSize, 1);  // 700 samples are under 1/30 s
  EXPECT_EQ(mgr->GetStreamBF().Get("TT 9.DSP", e), -1);
  // (size - L) x 14 / 8 / rate: whole frames of 14 samples.
  EXPECT_NEAR(mgr->GetStreamSoundDuration("TT 1"), 14000.0 / 16000.0, 1e-4);
  EXPECT_NEAR(mgr->GetStreamSoundDuration("TT 3"), 1400.0 / 32000.0, 1e-4);
  EXPECT_EQ(mgr->GetStreamSoundDuration("TT 9"), 0.0f);
  EXPECT_TRUE(s.scene.ConsoleSaid("Dialog Duration error ! File not found : TT 9"));
  mgr->CloseStreamBF();
  Serve();
  EXPECT_EQ(mgr->GetStreamBF().GetEntryCount(), 0);
  EXPECT_EQ(mgr->GetStreamBF().Get("TT 1.DSP", e), -1);
}

// The index comes from the disc: a bad header yields no lines, a bad entry
// is dropped with a report and the others stay.
TEST_F(GCSoundBF_KTest, BadIndexesAndEntriesAreReportedAndDropped) {
  // The count is what the index reports after spoil has run: 0 when the header is refused, 3 when
  // just entry 1 is bad.
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
    long count;
    const char* said;
  } cases[] = {
      {"magic", [](std::vector<uint8_t>& f) { f[3] = 0xEC; }, 0, "not a dialogue big file"},
      {"count", [](std::vector<uint8_t>& f) { Put32(f, 4, 1024); }, 0, "1024 dialogue entries"},
      {"short", [](std::vector<uint8_t>& f) { f.resize(8); }, 0, "no dialogue index"},
      {"rate 0", [](std::vector<uint8_t>& f) { Put16(f, SgcEntryOffset(1) + 4, 0); }, 3, "entry 1 dropped"},
      {"lips", [](std::vector<uint8_t>& f) { Put16(f, SgcEntryOffset(1) + 6, 0xFFFF); }, 3, "entry 1 dropped"},
      {"size", [](std::vector<uint8_t>& f) { Put32(f, SgcEntryOffset(1) + 12, 0xFFFFFFF0u); }, 3, "entry 1 dropped"},
      {"offset", [](std::vector<uint8_t>& f) { Put32(f, SgcEntryOffset(1) + 8, uint32_t(f.size())); }, 3,
       "entry 1 dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh image for each case keeps one case's damage out of the next.
    std::vector<uint8_t> f = ThreeLines();
    c.spoil(f);
    OpenDialogue(f);
    EXPECT_EQ(mgr->GetStreamBF().GetEntryCount(), c.count);
    EXPECT_TRUE(s.scene.ConsoleSaid(c.said));
    SBFEntry e;
    EXPECT_EQ(mgr->GetStreamBF().Get("TT 2.DSP", e), -1);
    // A dropped entry keeps its slot, so TT 3 is still found at index 2 and does not move down to
    // 1.
    EXPECT_EQ(mgr->GetStreamBF().Get("TT 3.DSP", e), c.count ? 2 : -1);
    mgr->CloseStreamBF();
    Serve();
  }
}

}  // namespace gcsoundbf_ktest
