/*
 * Builds big files in memory and reads their words back against the layout that Build reports.
 * Records go in through AddRecord, blocks are split either by the size limit or by NewBlock, and
 * Build then produces the version sector, the block table and the blocks. A file that breaks the
 * block limit comes back empty with an error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"

namespace bigfilewritertest {

namespace {

uint32_t WordAt(const std::vector<uint8_t>& b, std::size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

}  // namespace

TEST(BigFileWriter, WritesTheVersionSectorAndTheBlockTable) {
  BigFileWriter w;
  // A third record would bring a block to 6,096 bytes, over the limit, so five records split as 2,
  // 2 and 1.
  w.SetMaxBlockSize(5000);
  for (int i = 0; i < 5; ++i) w.AddRecord("Txt_K", "DB:>R" + std::to_string(i), {}, std::vector<uint8_t>(2000, 1));
  BigFileWriter::Layout layout;
  const std::vector<uint8_t> f = w.Build(&layout);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data())),
            "v1.06.63.01 - Tyrno Studio - Unified Parallel Workflow");
  EXPECT_EQ(WordAt(f, 256), 0u);  // no packed records: no preallocated buffers
  ASSERT_EQ(WordAt(f, 260), 3u);  // two records of 2,032 bytes a block at most
  // The version text and the table fill the first 2048-byte sector. Each block must start where
  // the padded size of the one before it ends.
  std::size_t at = 2048;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(WordAt(f, 288 + 24 * i), i < 2 ? 2u : 1u);
    EXPECT_EQ(WordAt(f, 288 + 24 * i + 4) % 2048, 0u);
    EXPECT_EQ(layout.blocks[i].offset, at);
    at += WordAt(f, 288 + 24 * i + 4);
  }
  EXPECT_EQ(f.size(), at);
  // The record header: size, link size, data size, packed flag, class, name.
  const std::size_t r = layout.blocks[0].records[0];
  // The first size counts the link and data bytes but not the 24-byte header: 24 + 2008 = 2032
  // bytes in the file.
  EXPECT_EQ(WordAt(f, r), 8u + 2000u);
  EXPECT_EQ(WordAt(f, r + 4), 8u);
  EXPECT_EQ(WordAt(f, r + 8), 2000u);
  EXPECT_EQ(WordAt(f, r + 12), 0u);
  EXPECT_EQ(WordAt(f, r + 16), BigFileWriter::Id("Txt_K"));
  EXPECT_EQ(WordAt(f, r + 20), BigFileWriter::Id("DB:>R0"));
  EXPECT_EQ(WordAt(f, r + 24), BigFileWriter::Id("DB:>R0"));  // the link stream's own name
}

TEST(BigFileWriter, PackedRecordsGetPreallocatedBuffersWithRoomToUnpack) {
  BigFileWriter w;
  // Ten thousand equal bytes pack very small, which the stored-size check at the end relies on.
  w.AddRecord("Txt_K", "DB:>P", {}, std::vector<uint8_t>(10000, 7), true);
  w.NewBlock();
  w.AddRecord("Txt_K", "DB:>Q", {}, std::vector<uint8_t>(100, 3));
  BigFileWriter::Layout layout;
  const std::vector<uint8_t> f = w.Build(&layout);
  EXPECT_EQ(WordAt(f, 256), 1u);
  EXPECT_GE(layout.unpackRoom, 10000u);
  for (std::size_t i = 0; i < 2; ++i) {
    const uint32_t size = WordAt(f, 288 + 24 * i + 4), offset = WordAt(f, 288 + 24 * i + 12);
    // Both blocks load behind the room for unpacking, even the one with no packed record, and each
    // must still end inside its buffer.
    EXPECT_EQ(offset, layout.unpackRoom);
    EXPECT_LE(offset + size, WordAt(f, 264 + 4 * i));
  }
  EXPECT_LT(WordAt(f, layout.blocks[0].records[0]), 1000u);  // stored packed
}

TEST(BigFileWriter, RefusesMoreThan73Blocks) {
  BigFileWriter w;
  // One block more than the table takes, each with a single small record.
  for (int i = 0; i < 74; ++i) {
    w.AddRecord("Txt_K", "DB:>B" + std::to_string(i), {}, {1, 2, 3});
    w.NewBlock();
  }
  EXPECT_TRUE(w.Build().empty());
  EXPECT_FALSE(w.Error().empty());
}

}  // namespace bigfilewritertest
