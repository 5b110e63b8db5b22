/*
 * Takes the handle table through creation, reuse, naming, loading from auxiliary memory and
 * garbage collection. A handle packs a key in its top 8 bits and a record index in the lower 24,
 * and it resolves while its key matches the record's. A collection marks what the roots reach,
 * stage by stage, then deletes the unmarked records, either in one call or sliced over frames. The
 * fixtures build on one another: the first makes records, the second adds a graph with roots, the
 * third swaps the collection steps for loggers. Tests that change global state such as gCore or
 * the step table put it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Txt_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "host/os/Os.h"
#include "tests/support/FakeXRam_K.h"
#include "tests/support/CoreScope.h"

namespace handlemanager_ktest {

namespace {

class HandleManager_KTest : public ::testing::Test {
 protected:
  // The log is shared by all tests and several of them provoke reports on purpose, so echoing is
  // off and the count starts from 0.
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
  }
  void TearDown() override {
    ExceptionLog_K::SetEcho(true);
    // Reset here and not in the test that sets it, so that a test which stops early cannot leave
    // the flag on for the next one.
    gCore->UpdatingResource = false;
  }

  // Nothing refers to the new object, so a collection deletes it unless the test makes it
  // reachable from the roots.
  BaseObject_KHdl Make(const char* name = nullptr, uint8_t flags = 0) {
    return s.cm().CreateNewHandle(TestLinked_K::NewObject(), Name_K(name), -1, flags);
  }
  // The cast is unchecked: use it only for handles whose object is a TestLinked_K. A stale handle
  // gives null, which the callers here do not test for.
  TestLinked_K* Obj(const BaseObject_KHdl& h) { return static_cast<TestLinked_K*>(s.cm().GetPtr(h)); }

  // As a member it is built before SetUp and destroyed after TearDown, anew for each test. The
  // tests count on that fresh table when they expect the first index to be 0.
  CoreScope s;
};

TEST_F(HandleManager_KTest, FirstHandleIsIndexZeroKeyOneAndNullNeverResolves) {
  const BaseObject_KHdl h = Make();
  // Key 1 shifted up by 24 bits, plus index 0.
  EXPECT_EQ(HandleToU32(h), 0x01000000u);
  EXPECT_NE(s.cm().GetPtr(h), nullptr);
  EXPECT_EQ(s.cm().GetPtr(BaseObject_KHdl()), nullptr);
  EXPECT_EQ(Obj(h)->GetHandle(), h);
}

TEST_F(HandleManager_KTest, RecreatingReusesTheIndexWithTheNextKeyAndTheOldHandleGoesStale) {
  const BaseObject_KHdl first = Make();
  s.cm().DeleteHandle(first);
  EXPECT_EQ(s.cm().GetPtr(first), nullptr);
  const BaseObject_KHdl second = Make();
  EXPECT_EQ(second.ID(), first.ID());
  EXPECT_EQ(second.Key(), 2);
  EXPECT_EQ(s.cm().GetPtr(first), nullptr);
  EXPECT_NE(s.cm().GetPtr(second), nullptr);
  // Deleting the stale handle again changes nothing.
  s.cm().DeleteHandle(first);
  EXPECT_NE(s.cm().GetPtr(second), nullptr);
}

TEST_F(HandleManager_KTest, KeyWrapsFrom255To1SkippingZero) {
  BaseObject_KHdl h = Make();
  std::vector<uint8_t> keys;
  // The first handle has key 1, so round i = 0 gives key 2, i = 253 gives 255 and i = 254 wraps to
  // 1. Key 0 is passed over, since index 0 with key 0 would be the null handle. After 255 rounds
  // the word equals that of the first handle again.
  for (int i = 0; i < 255; ++i) {
    s.cm().DeleteHandle(h);
    h = Make();
    keys.push_back(h.Key());
    ASSERT_EQ(h.ID(), 0u);
  }
  EXPECT_EQ(keys[0], 2);
  EXPECT_EQ(keys[253], 255);
  EXPECT_EQ(keys[254], 1);
  EXPECT_EQ(HandleToU32(h), 0x01000000u);
  EXPECT_NE(s.cm().GetPtr(h), nullptr);
}

TEST_F(HandleManager_KTest, TheTableGrowsBy16384RecordsWhenFull) {
  EXPECT_EQ(s.cm().GetRecCount(), 16384u);
  std::vector<BaseObject_KHdl> all;
  // Uses up indexes 0 to 16383. The table does not grow when the last free record is taken but on
  // the creation after it.
  for (int i = 0; i < 16384; ++i) all.push_back(Make());
  EXPECT_EQ(all.back().ID(), 16383u);
  EXPECT_EQ(s.cm().GetFreeCount(), 0u);
  const BaseObject_KHdl next = Make();
  EXPECT_EQ(next.ID(), 16384u);
  EXPECT_EQ(s.cm().GetRecCount(), 32768u);
  // Records of before the growth still resolve, and the new ones are handed out from the lowest.
  EXPECT_EQ(Obj(all[5])->GetHandle(), all[5]);
  EXPECT_EQ(Make().ID(), 16385u);
}

TEST_F(HandleManager_KTest, CraftedWordsNeverResolveOrDelete) {
  const BaseObject_KHdl live = Make();
  // The only live record has index 0 and key 1, so its word is 0x01000000; each word here misses
  // it by index or by key.
  const uint32_t words[] = {
      0xFFFFFFFFu,                                         // index 0xFFFFFF, which a signed reading would take as -1
      0x01FFFFFFu, 0x00FFFFFFu, 0x81800000u, 0x01004000u,  // beyond the table
      0x00000000u,                                         // the null handle
      0x02000000u,                                         // the live record with the wrong key
  };
  for (uint32_t w : words) {
    SCOPED_TRACE(w);
    EXPECT_EQ(s.cm().GetPtr(U32ToHandle(w)), nullptr);
    EXPECT_FALSE(s.cm().IsValid(U32ToHandle(w)));
    // Deleting and marking must ignore these words too. The check after the loop shows that the
    // live record came through all of them.
    s.cm().DeleteHandle(U32ToHandle(w));
    s.cm().MarkU32Handle(w);
    EXPECT_FALSE(s.cm().RemovedXRamResource(w, 0x04));
  }
  EXPECT_NE(s.cm().GetPtr(live), nullptr);
}

TEST_F(HandleManager_KTest, ResourceNamesFindTheirRecord) {
  const BaseObject_KHdl a = Make("DB:>A", HandleRec_K::RSC);
  const BaseObject_KHdl b = Make("DB:>B", HandleRec_K::RSC);
  Make("DB:>C");  // not a resource
  // The result is the record's index, or -1 for no resource of that name. The lookup ignores case,
  // as "db:>b" shows.
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>A")), static_cast<long>(a.ID()));
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("db:>b")), static_cast<long>(b.ID()));
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>C")), -1);
  s.cm().DeleteHandle(a);
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>A")), -1);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
}

TEST_F(HandleManager_KTest, DuplicateResourceNamesKeepTheTableOnALiveResource) {
  const BaseObject_KHdl first = Make("DB:>X", HandleRec_K::RSC);
  // The duplicate is created all the same; the clash is reported once and the name goes on leading
  // to the first record.
  const BaseObject_KHdl dup = Make("DB:>X", HandleRec_K::RSC);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  // This is the text of the failed check itself, so rewording that condition in the manager breaks
  // this test.
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "gData.UpdatingResource || bResult");
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>X")), static_cast<long>(first.ID()));

  // Deleting the shadowed duplicate leaves the first in the table.
  s.cm().DeleteHandle(dup);
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>X")), static_cast<long>(first.ID()));

  // While updating resources the duplicate is not reported; deleting the
  // first hands the name to the duplicate that is still alive.
  gCore->UpdatingResource = true;
  const BaseObject_KHdl dup2 = Make("DB:>X", HandleRec_K::RSC);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  // The earlier duplicate is already gone, so dup2 is the one live record left that can take over
  // the name.
  s.cm().DeleteHandle(first);
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>X")), static_cast<long>(dup2.ID()));
  s.cm().DeleteHandle(dup2);
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>X")), -1);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
}

TEST_F(HandleManager_KTest, RenamingKeepsTheNameTableCurrent) {
  const BaseObject_KHdl plain = Make("Plain");
  EXPECT_TRUE(s.cm().ChangeHandleName(plain, Name_K("Other")));
  EXPECT_EQ(s.cm().GetRecName(plain), Name_K("Other"));
  EXPECT_EQ(ExceptionLog_K::Count(), 0);

  const BaseObject_KHdl r = Make("DB:>Old", HandleRec_K::RSC);
  // Renaming a resource is reported but still carried out: the old name stops resolving and the
  // new one leads to the same index.
  Obj(r)->SetName(Name_K("DB:>New"), true);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "!(HdlRec.Flag&HandleRec_K::RSC)");
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>Old")), -1);
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>New")), static_cast<long>(r.ID()));
  s.cm().DeleteHandle(r);
  EXPECT_EQ(s.cm().IsResourceRef(Name_K("DB:>New")), -1);
  // The handle is stale by now, so there is no record to rename.
  EXPECT_FALSE(s.cm().ChangeHandleName(r, Name_K("Again")));
}

// Text whose passes of a reload are counted.
class CountedTxt_K : public Txt_K {
 public:
  // The three overrides count and do not call their base versions, so the numbers below are
  // exactly the calls made by the manager.
  void EndLoadLinks() override { ++endLoadLinks; }
  void AfterEndLoad() override { ++afterEndLoad; }
  void Clean() override { ++cleans; }
  int endLoadLinks = 0, afterEndLoad = 0, cleans = 0;
};

TEST_F(HandleManager_KTest, DataInAuxiliaryMemoryIsLoadedOnFirstUseAndDroppedWhenTakenBack) {
  FakeXRam_K xram;
  // The block starts with the text's length, high byte first: 0, 0, 0, 2 announces the two
  // characters that follow.
  xram.data = {0, 0, 0, 2, 'h', 'i'};
  // The fake lives on this stack frame, so the global pointer must be restored before the test
  // ends. The checks here are all EXPECT, so a failed one does not skip the restoring lines.
  XRamManager_K* saved = gCore->XRamMgr;
  const uint32_t savedFrame = gCore->FrameCount;
  gCore->XRamMgr = &xram;
  auto* txt = static_cast<CountedTxt_K*>(NewObjectOf<CountedTxt_K>());
  const BaseObject_KHdl h = s.cm().CreateNewHandle(txt, Name_K("DB:>T"), -1, HandleRec_K::RSC);
  HandleRec_K* rec = s.cm().GetRec(h);
  // Sets the record up by hand as one whose data lies in block 3 and has not been fetched yet:
  // XRAM is set, XRAM_LOADED is not.
  rec->xramBlock = 3;
  rec->Flag |= HandleRec_K::XRAM;

  xram.refuse = true;
  // A refused fetch gives null and not the object without its data. The handle stays good, and the
  // next try succeeds.
  EXPECT_EQ(s.cm().GetPtr(h), nullptr);
  xram.refuse = false;
  // An arbitrary frame number, recognised again in lastFrame to show that the fetch passes the
  // current frame on.
  gCore->FrameCount = 41;
  EXPECT_EQ(s.cm().GetPtr(h), txt);
  EXPECT_STREQ(txt->GetText(), "hi");
  EXPECT_EQ(txt->endLoadLinks, 1);
  EXPECT_EQ(txt->afterEndLoad, 1);
  EXPECT_EQ(xram.endGets, 1);
  EXPECT_EQ(xram.lastFrame, 41);
  EXPECT_EQ(s.cm().GetPtr(h), txt);
  EXPECT_EQ(xram.gets, 2);
  EXPECT_EQ(xram.locks, 1);

  // Taking the block back cleans the object but keeps it, so the pointer is the same after the
  // reload. The second call returns false because nothing is loaded any more.
  EXPECT_TRUE(s.cm().RemovedXRamResource(HandleToU32(h), HandleRec_K::XRAM_LOADED));
  EXPECT_EQ(txt->cleans, 1);
  EXPECT_FALSE(s.cm().RemovedXRamResource(HandleToU32(h), HandleRec_K::XRAM_LOADED));
  EXPECT_EQ(s.cm().GetPtr(h), txt);
  EXPECT_EQ(xram.gets, 3);

  // A block shorter than the text it announces loads nothing past its end.
  xram.data = {0, 0, 0, 9, 'x'};
  // Dropping the data first forces the next GetPtr to load the short block, which announces 9
  // characters and holds 1. The object still resolves, with an empty text.
  s.cm().RemovedXRamResource(HandleToU32(h), HandleRec_K::XRAM_LOADED);
  EXPECT_EQ(s.cm().GetPtr(h), txt);
  EXPECT_EQ(txt->GetTextSize(), 0u);

  s.cm().DeleteHandle(h);
  EXPECT_EQ(xram.freed, std::vector<short>{3});
  gCore->XRamMgr = saved;
  gCore->FrameCount = savedFrame;
}

// A small graph: root -> A <-> B (cycle), C <-> D (unreachable cycle), E alone.
struct Graph {
  BaseObject_KHdl a, b, c, d, e;
};

class HandleCollectionTest : public HandleManager_KTest {
 protected:
  Graph Build() {
    // Braces evaluate from left to right, so in a fresh table a to e get indexes 0 to 4.
    Graph g{Make(), Make(), Make(), Make(), Make()};
    Obj(g.a)->refs = {g.b};
    Obj(g.b)->refs = {g.a};
    Obj(g.c)->refs = {g.d};
    // D also points at the live A. A reference from garbage to a live object must not keep the
    // garbage alive.
    Obj(g.d)->refs = {g.c, g.a};
    CoreScope::Roots() = {g.a};
    return g;
  }
  void ExpectSurvivors(const Graph& g) {
    EXPECT_NE(s.cm().GetPtr(g.a), nullptr);
    EXPECT_NE(s.cm().GetPtr(g.b), nullptr);
    EXPECT_EQ(s.cm().GetPtr(g.c), nullptr);
    EXPECT_EQ(s.cm().GetPtr(g.d), nullptr);
    EXPECT_EQ(s.cm().GetPtr(g.e), nullptr);
  }
};

TEST_F(HandleCollectionTest, FullCheckKeepsWhatTheRootsReachAndDeletesTheRest) {
  const Graph g = Build();
  // The result is the number of deleted records: C, D and E.
  EXPECT_EQ(s.cm().CheckHandles(), 3);
  ExpectSurvivors(g);
  EXPECT_EQ(TestLinked_K::live, 2);
  EXPECT_TRUE(s.cm().collectedThisFrame);
  EXPECT_EQ(s.cm().GetLastCheckFrame(), static_cast<int32_t>(gCore->FrameCount));
  EXPECT_EQ(s.cm().CheckHandles(), 0);
}

// Deleting this object creates a new one, which only the next pass finds unmarked.
class Spawner_K : public TestLinked_K {
 public:
  ~Spawner_K() override { gCore->ClassMgr->CreateNewHandle(TestLinked_K::NewObject(), Name_K(), -1, 0); }
};

TEST_F(HandleCollectionTest, FullCheckRepeatsUntilAPassDeletesNothing) {
  s.cm().CreateNewHandle(NewObjectOf<Spawner_K>(), Name_K(), -1, 0);
  // The first pass deletes the spawner, whose destructor creates an object; the second pass
  // deletes that one. The result adds up both passes.
  EXPECT_EQ(s.cm().CheckHandles(), 2);
  EXPECT_EQ(TestLinked_K::live, 0);
}

TEST_F(HandleCollectionTest, ForbiddenCheckIsRememberedAndRunsWhenAllowed) {
  const Graph g = Build();
  s.cm().ForbidCheckHandles(true);
  EXPECT_EQ(s.cm().CheckHandles(), 0);
  EXPECT_NE(s.cm().GetPtr(g.e), nullptr);
  s.cm().ForbidCheckHandles(true);  // already forbidden: the request stays
  // Lifting the ban runs the remembered check at once, inside this call.
  s.cm().ForbidCheckHandles(false);
  ExpectSurvivors(g);

  // A new forbid drops a request remembered before it.
  const BaseObject_KHdl lone = Make();
  s.cm().ForbidCheckHandles(true);
  s.cm().CheckHandles();
  s.cm().ForbidCheckHandles(false);
  EXPECT_EQ(s.cm().GetPtr(lone), nullptr);
}

TEST_F(HandleCollectionTest, MarkStagesStepOneByOneAndEndAtTwelve) {
  // A stage number marks that stage and returns the next, with -1 after the last. Passing -1 marks
  // all stages in one call and returns 0.
  const struct { long stage, next; } cases[] = {{0, 1}, {5, 6}, {11, 12}, {12, -1}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(s.cm().MarkHandles(c.stage), c.next) << c.stage;
  const BaseObject_KHdl h = Make();
  CoreScope::Roots() = {h};
  s.cm().ClearMark();
  // The last stage alone does not reach the roots, which are marked in a different one; the call
  // with -1 passes through that stage too.
  s.cm().MarkHandles(12);
  EXPECT_EQ(s.cm().IsMarked(h), 0);
  s.cm().MarkHandles(-1);
  EXPECT_EQ(s.cm().IsMarked(h), 1);
}

// A clock that moves by 1 ms every time it is read.
struct SteppingClock {
  SteppingClock() {
    // The lambda holds this, so the destructor has to detach it before the object is gone.
    host::os::SetTickSource([this] { return ticks += host::os::kTickRate / 1000; });
  }
  ~SteppingClock() { host::os::SetTickSource(nullptr); }
  uint32_t ticks = 0;
};

TEST_F(HandleCollectionTest, SlicedCheckMarksOneStageAFrameThenSweepsWithinTheFrameTime) {
  // The console's wait flag has to be clear, or the sliced check refuses to start.
  s.console().flag = 0;
  const Graph g = Build();
  CoreScope::RootStage() = 7;
  std::vector<BaseObject_KHdl> garbage;
  // With the five of the graph this makes 65 live objects, 63 of them unreachable.
  for (int i = 0; i < 60; ++i) garbage.push_back(Make());

  EXPECT_TRUE(s.cm().AsynchCheckHandles());
  EXPECT_TRUE(s.console().flag & HandleManager_K::kConsoleWait);
  EXPECT_FALSE(s.cm().AsynchCheckHandles());
  // One frame to start, then stage 7 is marked in the ninth.
  for (int frame = 1; frame <= 8; ++frame) s.cm().Update(1.0f);
  EXPECT_EQ(s.cm().IsMarked(g.a), 0);
  s.cm().Update(1.0f);
  EXPECT_EQ(s.cm().IsMarked(g.a), 1);
  for (int frame = 10; frame <= 13; ++frame) s.cm().Update(1.0f);
  // Thirteen frames of marking have deleted nothing.
  EXPECT_EQ(TestLinked_K::live, 65);

  SteppingClock clock;
  // A budget of 2.5 ms, charged 1 ms every sixth deletion, allows 18 deletions a frame.
  s.cm().Update(0.0025f);
  EXPECT_EQ(TestLinked_K::live, 65 - 18);
  // Created during the sweep: never deleted by it.
  const BaseObject_KHdl born = Make();
  int frames = 1;
  // The limit of 50 ends the loop if the sweep never finishes.
  while (s.cm().IsAsynchCheckRunning() && frames < 50) {
    s.cm().Update(0.0025f);
    ++frames;
  }
  EXPECT_FALSE(s.cm().IsAsynchCheckRunning());
  // 63 deletions at 18 a frame take four frames: 18, 36, 54, 63.
  EXPECT_GE(frames, 4);
  ExpectSurvivors(g);
  for (const BaseObject_KHdl& h : garbage) EXPECT_EQ(s.cm().GetPtr(h), nullptr);
  EXPECT_NE(s.cm().GetPtr(born), nullptr);
  EXPECT_FALSE(s.console().flag & HandleManager_K::kConsoleWait);
}

TEST_F(HandleCollectionTest, SlicedCheckIsRefusedWhileTheConsoleWaits) {
  s.console().flag = HandleManager_K::kConsoleWait;
  EXPECT_FALSE(s.cm().AsynchCheckHandles());
  EXPECT_FALSE(s.cm().IsAsynchCheckRunning());
  s.console().flag = 0;
}

TEST_F(HandleCollectionTest, FullCheckWaitsForARunningSlicedCheck) {
  s.console().flag = 0;
  const BaseObject_KHdl lone = Make();
  ASSERT_TRUE(s.cm().AsynchCheckHandles());
  // The full check does nothing while the sliced one runs, so its 0 does not mean that there is no
  // garbage.
  EXPECT_EQ(s.cm().CheckHandles(), 0);
  EXPECT_NE(s.cm().GetPtr(lone), nullptr);
  EXPECT_FALSE(s.cm().IsAsynchDelHandle(lone));
}

TEST_F(HandleCollectionTest, ConsoleCommandsRunTheChecks) {
  s.console().flag = 0;
  const BaseObject_KHdl lone = Make();
  EXPECT_TRUE(HandleManager_K::CheckHandlesCommand());
  EXPECT_EQ(s.cm().GetPtr(lone), nullptr);
  EXPECT_TRUE(HandleManager_K::AsynchCheckHandlesCommand());
  EXPECT_TRUE(s.cm().IsAsynchCheckRunning());
}

// Every step of the table replaced by one that logs its number; the table
// the managers filled comes back at the end.
class HandleStagesTest : public HandleCollectionTest {
 protected:
  void SetUp() override {
    HandleCollectionTest::SetUp();
    // The step table is static and outlives the test, so it has to be copied before Fill
    // overwrites it.
    for (int i = 0; i < HandleManager_K::kStageCount; ++i) saved_[i] = HandleManager_K::GetStage(Stage(i));
    Fill(std::make_integer_sequence<int, HandleManager_K::kStageCount>());
    Log().clear();
    s.console().flag = 0;
  }
  void TearDown() override {
    for (int i = 0; i < HandleManager_K::kStageCount; ++i) HandleManager_K::SetStage(Stage(i), saved_[i]);
    HandleCollectionTest::TearDown();
  }
  static HandleManager_K::Stage_K Stage(int i) { return static_cast<HandleManager_K::Stage_K>(i); }
  // The logging steps capture nothing and so cannot reach the fixture; they find the log through
  // this static function.
  static std::vector<int>& Log() {
    static std::vector<int> log;
    return log;
  }
  template <int... I>
  static void Fill(std::integer_sequence<int, I...>) {
    (HandleManager_K::SetStage(Stage(I), [] { Log().push_back(I); }), ...);
  }
  // Both ends are included.
  static std::vector<int> Run(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  }
  static std::vector<int> Cat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  HandleManager_K::StageCall_K saved_[HandleManager_K::kStageCount] = {};
};

TEST_F(HandleStagesTest, ChecksCallTheirStepsInTheTablesOrder) {
  const std::vector<int> marks = Run(HandleManager_K::kMarkAnimation, HandleManager_K::kMarkMovie);
  const std::vector<int> shrinks = Run(HandleManager_K::kShrinkAnimation, HandleManager_K::kShrinkRecord);
  s.cm().MarkHandles(-1);
  EXPECT_EQ(Log(), marks);
  Log().clear();
  EXPECT_EQ(s.cm().MarkHandles(HandleManager_K::kMarkConsole), HandleManager_K::kMarkConsole + 1);
  EXPECT_EQ(Log(), std::vector<int>{HandleManager_K::kMarkConsole});
  Log().clear();

  // A full check: the renderer cleans once, before the first deletion; a
  // second pass finds nothing more; then the tables shrink.
  Make();
  s.cm().CheckHandles();
  EXPECT_EQ(Log(), Cat(Cat(Cat(marks, {HandleManager_K::kCleanRenderer}), marks), shrinks));
  Log().clear();
  // With no garbage there is a single marking pass and the renderer is not cleaned.
  s.cm().CheckHandles();
  EXPECT_EQ(Log(), Cat(marks, shrinks));
  Log().clear();

  // A sliced check: a stage a frame, the worlds assume before the sweep, and
  // once more when the sweep is done.
  Make();
  ASSERT_TRUE(s.cm().AsynchCheckHandles());
  for (int frame = 0; frame < 40 && s.cm().IsAsynchCheckRunning(); ++frame) s.cm().Update(1.0f);
  EXPECT_EQ(Log(), Cat(Cat(Cat(marks, {HandleManager_K::kAssumeWorlds}), {HandleManager_K::kAssumeWorlds}), shrinks));
}

TEST_F(HandleStagesTest, AStepLeftEmptyIsReportedByName) {
  EXPECT_EQ(HandleManager_K::ReportEmptyStages(), 0);
  HandleManager_K::SetStage(HandleManager_K::kMarkConsole, nullptr);
  HandleManager_K::SetStage(HandleManager_K::kAssumeWorlds, nullptr);
  EXPECT_EQ(HandleManager_K::ReportEmptyStages(), 2);
  EXPECT_TRUE(s.ConsoleSaid("no manager fills the collection step \"mark: console\""));
  EXPECT_TRUE(s.ConsoleSaid("no manager fills the collection step \"worlds assume\""));
  // An empty step is passed over, the others still run.
  s.cm().MarkHandles(-1);
  // One less than all the marking steps: "mark: console" is empty, while the other empty step is
  // no marking step and does not count here.
  EXPECT_EQ(Log().size(), static_cast<std::size_t>(HandleManager_K::kMarkStages - 1));
}

}  // namespace

}  // namespace handlemanager_ktest
