/*
 * Builds stream files with StrFileWriter, opens them with the console command OpenBFS and steps
 * frames by hand until the stream rests. The tests then compare the reads, the buffers used, the
 * texts loaded and the console messages with the layout the writer reports. The resources are
 * LoggedTxt_K objects, which append their load calls to one shared log. A file that was read
 * leaves the stream in WAITING, ready for reloads; one that could not be read leaves it in IDLE.
 * In both cases the console must be released.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/HandleStream_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/Txt_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "tests/support/CoreLoadingFixture.h"
#include "tests/support/CoreScope.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/StrFileWriter.h"

namespace handlestream_ktest {

namespace {

using Bytes = std::vector<uint8_t>;

// The stream creates the resources through a registered factory, so they have no link to the test;
// they share this log, which SetUp empties.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A text resource that logs what the stream calls on it.
class LoggedTxt_K : public Txt_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<LoggedTxt_K>(); }
  // The base goes first, because Tag needs the text that it loads.
  void Load(void** cursor) override {
    Txt_K::Load(cursor);
    Log().push_back("L" + Tag());
  }
  void EndLoad() override {
    Txt_K::EndLoad();
    Log().push_back("E" + Tag());
  }
  void AfterEndLoad() override { Log().push_back("A" + Tag()); }
  void LoadDone() override { Log().push_back("D" + Tag()); }
  // "?" stands for an object that has no text yet.
  std::string Tag() const { return GetText() ? std::string(GetText(), GetTextSize()) : std::string("?"); }
};

// Writes v at offset at with the high byte first: 200 becomes 0, 0, 0, 200. The caller must make
// sure that four bytes exist there.
void SetWord(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

HandleStream_K& Stream() { return HandleManager_K::HandleStream; }

class HandleStreamTest : public CoreLoadingFixture {
 protected:
  void SetUp() override {
    CoreLoadingFixture::SetUp();
    // Records name their class as text, so registering the logging factory as "Txt_K" makes the
    // stream create logging objects from ordinary files.
    scope->cm().RegisterClass("Txt_K", "ResourceObject_K", LoggedTxt_K::NewObject);
    // Its data is loaded only when the stream is asked for it again.
    scope->cm().RegisterClass("LateTxt_K", "ResourceObject_K", LoggedTxt_K::NewObject);
    scope->cm().RegisterClassType("LateTxt_K", ClassDesc_K::STREAM_DATA, 0);
    scope->cm().bigFileRead = true;
    Log().clear();
  }
  void TearDown() override {
    // The stream is static and would keep its state into the next test. It is reset while the
    // scope it works with still exists.
    Stream().Reset();
    CoreLoadingFixture::TearDown();
  }

  // One frame: the stream thread's pass, the completions, the handle table.
  void Frame(float dt = 1.0f) {
    sm->Thread();
    sm->Update(dt);
    scope->cm().Update(dt);
  }
  // Frames until the stream idles or waits; calls each after every frame.
  void Run(const std::function<void()>& each = nullptr, int limit = 200) {
    // The state is looked at before the first frame, so a stream already at rest returns at once.
    // That is why the reload tests call Frame once before Run: after Queue the state is still
    // WAITING.
    for (int n = 0; n < limit; ++n) {
      const int32_t s = Stream().GetState();
      if (s == HandleStream_K::IDLE || s == HandleStream_K::WAITING) return;
      Frame();
      if (each) each();
    }
    // Not fatal: the test goes on, and its later checks show how far the stream came.
    ADD_FAILURE() << "the stream did not finish";
  }
  void Open(const std::string& name, const Bytes& bytes) {
    // The command takes the bare name, while the file on the disc carries the ending.
    disc->Write(name + ".DRV.STR", bytes);
    ASSERT_TRUE(scope->console().Run(("OpenBFS " + name).c_str()));
  }
  std::string Text(const std::string& path) {
    auto* t = static_cast<Txt_K*>(scope->cm().GetPtr(scope->cm().GetResourceObject(path.c_str())));
    return t && t->GetText() ? std::string(t->GetText(), t->GetTextSize()) : std::string("<none>");
  }
  // A missing resource gives 0 too, so a check for a clear flag does not prove that the resource
  // exists.
  uint8_t Flags(const std::string& path) {
    const HandleRec_K* r = scope->cm().GetRec(scope->cm().GetResourceObject(path.c_str()));
    return r ? r->Flag : 0;
  }
  bool Said(const char* text) { return scope->ConsoleSaid(text); }
  bool Waiting() { return scope->console().flag & HandleManager_K::kConsoleWait; }

};

// Three resources of growing size: 1, 2 and 3 sectors.
Bytes ThreeTexts(StrFileWriter::Layout* layout = nullptr, StrFileWriter* w = nullptr) {
  StrFileWriter own;
  StrFileWriter& wr = w ? *w : own;
  wr.AddRecord("Txt_K", "DB:>S>ONE", {}, BigFileWriter::TextData("one"));
  // With sectors of 2048 bytes, 2503 characters need two and the 4505 of the next record need
  // three.
  wr.AddRecord("Txt_K", "DB:>S>TWO", {}, BigFileWriter::TextData("two" + std::string(2500, '.')));
  wr.AddRecord("Txt_K", "DB:>S>THREE", {"DB:>S>ONE"}, BigFileWriter::TextData("three" + std::string(4500, '.')));
  return wr.Build(layout);
}

// One read as seen from outside: the buffer used and its sectors, from first up to but not
// including end.
struct ReadSeen {
  int buffer;
  uint32_t first, end;
};

}  // namespace

TEST_F(HandleStreamTest, OpenBFSLoadsOneResourcePerReadAlternatingBuffersThenReleasesTheConsole) {
  StrFileWriter::Layout layout;
  Open("S", ThreeTexts(&layout));
  EXPECT_TRUE(Waiting());
  std::vector<ReadSeen> reads;
  long seen = 0;
  Run([&] {
    // A frame without a new read is passed over. GetHistory(0) is the latest read, so it has to be
    // taken before another one follows.
    if (Stream().GetReadCount() == seen) return;
    seen = Stream().GetReadCount();
    const HandleStream_K::Buffer& h = Stream().GetHistory(0);
    reads.push_back({Stream().GetCurrentBuffer(), h.first, h.end});
    EXPECT_TRUE(Waiting());
  });
  ASSERT_EQ(reads.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Three reads use buffers 0, 1 and 0.
    EXPECT_EQ(reads[i].buffer, i % 2) << i;
    EXPECT_EQ(reads[i].first, layout.entries[i].first) << i;
    EXPECT_EQ(reads[i].end, layout.entries[i].end) << i;
  }
  EXPECT_EQ(Stream().GetState(), HandleStream_K::WAITING);
  EXPECT_FALSE(Waiting());
  EXPECT_EQ(Stream().GetCreatedCount(), 3);
  EXPECT_EQ(Text("DB:>S>ONE"), "one");
  EXPECT_EQ(Text("DB:>S>TWO").substr(0, 3), "two");
  EXPECT_EQ(Text("DB:>S>THREE").size(), 4505u);
  // Loaded in table order, each pass over the created objects last first.
  ASSERT_EQ(Log().size(), 12u);
  EXPECT_EQ(Log()[0], "Lone");
  EXPECT_EQ(Log()[1].substr(0, 4), "Ltwo");
  EXPECT_EQ(Log()[2].substr(0, 6), "Lthree");
  std::vector<std::string> passes(Log().begin() + 3, Log().end());
  // Cut to two characters, "two" and "three" look alike; the check of Log()[3] after this one
  // tells that "three" comes first.
  for (std::string& p : passes) p = p.substr(0, 2);
  EXPECT_EQ(passes, (std::vector<std::string>{"Et", "Et", "Eo", "At", "At", "Ao", "Dt", "Dt", "Do"}));
  EXPECT_EQ(Log()[3].substr(0, 3), "Eth");
  // The link to the first resource became its handle.
  auto* three = static_cast<Txt_K*>(scope->cm().GetPtr(scope->cm().GetResourceObject("DB:>S>THREE")));
  ASSERT_NE(three, nullptr);
  ASSERT_EQ(three->GetLinks().GetSize(), 1);
  EXPECT_EQ(three->GetLinks()[0], scope->cm().GetResourceObject("DB:>S>ONE"));
  // Nothing is left queued.
  EXPECT_EQ(Stream().GetQueuedCount(), 0);
  EXPECT_EQ(Stream().GetOrderCount(), 0);
}

TEST_F(HandleStreamTest, ANameAlreadyLoadedIsReadButSkippedAndNotCreatedAgain) {
  // Created before the file is opened and without a text, so that data loaded into it from the
  // file would show.
  const BaseObject_KHdl kept = scope->cm().NewResource(Name_K("Txt_K"), Name_K("DB:>S>TWO"));
  ASSERT_NE(scope->cm().GetPtr(kept), nullptr);
  // As a root it would survive a collection run while the file is opened.
  CoreScope::Roots().push_back(kept);
  Open("S", ThreeTexts());
  Run();
  // The entry whose name is taken still costs a read; what is left out is its object and its data.
  EXPECT_EQ(Stream().GetReadCount(), 3);
  ASSERT_EQ(Stream().GetCreatedCount(), 2);
  EXPECT_NE(Stream().GetCreated(0), kept);
  EXPECT_NE(Stream().GetCreated(1), kept);
  EXPECT_EQ(scope->cm().GetResourceObject("DB:>S>TWO"), kept);
  EXPECT_EQ(Text("DB:>S>TWO"), "<none>");
  EXPECT_EQ(Text("DB:>S>THREE").substr(0, 5), "three");
  EXPECT_FALSE(Waiting());
}

TEST_F(HandleStreamTest, AFileThatCannotBeReadEndsTheStreamWithItsMessageAndReleasesTheConsole) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
    const char* said;
    const char* notSaid;
  };
  // A case without a spoil function writes no file at all. In the others the function damages a
  // good file in one place.
  const Case cases[] = {
      {"wrong version", [](Bytes& b) { std::memcpy(b.data(), "v1.05.63.01 old", 16); },
       "Wrong version of BigFile.. Rebuild them", nullptr},
      {"empty version", [](Bytes& b) { b[0] = 0; }, "BigFile not found..", "Wrong version"},
      {"missing file", nullptr, "BigFile not found..", "Wrong version"},
      {"shorter than a sector", [](Bytes& b) { b.resize(100); }, "BigFile not found..", nullptr},
      {"table larger than its sectors", [](Bytes& b) { SetWord(b, 256, 200); }, "the table of contents and index list are larger than their sectors", nullptr},
      {"table too long for any array", [](Bytes& b) { SetWord(b, 256, 0x40000000); }, "the table of contents or the index list is too long", nullptr},
      {"table area larger than buffer 0", [](Bytes& b) { SetWord(b, 264, 4); }, "the table area is larger than buffer 0", nullptr},
      {"buffer size zero", [](Bytes& b) { SetWord(b, 292, 0); }, "a buffer size is out of range", nullptr},
      {"buffer size absurd", [](Bytes& b) { SetWord(b, 288, 0xfffff000); }, "a buffer size is out of range", nullptr},
      {"data area cut short", [](Bytes& b) { b.resize(b.size() - 2048); }, "the data area runs past the end of the file", nullptr},
      {"data area before the table", [](Bytes& b) { SetWord(b, 268, 1); }, "the data area overlaps the table area", nullptr},
      {"table area truncated", [](Bytes& b) { b.resize(2048); }, "the table area runs past the end of the file", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages start with the file's name, so a name of its own keeps a case from passing on the
    // message of an earlier one.
    const std::string name = "BAD" + std::to_string(n++);
    const std::string who = name + ".DRV.STR: ";
    Bytes file = ThreeTexts();
    if (c.spoil) {
      c.spoil(file);
      disc->Write(name + ".DRV.STR", file);
    }
    ASSERT_TRUE(scope->console().Run(("OpenBFS " + name).c_str()));
    // The command succeeds even for a missing file; the failure comes out later, in the frames
    // that Run steps.
    EXPECT_TRUE(Waiting());
    Run();
    EXPECT_EQ(Stream().GetState(), HandleStream_K::IDLE);
    EXPECT_FALSE(Waiting());
    EXPECT_TRUE(Said((who + c.said).c_str()));
    if (c.notSaid) {
      EXPECT_FALSE(Said((who + c.notSaid).c_str()));
    }
    EXPECT_EQ(Stream().GetCreatedCount(), 0);
    EXPECT_EQ(Text("DB:>S>ONE"), "<none>");
  }
}

TEST_F(HandleStreamTest, BadEntriesAndResourcesLargerThanTheirBufferAreReportedAndSkipped) {
  StrFileWriter w;
  w.AddRecord("Txt_K", "DB:>E>OK1", {}, BigFileWriter::TextData("ok1"));
  w.AddRecord("Txt_K", "DB:>E>BIG", {}, BigFileWriter::TextData(std::string(5000, 'b')));  // 3 sectors
  w.AddRecord("Txt_K", "DB:>E>OUT", {}, BigFileWriter::TextData("out"));
  w.AddRecord("Txt_K", "DB:>E>LONG", {}, BigFileWriter::TextData("long"));
  w.AddRecord("Txt_K", "DB:>E>OK2", {}, BigFileWriter::TextData("ok2"));
  // Two sectors for each buffer, so the three sectors of BIG fit in neither.
  w.SetBufferSizes(2 * 2048, 2 * 2048);
  StrFileWriter::Layout layout;
  Bytes file = w.Build(&layout);
  // Entry 2 points past the data area; entry 3's record claims more than its sector.
  SetWord(file, 2048 + 2 * 20 + 16, layout.dataEnd - layout.dataFirst + 1);
  // Overwrites the first word of the record of entry 3: its first sector, counted from the start
  // of the data area, times 2048 gives the byte. The 4000 written there is more than the 2048
  // bytes of its sector.
  SetWord(file, (layout.dataFirst + layout.entries[3].first) * 2048, 4000);
  Open("E", file);
  Run();
  EXPECT_EQ(Stream().GetState(), HandleStream_K::WAITING);
  EXPECT_FALSE(Waiting());
  EXPECT_TRUE(Said("E.DRV.STR: table entry 2: its sectors lie outside the data area"));
  // Buffer 1 is named because entry 0 went into buffer 0 and the buffers alternate.
  EXPECT_TRUE(Said("E.DRV.STR: table entry 1 is larger than buffer 1; it is skipped"));
  EXPECT_TRUE(Said("runs past its block"));
  EXPECT_EQ(Text("DB:>E>OK1"), "ok1");
  EXPECT_EQ(Text("DB:>E>BIG"), "<none>");
  EXPECT_EQ(Text("DB:>E>OUT"), "<none>");
  EXPECT_EQ(Text("DB:>E>LONG"), "<none>");
  EXPECT_EQ(Text("DB:>E>OK2"), "ok2");
  // OK1 and OK2. One bad entry does not stop those after it.
  EXPECT_EQ(Stream().GetCreatedCount(), 2);
}

TEST_F(HandleStreamTest, DeferredDataIsReloadedWithTheLinkedResourcesThatStillWaitForIt) {
  StrFileWriter w;
  w.AddRecord("LateTxt_K", "DB:>D>MAIN", {}, BigFileWriter::TextData("main"));
  w.AddRecord("LateTxt_K", "DB:>D>LATE", {}, BigFileWriter::TextData("late"));
  w.AddRecord("Txt_K", "DB:>D>NOW", {}, BigFileWriter::TextData("now"));
  w.AddRecord("LateTxt_K", "DB:>D>ALONE", {}, BigFileWriter::TextData("alone"));
  // Entry 0 is linked to a deferred resource, to one that gets loaded at once and to an index
  // beyond the four entries.
  w.SetLinked(0, {1, 2, 7});
  Open("D", w.Build());
  Run();
  ASSERT_EQ(Stream().GetState(), HandleStream_K::WAITING);
  // The data of the deferred class waits; the other class is loaded.
  EXPECT_EQ(Text("DB:>D>MAIN"), "<none>");
  EXPECT_EQ(Text("DB:>D>LATE"), "<none>");
  EXPECT_EQ(Text("DB:>D>NOW"), "now");
  EXPECT_TRUE(Flags("DB:>D>MAIN") & HandleRec_K::STREAM_DEFER);
  EXPECT_FALSE(Flags("DB:>D>MAIN") & HandleRec_K::LOADED);
  EXPECT_TRUE(Flags("DB:>D>NOW") & HandleRec_K::LOADED);

  Log().clear();
  // Queues entry 0 with priority 1 and, because of the last argument, its linked resources as
  // well.
  ASSERT_TRUE(Stream().Queue(0, 1.0f, true));
  // The loaded one and the missing index are left out; the linked deferred one is queued.
  EXPECT_TRUE(Flags("DB:>D>LATE") & HandleRec_K::STREAM_QUEUED);
  // MAIN and LATE.
  EXPECT_EQ(Stream().GetQueuedCount(), 2);
  EXPECT_TRUE(Said("a linked resource 7 does not exist"));
  const long before = Stream().GetReadCount();
  // One frame is needed to leave WAITING, or Run would return without doing anything.
  Frame();
  EXPECT_EQ(Stream().GetState(), HandleStream_K::RELOADING);
  Run();
  EXPECT_EQ(Stream().GetState(), HandleStream_K::WAITING);
  // One read for each of the two queued resources. ALONE is deferred too but linked to nothing, so
  // it stays without its text.
  EXPECT_EQ(Stream().GetReadCount() - before, 2);
  EXPECT_EQ(Text("DB:>D>MAIN"), "main");
  EXPECT_EQ(Text("DB:>D>LATE"), "late");
  EXPECT_EQ(Text("DB:>D>ALONE"), "<none>");
  for (const char* path : {"DB:>D>MAIN", "DB:>D>LATE"}) {
    EXPECT_TRUE(Flags(path) & HandleRec_K::LOADED) << path;
    EXPECT_FALSE(Flags(path) & HandleRec_K::STREAM_QUEUED) << path;
  }
  // A reload calls Load and AfterEndLoad and finishes one resource before the next, unlike the
  // first load with its separate passes over all objects.
  EXPECT_EQ(Log(), (std::vector<std::string>{"Lmain", "Amain", "Llate", "Alate"}));
  EXPECT_EQ(Stream().GetQueuedCount(), 0);
  // Reloading leaves the created-object list as the first load made it.
  EXPECT_EQ(Stream().GetCreatedCount(), 4);
}

TEST_F(HandleStreamTest, OrdersRunByPriorityEqualOnesInArrivalAndQueuesBySector) {
  StrFileWriter w;
  for (const char* n : {"DB:>Q>A", "DB:>Q>B", "DB:>Q>C", "DB:>Q>D"})
    w.AddRecord("LateTxt_K", n, {}, BigFileWriter::TextData(n));
  // Listed as 2 before 0 on purpose: the queue below has to come out sorted by sector and not in
  // this order.
  w.SetLinked(3, {2, 0});
  StrFileWriter::Layout layout;
  Open("Q", w.Build(&layout));
  Run();
  ASSERT_EQ(Stream().GetState(), HandleStream_K::WAITING);
  ASSERT_TRUE(Stream().Queue(1, 2.0f, false));
  ASSERT_TRUE(Stream().Queue(3, 1.0f, true));
  ASSERT_TRUE(Stream().Queue(2, 1.0f, false));
  ASSERT_TRUE(Stream().Queue(0, 0.5f, false));
  // The lowest priority of all, yet it must leave no order behind, as the list below shows.
  EXPECT_FALSE(Stream().Queue(99, 0.0f, false));
  EXPECT_TRUE(Said("table entry 99 does not exist"));
  std::vector<std::pair<float, std::vector<int>>> seen;
  // Orders form a linked list, and each holds its own linked queue of table entries.
  for (const RscOrder_K* o = Stream().GetFirstOrder(); o; o = o->next) {
    seen.push_back({o->z, {}});
    for (const RscQueue_K* q = o->queue; q; q = q->next) seen.back().second.push_back(q->toc);
  }
  // The lowest value comes first. Both orders of 1.0 keep the sequence of their calls, and entry 3
  // brings its linked 0 and 2, sorted to 0, 2, 3.
  const std::vector<std::pair<float, std::vector<int>>> expected = {
      {0.5f, {0}}, {1.0f, {0, 2, 3}}, {1.0f, {2}}, {2.0f, {1}}};
  EXPECT_EQ(seen, expected);
  // Read in that order, one resource per read.
  Frame();
  EXPECT_EQ(Stream().GetState(), HandleStream_K::RELOADING);
  Run();
  std::vector<int> sectors;
  const long n = 6;
  ASSERT_GE(Stream().GetHistoryCount(), n);
  // History counts back from the latest read, so going from 5 down to 0 gives the six reloads in
  // the order they happened.
  for (long i = n - 1; i >= 0; --i) sectors.push_back(static_cast<int>(Stream().GetHistory(i).first));
  std::vector<int> want;
  // Entries 0 and 2 stand in two orders each and are read twice; a queued entry is not dropped
  // because another order has already loaded it.
  for (int t : {0, 0, 2, 3, 2, 1}) want.push_back(static_cast<int>(layout.entries[t].first));
  EXPECT_EQ(sectors, want);
  EXPECT_EQ(Stream().GetQueuedCount(), 0);
  EXPECT_EQ(Stream().GetOrderCount(), 0);
}

TEST_F(HandleStreamTest, TheDebugBarSpansTheViewportWithOneRectanglePerEntryAndMarksTheReads) {
  Open("S", ThreeTexts());
  Run();
  // A viewport of 660 leaves a margin of 10 on both sides and 640 for the bar.
  Stream().BuildBar(660.0f);
  const auto& bar = Stream().GetBar();
  // The frame, three entries, two markers for each of the three reads.
  ASSERT_EQ(bar.GetSize(), 1 + 3 + 2 * 3);
  EXPECT_FLOAT_EQ(bar[0].x0, 10.0f);
  EXPECT_FLOAT_EQ(bar[0].x1, 650.0f);
  EXPECT_FLOAT_EQ(bar[0].y0, 100.0f);
  EXPECT_FLOAT_EQ(bar[0].y1, 130.0f);
  // The data area is 6 sectors: the entries cover 0-1, 1-3 and 3-6 of 640 pixels.
  EXPECT_FLOAT_EQ(bar[1].x1, 10.0f + 640.0f / 6.0f);
  EXPECT_FLOAT_EQ(bar[3].x1, 650.0f);
  EXPECT_NE(bar[1].r, bar[2].r);
  EXPECT_FLOAT_EQ(bar[4].y1 - bar[4].y0, 5.0f);
  EXPECT_FLOAT_EQ(bar[5].y1 - bar[5].y0, 2.0f);
  // Indexes 4 and 6 are the first markers of two different reads, told apart by how red they are.
  EXPECT_GT(bar[4].r, bar[6].r);
  Stream().Reset();
  Stream().BuildBar(660.0f);
  // After a reset not even the frame is drawn.
  EXPECT_EQ(Stream().GetBar().GetSize(), 0);
}

TEST_F(HandleStreamTest, OpeningAgainStartsOverAndACollectionWaitsForTheStream) {
  Open("S", ThreeTexts());
  Frame();
  // The stream holds the console's wait flag from OpenBFS on, and a sliced check does not start
  // while it is set.
  EXPECT_FALSE(scope->cm().AsynchCheckHandles());
  Run();
  EXPECT_EQ(Stream().GetCreatedCount(), 3);
  StrFileWriter w;
  w.AddRecord("Txt_K", "DB:>S2>X", {}, BigFileWriter::TextData("x"));
  Open("S2", w.Build());
  // Opening drops the old created list and table at once, before any frame has run.
  EXPECT_EQ(Stream().GetCreatedCount(), 0);
  EXPECT_EQ(Stream().GetTocCount(), 0);
  Run();
  EXPECT_EQ(Stream().GetTocCount(), 1);
  EXPECT_EQ(Text("DB:>S2>X"), "x");
  EXPECT_FALSE(Waiting());
}

TEST_F(HandleStreamTest, AStreamFileWhoseTableStartsNoReadStillReleasesTheConsole) {
  struct Case {
    const char* what;
    std::function<void(StrFileWriter&)> fill;
  } cases[] = {
      {"no entries", [](StrFileWriter&) {}},
      {"every entry refused", [](StrFileWriter& w) {
         // 5000 characters need three sectors, and the buffers set below hold one.
         w.AddRecord("Txt_K", "DB:>N>BIG", {}, BigFileWriter::TextData(std::string(5000, 'b')));
         w.SetBufferSizes(2048, 2048);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StrFileWriter w;
    c.fill(w);
    Open("N" + std::to_string(n++), w.Build());
    // With no read to finish, the release cannot hang on the completion of a last read; it has to
    // happen for an empty list of reads as well.
    EXPECT_TRUE(Waiting());
    Run();
    // The file itself was good, so the stream rests in WAITING even though it created nothing.
    EXPECT_EQ(Stream().GetState(), HandleStream_K::WAITING);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(Stream().GetCreatedCount(), 0);
  }
}

}  // namespace handlestream_ktest
