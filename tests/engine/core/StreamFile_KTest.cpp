/*
 * Drives the big-file reader frame by frame against files that are built in memory and often
 * damaged on purpose. BigFileWriter produces the bytes and a layout of where blocks and records
 * lie, the test disc holds them, and the hand-stepped stream manager feeds the reader, which
 * creates resources in the class manager. A loading moves from Start through its blocks and three
 * completion passes to IDLE and ends with a message, loaded or aborted. Damage to the header or
 * block table aborts the file, while the damaged records tried here leave the other blocks or
 * records usable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/StreamFile_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/Txt_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "tests/support/CoreLoadingFixture.h"
#include "tests/support/CoreScope.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/bigfile/BigFileWriter.h"

namespace streamfile_ktest {

namespace {

using Bytes = std::vector<uint8_t>;

// A resource that logs its completion passes.
class PassLog_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<PassLog_K>(); }
  void Load(void** cursor) override {
    uint32_t v = 0;
    gCore->ClassMgr->LoadU32(v, cursor);
    value = v;
  }
  void EndLoad() override {
    ResourceObject_K::EndLoad();
    Log().push_back("E" + std::to_string(value));
  }
  void AfterEndLoad() override { Log().push_back("A" + std::to_string(value)); }
  void LoadDone() override { Log().push_back("D" + std::to_string(value)); }
  static std::vector<std::string>& Log() {
    // One log for the class, since the manager creates the objects. It outlives a test, so SetUp
    // clears it.
    static std::vector<std::string> log;
    return log;
  }
  uint32_t value = 0;
};

// Highest byte first, as the file's own words are stored: 3000 is 00 00 0B B8. The header of a
// packed stream is the other way round.
Bytes Word(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

void SetWord(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Gives the same mark for a name with no resource and for a resource without text, so a check can
// test for a refused record by plain comparison.
std::string Text(const std::string& path) {
  auto* t = static_cast<Txt_K*>(gCore->ClassMgr->GetPtr(gCore->ClassMgr->GetResourceObject(path.c_str())));
  return t && t->GetText() ? std::string(t->GetText(), t->GetTextSize()) : std::string("<none>");
}

// The stream manager is stepped by hand and the reader driven frame by frame.
class StreamFileTest : public CoreLoadingFixture {
 protected:
  // Records name their classes as text, so the classes must be registered before a file is read.
  void SetUp() override {
    CoreLoadingFixture::SetUp();
    scope->cm().RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject);
    scope->cm().RegisterClass("PassLog_K", "ResourceObject_K", PassLog_K::NewObject);
    scope->cm().RegisterClass("StreamFile_K", "Manipulator_K", StreamFile_K::NewObject);
    scope->cm().bigFileRead = true;
    PassLog_K::Log().clear();
  }

  StreamFile_K* NewReader(const char* name) {
    const BaseObject_KHdl h = scope->cm().NewObject(Name_K("StreamFile_K"), Name_K(name));
    auto* r = static_cast<StreamFile_K*>(scope->cm().GetPtr(h));
    CoreScope::Roots().push_back(h);
    return r;
  }
  void Frame(StreamFile_K* r, float dt = 1.0f) {
    // The manager is stepped before the reader, so what it delivers in a frame is there for the
    // reader's update of that frame.
    sm->Thread();
    sm->Update(dt);
    r->Update(dt);
  }
  // Frames until the reader ends; the number of frames taken.
  int Run(StreamFile_K* r, float dt = 1.0f, int limit = 200) {
    int n = 0;
    // The limit keeps a reader that never reaches IDLE from hanging the test.
    while (r->GetStep() != StreamFile_K::IDLE && n < limit) {
      Frame(r, dt);
      ++n;
    }
    return n;
  }
  StreamFile_K* Load(const std::string& file, const Bytes& bytes) {
    disc->Write(file, bytes);
    StreamFile_K* r = NewReader(file.c_str());
    r->Start(file.c_str(), BaseObject_KHdl());
    Run(r);
    return r;
  }
  bool Said(const char* text) { return scope->ConsoleSaid(text); }
  // Bit 0x20 of the console's flag is set while a loading holds the console.
  long Wait() { return scope->console().flag & 0x20; }

};

Bytes ThreeTexts(BigFileWriter::Layout* layout = nullptr) {
  // Two blocks: ONE plain and TWO packed in the first, THREE in the second with a link to ONE.
  // Tests below damage single records by their place in this order, so a change here also changes
  // what they hit and expect.
  BigFileWriter w;
  w.AddRecord("Txt_K", "DB:>T>ONE", {}, BigFileWriter::TextData("first"));
  w.AddRecord("Txt_K", "DB:>T>TWO", {}, BigFileWriter::TextData(std::string(3000, 'b')), true);
  w.NewBlock();
  w.AddRecord("Txt_K", "DB:>T>THREE", {"DB:>T>ONE"}, BigFileWriter::TextData("third"));
  return w.Build(layout);
}

}  // namespace

TEST_F(StreamFileTest, LoadsPlainAndPackedRecordsHoldingTheConsoleMeanwhile) {
  disc->Write("TEST.DRV", ThreeTexts());
  StreamFile_K* r = NewReader("TEST.DRV");
  r->Start("TEST.DRV", BaseObject_KHdl());
  // Start alone takes the hold and opens the big file, before a frame has run.
  EXPECT_TRUE(Wait());
  EXPECT_TRUE(scope->cm().IsBigFileOpened());
  Run(r);
  EXPECT_EQ(Text("DB:>T>ONE"), "first");
  EXPECT_EQ(Text("DB:>T>TWO"), std::string(3000, 'b'));
  EXPECT_EQ(Text("DB:>T>THREE"), "third");
  EXPECT_FALSE(r->Failed());
  EXPECT_EQ(r->GetLastMessage(), StreamFile_K::kMsgLoaded);
  EXPECT_EQ(r->GetMessageCount(), 1);
  EXPECT_FALSE(Wait());
  EXPECT_FALSE(scope->cm().IsBigFileOpened());
  EXPECT_FALSE(r->IsActive());
  // The link to the first resource became its handle in the passes.
  auto* three = static_cast<Txt_K*>(scope->cm().GetPtr(scope->cm().GetResourceObject("DB:>T>THREE")));
  ASSERT_NE(three, nullptr);
  ASSERT_EQ(three->GetLinks().GetSize(), 1);
  EXPECT_EQ(three->GetLinks()[0], scope->cm().GetResourceObject("DB:>T>ONE"));
}

TEST_F(StreamFileTest, BlocksStartAtTheSectorsThatFollowTheirPredecessors) {
  BigFileWriter w;
  w.AddRecord("Txt_K", "DB:>A", {}, BigFileWriter::TextData(std::string(3000, 'a')));
  w.NewBlock();
  w.AddRecord("Txt_K", "DB:>B", {}, BigFileWriter::TextData("b"));
  w.NewBlock();
  w.AddRecord("Txt_K", "DB:>C", {}, BigFileWriter::TextData(std::string(5000, 'c')));
  BigFileWriter::Layout layout;
  const Bytes file = w.Build(&layout);
  ASSERT_EQ(layout.blocks.size(), 3u);
  // Blocks take whole sectors: 3000 letters with their record header need 2, the single letter 1
  // and 5000 letters 3. Sector 0 is the file's header, so the blocks begin at 1, 1 + 2 = 3 and 3 +
  // 1 = 4.
  const std::size_t sizes[] = {4096, 2048, 6144}, sectors[] = {1, 3, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(layout.blocks[i].size, sizes[i]);
    EXPECT_EQ(layout.blocks[i].offset, sectors[i] * 2048);
  }
  disc->Write("S.DRV", file);
  StreamFile_K* r = NewReader("S.DRV");
  r->Start("S.DRV", BaseObject_KHdl());
  std::vector<int> seen;
  for (int n = 0; n < 50 && r->GetStep() != StreamFile_K::IDLE; ++n) {
    if (r->GetStep() == StreamFile_K::BLOCK) seen.push_back(r->GetSector());
    Frame(r);
  }
  // The sector of the block being waited for, each frame in which one arrives.
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(Text("DB:>A"), std::string(3000, 'a'));
  EXPECT_EQ(Text("DB:>B"), "b");
  EXPECT_EQ(Text("DB:>C"), std::string(5000, 'c'));
}

TEST_F(StreamFileTest, ABlockWithoutRecordsIsReadAndLoadsNothing) {
  BigFileWriter w;
  // Called before a record is added, this closes an empty first block, hence the two blocks
  // counted below.
  w.NewBlock();
  w.AddRecord("Txt_K", "DB:>AFTER", {}, BigFileWriter::TextData("x"));
  StreamFile_K* r = Load("E.DRV", w.Build());
  EXPECT_EQ(r->GetBlockCount(), 2u);
  EXPECT_EQ(Text("DB:>AFTER"), "x");
  EXPECT_FALSE(r->Failed());
}

TEST_F(StreamFileTest, ARecordWhoseNameIsLoadedIsSkippedWhole) {
  BigFileWriter w;
  w.AddRecord("Txt_K", "DB:>SAME", {}, BigFileWriter::TextData("kept"));
  w.AddRecord("Txt_K", "DB:>SAME", {}, BigFileWriter::TextData("dropped"));
  w.AddRecord("Txt_K", "DB:>OTHER", {}, BigFileWriter::TextData("other"));
  const Bytes file = w.Build();
  disc->Write("D.DRV", file);
  StreamFile_K* r = NewReader("D.DRV");
  r->Start("D.DRV", BaseObject_KHdl());
  while (r->GetStep() != StreamFile_K::END_LOAD && r->GetStep() != StreamFile_K::IDLE) Frame(r);
  // The second SAME is not counted, and OTHER is still found because the skip covers the whole
  // declared record.
  EXPECT_EQ(r->GetLoadedCount(), 2);
  Run(r);
  EXPECT_EQ(Text("DB:>SAME"), "kept");
  EXPECT_EQ(Text("DB:>OTHER"), "other");
  // Loading the file again creates nothing new.
  StreamFile_K* again = NewReader("D2");
  // Records in use, taken after the second reader exists so that the reader itself is not counted
  // as new.
  const uint32_t before = scope->cm().GetRecCount() - scope->cm().GetFreeCount();
  again->Start("D.DRV", BaseObject_KHdl());
  while (again->GetStep() != StreamFile_K::END_LOAD && again->GetStep() != StreamFile_K::IDLE) Frame(again);
  EXPECT_EQ(again->GetLoadedCount(), 0);
  Run(again);
  EXPECT_EQ(scope->cm().GetRecCount() - scope->cm().GetFreeCount(), before);
}

TEST_F(StreamFileTest, AShortLoadIsReportedAndTheNextRecordIsReadAtItsDeclaredPlace) {
  BigFileWriter w;
  Bytes data = BigFileWriter::TextData("abc");
  data.insert(data.end(), {0xFF, 0xFF, 0xFF, 0xFF});  // declared, never read
  w.AddRecord("Txt_K", "DB:>SHORT", {}, data);
  w.AddRecord("Txt_K", "DB:>NEXT", {}, BigFileWriter::TextData("next"));
  Load("SH.DRV", w.Build());
  EXPECT_TRUE(Said("did not read the declared data size"));
  EXPECT_TRUE(Said("SH.DRV"));
  EXPECT_EQ(Text("DB:>SHORT"), "abc");
  // Had the reader gone on from where the short load stopped, it would have taken the 4 spare
  // bytes for the start of this record.
  EXPECT_EQ(Text("DB:>NEXT"), "next");
}

TEST_F(StreamFileTest, CompletionPassesRunLastToFirstOnePassPerFrameWithinTheTimeStep) {
  BigFileWriter w;
  for (uint32_t v = 1; v <= 3; ++v) w.AddRecord("PassLog_K", "DB:>P" + std::to_string(v), {}, Word(v));
  disc->Write("P.DRV", w.Build());
  StreamFile_K* r = NewReader("P.DRV");
  r->Start("P.DRV", BaseObject_KHdl());
  while (r->GetStep() != StreamFile_K::END_LOAD) Frame(r);
  // A time step of 0 makes no progress.
  for (int i = 0; i < 5; ++i) Frame(r, 0.0f);
  EXPECT_EQ(r->GetStep(), StreamFile_K::END_LOAD);
  EXPECT_TRUE(PassLog_K::Log().empty());
  // A step of 1 is time enough for a whole pass over the three objects, but the next pass still
  // waits for the next frame.
  Frame(r, 1.0f);
  EXPECT_EQ(PassLog_K::Log(), (std::vector<std::string>{"E3", "E2", "E1"}));
  EXPECT_EQ(r->GetStep(), StreamFile_K::AFTER_END_LOAD);
  Frame(r, 1.0f);
  EXPECT_EQ(r->GetStep(), StreamFile_K::LOAD_DONE);
  Frame(r, 1.0f);
  EXPECT_EQ(r->GetStep(), StreamFile_K::FINISH);
  EXPECT_EQ(PassLog_K::Log(), (std::vector<std::string>{"E3", "E2", "E1", "A3", "A2", "A1", "D3", "D2", "D1"}));
  // The message waits for the frame after the last pass, so whoever gets it finds all three passes
  // done.
  EXPECT_EQ(r->GetMessageCount(), 0);
  Frame(r, 1.0f);
  EXPECT_EQ(r->GetStep(), StreamFile_K::IDLE);
  EXPECT_EQ(r->GetMessageCount(), 1);
}

TEST_F(StreamFileTest, ResumeWhileABlockIsAwaitedReadsItAgainAndReportsWhenBack) {
  disc->Write("R.DRV", ThreeTexts());
  StreamFile_K* r = NewReader("R.DRV");
  r->Start("R.DRV", BaseObject_KHdl());
  while (r->GetStep() != StreamFile_K::BLOCK) Frame(r);
  // Called in BLOCK, Resume steps back to FIRST_BLOCK. The resumed message comes only when the
  // block has arrived, so the last message is still 0 in the frame that asks.
  r->Resume();
  EXPECT_EQ(r->GetStep(), StreamFile_K::FIRST_BLOCK);
  Frame(r);  // the block is asked for again
  EXPECT_EQ(r->GetLastMessage(), 0);
  Frame(r);  // and arrives
  EXPECT_EQ(r->GetLastMessage(), StreamFile_K::kMsgResumed);
  Run(r);
  EXPECT_EQ(Text("DB:>T>THREE"), "third");
  EXPECT_EQ(r->GetLastMessage(), StreamFile_K::kMsgLoaded);
}

TEST_F(StreamFileTest, TwoReadersKeepTheirOwnHeaders) {
  Bytes bad = ThreeTexts();
  bad[3] ^= 1;
  BigFileWriter w;
  w.AddRecord("Txt_K", "DB:>GOOD", {}, BigFileWriter::TextData("good"));
  disc->Write("BAD.DRV", bad);
  disc->Write("GOOD.DRV", w.Build());
  StreamFile_K* a = NewReader("BAD.DRV");
  StreamFile_K* b = NewReader("GOOD.DRV");
  a->Start("BAD.DRV", BaseObject_KHdl());
  b->Start("GOOD.DRV", BaseObject_KHdl());
  // Both readers are under way at once and share one manager step per frame; were the header kept
  // in a common place, one could judge the other's file.
  for (int n = 0; n < 100 && (a->GetStep() != StreamFile_K::IDLE || b->GetStep() != StreamFile_K::IDLE); ++n) {
    sm->Thread();
    sm->Update(1.0f);
    a->Update(1.0f);
    b->Update(1.0f);
  }
  EXPECT_TRUE(a->Failed());
  EXPECT_FALSE(b->Failed());
  EXPECT_EQ(Text("DB:>GOOD"), "good");
  EXPECT_EQ(Text("DB:>T>ONE"), "<none>");
}

// Each bad file ends or trims its loading with a console error; nothing is
// read or written out of bounds (the sanitizers watch) and the console is let go.
TEST_F(StreamFileTest, BadFilesAreReportedAndEndTheirLoading) {
  BigFileWriter::Layout layout;
  const Bytes good = ThreeTexts(&layout);
  // File positions of the records. A record starts with three words: its own size, its link size
  // and its data size.
  const std::size_t rec0 = layout.blocks[0].records[0], rec1 = layout.blocks[0].records[1];
  const std::size_t rec2 = layout.blocks[1].records[0];
  struct Case {
    const char* name;
    std::function<void(Bytes&)> mutate;
    const char* said;
    const char* loads;  // a resource that still loads, or null
    long message;       // what the agent would be told at the end
  };
  const long gaveUp = StreamFile_K::kMsgAborted, loaded = StreamFile_K::kMsgLoaded;
  // The version text must end within the first 256 bytes, the block count is at 260, and the block
  // table starts at 288 with a block's size at +4 and its place in the buffer at +12. An offset of
  // 0x7FFFFF00 plus even one sector passes 0x7FFFFFFF, so the fit must not rest on a signed 32-bit
  // sum.
  const Case cases[] = {
      {"wrong version", [](Bytes& b) { b[5] = 'x'; }, "Wrong version of BigFile.. Rebuild them", nullptr, gaveUp},
      {"no version text", [](Bytes& b) { b[0] = 0; }, "BigFile not found..", nullptr, gaveUp},
      {"version not terminated", [](Bytes& b) { std::memset(b.data(), 'v', 256); }, "BigFile not found..", nullptr, gaveUp},
      {"shorter than a sector", [](Bytes& b) { b.resize(1000); }, "header sector could not be read", nullptr, gaveUp},
      {"truncated inside a block", [&](Bytes& b) { b.resize(layout.blocks[1].offset + 100); }, "truncated",
       nullptr, gaveUp},
      {"block count 200", [](Bytes& b) { SetWord(b, 260, 200); }, "larger than 73", nullptr, gaveUp},
      {"block size not in sectors", [](Bytes& b) { SetWord(b, 288 + 4, 3000); }, "whole number of sectors", nullptr, gaveUp},
      {"block offset past its buffer", [](Bytes& b) { SetWord(b, 288 + 12, 0x7FFFFF00); }, "preallocated buffer",
       nullptr, gaveUp},
      {"record size past the block",
       [&](Bytes& b) { SetWord(b, rec2, 0x7FFFFFF0); }, "runs past the end of its block", "DB:>T>ONE", loaded},
      {"link size larger than the record",
       [&](Bytes& b) { SetWord(b, rec0 + 4, 0xFFFF); }, "link stream is larger", "DB:>T>TWO", loaded},
      {"data size larger than the record",
       [&](Bytes& b) { SetWord(b, rec0 + 8, 0xFFFF); }, "data size is larger", "DB:>T>TWO", loaded},
      {"packed size differs", [&](Bytes& b) { SetWord(b, rec1 + 8, 7); }, "differs from the data size", "DB:>T>ONE", loaded},
      {"bad match distance",
       [&](Bytes& b) {
         // The second item of the packed text's first group becomes a match
         // reaching before the output.
         const std::size_t data = rec1 + 24 + 12 + 8;
         // data is past the stream's 8-byte header. Its first byte is the top of the flag word,
         // where 0x40 belongs to the second item. The flag word takes 4 bytes and the first
         // literal one, so the match word is at +5 and +6. Only one byte has been put out by then,
         // and 0x3FFF asks for a distance far beyond 1.
         b[data] |= 0x40;
         b[data + 5] = 0x3F;
         b[data + 6] = 0xFF;
       },
       "packed data is broken", "DB:>T>THREE", loaded},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = good;
    c.mutate(file);
    const std::string name = "BAD" + std::to_string(i++) + ".DRV";
    // Otherwise an error from an earlier case could satisfy the check below.
    scope->console().messages.clear();
    StreamFile_K* r = Load(name, file);
    EXPECT_EQ(r->GetStep(), StreamFile_K::IDLE);
    EXPECT_TRUE(Said(c.said));
    EXPECT_FALSE(Wait());
    EXPECT_FALSE(scope->cm().IsBigFileOpened());
    // Damage inside a record still ends with the loaded message; damage to the header or to a
    // block's table entry or extent ends with the aborted one.
    EXPECT_EQ(r->GetLastMessage(), c.message);
    if (c.loads) {
      EXPECT_NE(Text(c.loads), "<none>");
    }
    // What this file loaded goes, so the next case starts clean.
    for (const char* n : {"DB:>T>ONE", "DB:>T>TWO", "DB:>T>THREE"}) {
      const BaseObject_KHdl h = scope->cm().GetResourceObject(n);
      // A resource left behind would make the next file's record of that name be skipped as
      // already loaded, and the checks would see the old one.
      if (scope->cm().GetPtr(h)) scope->cm().DeleteHandle(h);
    }
  }
}

// Each rule of the block table stands alone: a size that is a whole number of
// sectors but too large is refused as too large, and an offset is judged only
// by whether the block fits in its buffer (odd offsets included).
TEST_F(StreamFileTest, BlockTableEdgesAreJudgedByTheirOwnRule) {
  BigFileWriter::Layout layout;
  const Bytes good = ThreeTexts(&layout);
  // Offsets below are counted from the end of the unpack room, so block 0 never overlaps it.
  const uint32_t room = static_cast<uint32_t>(layout.unpackRoom);
  const uint32_t size0 = static_cast<uint32_t>(layout.blocks[0].size);
  struct Case {
    const char* name;
    uint32_t size0;    // block 0's size word
    uint32_t offset0;  // block 0's offset word
    uint32_t buffer0;  // first buffer's size word
    const char* said;  // the refusal, or null when the file loads
  };
  // A block fits when offset + size0 is at most the buffer size. room + 2048 ends exactly at room
  // + size0 + 2048 and loads; room + 2049 is one byte over. In the last case the buffer size less
  // the offset is -2048, which unsigned arithmetic would turn into a huge space. 0x7FFFF800 is
  // 1048575 whole sectors, so it breaks the size limit and not the sector rule.
  const Case cases[] = {
      {"largest whole-sector size", 0x7FFFF800, room, room + size0, "block size is too large"},
      {"one byte past a sector", size0 + 1, room, room + size0, "whole number of sectors"},
      {"offset not on 32 bytes", size0, room + 17, room + size0 + 2048, nullptr},
      {"offset on 32 bytes", size0, room + 32, room + size0 + 2048, nullptr},
      {"block ends at the buffer's end", size0, room + 2048, room + size0 + 2048, nullptr},
      {"block ends one byte past the buffer", size0, room + 2049, room + size0 + 2048, "does not fit"},
      {"offset past the buffer", size0, room + size0 + 4096, room + size0 + 2048, "does not fit"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = good;
    SetWord(file, 288 + 4, c.size0);
    SetWord(file, 288 + 12, c.offset0);
    SetWord(file, 264, c.buffer0);
    scope->console().messages.clear();
    StreamFile_K* r = Load("EDGE" + std::to_string(i++) + ".DRV", file);
    EXPECT_EQ(r->GetStep(), StreamFile_K::IDLE);
    if (c.said) {
      EXPECT_TRUE(Said(c.said));
      for (const char* other : {"block size is too large", "whole number of sectors", "does not fit"}) {
        // The texts are compared by content, and the other two must be absent: a refusal names one
        // rule.
        if (std::strcmp(other, c.said) != 0) {
          EXPECT_FALSE(Said(other)) << other;
        }
      }
      EXPECT_EQ(Text("DB:>T>ONE"), "<none>");
    } else {
      EXPECT_FALSE(r->Failed());
      EXPECT_EQ(Text("DB:>T>ONE"), "first");
      EXPECT_EQ(Text("DB:>T>TWO"), std::string(3000, 'b'));
      EXPECT_EQ(Text("DB:>T>THREE"), "third");
    }
    for (const char* n : {"DB:>T>ONE", "DB:>T>TWO", "DB:>T>THREE"}) {
      const BaseObject_KHdl h = scope->cm().GetResourceObject(n);
      if (scope->cm().GetPtr(h)) scope->cm().DeleteHandle(h);
    }
  }
}

TEST_F(StreamFileTest, AMissingFileIsReportedAndEndsItsLoading) {
  StreamFile_K* r = NewReader("NONE.DRV");
  r->Start("NONE.DRV", BaseObject_KHdl());
  // Far below Run's limit of 200, so the reader ended by itself and was not cut off.
  EXPECT_LT(Run(r), 10);
  EXPECT_TRUE(Said("BigFile not found.."));
  EXPECT_FALSE(Wait());
  EXPECT_EQ(r->GetLastMessage(), StreamFile_K::kMsgAborted);
}

TEST_F(StreamFileTest, AFileWithoutBlocksEndsAtOnce) {
  StreamFile_K* r = Load("Z.DRV", BigFileWriter().Build());
  EXPECT_FALSE(r->Failed());
  EXPECT_EQ(r->GetLastMessage(), StreamFile_K::kMsgLoaded);
}

TEST_F(StreamFileTest, APackedRecordInAFileWithoutUnpackRoomIsRefused) {
  BigFileWriter w;
  w.AddRecord("Txt_K", "DB:>PK", {}, BigFileWriter::TextData(std::string(400, 'p')), true);
  w.AddRecord("Txt_K", "DB:>PL", {}, BigFileWriter::TextData("plain"));
  Bytes file = w.Build();
  SetWord(file, 256, 0);  // no preallocated buffers
  Load("NP.DRV", file);
  // The packed record needs the unpack area that those buffers would hold; the plain one does not
  // and still loads.
  EXPECT_TRUE(Said("unpack area"));
  EXPECT_EQ(Text("DB:>PK"), "<none>");
  EXPECT_EQ(Text("DB:>PL"), "plain");
}

}  // namespace streamfile_ktest
