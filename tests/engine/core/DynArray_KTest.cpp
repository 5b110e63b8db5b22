/*
 * Checks a growing array that packs its size and its spare room into limited counts. The tests
 * drive it through adding, resizing, reserving and removing, and compare size, capacity, buffer
 * address and contents afterwards. They also cover element types that count their own lifetimes or
 * cannot be moved as bytes, and requests that exceed the limits or the memory. Failures are
 * reported to the static exception log, which the fixture silences and empties before each test.
 */
#include "engine/core/DynArray_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"

namespace dynarray_ktest {

// Oversized requests must come back as null so that the growth failures can be seen.
extern "C" __attribute__((weak)) const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Counts its constructions and destructions.
struct Counted {
  // The counters are shared by all instances, so a test has to call Reset before it starts
  // counting.
  static inline int built = 0;
  static inline int destroyed = 0;
  static void Reset() { built = destroyed = 0; }
  Counted() { ++built; }
  // Copies and moves count as built too, because each such object is destroyed in the end.
  // Assignments create nothing and are not counted. Over a whole lifetime the two totals must
  // therefore agree.
  Counted(const Counted&) { ++built; }
  Counted(Counted&&) noexcept { ++built; }
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) = default;
  ~Counted() { ++destroyed; }
};

class ReportsQuiet : public ::testing::Test {
 protected:
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
  }
  void TearDown() override { ExceptionLog_K::SetEcho(true); }
};

using DynArray_KTest = ReportsQuiet;
using Longs = DynArray_K<long, 32, 0, 0, 4>;

// The array grows by its first template number: the first add makes room for 32, the next 31 use
// it up, and the 33rd brings the capacity to 64 while the earlier elements keep their places.
TEST_F(DynArray_KTest, NewArrayHasNoBufferAndFirstAddAllocatesItsGranularity) {
  Longs a;
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetCapacity(), 0);
  EXPECT_EQ(a.GetArrayPtr(), nullptr);
  EXPECT_EQ(a.Add(7), 0);
  EXPECT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a.GetCapacity(), 32);
  for (long i = 1; i < 32; ++i) EXPECT_EQ(a.Add(i), i);
  EXPECT_EQ(a.GetCapacity(), 32);
  EXPECT_EQ(a.Add(99), 32);
  EXPECT_EQ(a.GetCapacity(), 64);
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(a[32], 99);
}

TEST_F(DynArray_KTest, SizeChangesKeepOrFitTheRoom) {
  struct Case {
    const char* name;
    long startSize;  // reached by SetSize(startSize, false): capacity = size
    long extraReserve;
    void (*op)(Longs&);
    long size, capacity;
    bool sameBuffer;  // the buffer did not move (null stays null)
  };
  // The columns are start size, extra reserve, operation, then the size, capacity and buffer
  // expected. SetReserve takes a total, not an addition: 10 elements with an extra 6 have a
  // capacity of 16, so growing to 14 with keep leaves 2 spare and the buffer where it was, while
  // growing to 14 without keep reallocates to exactly 14.
  const Case cases[] = {
      {"Empty keeps the room", 10, 0, [](Longs& a) { a.Empty(); }, 0, 10, true},
      {"Flush frees", 10, 0, [](Longs& a) { a.Flush(); }, 0, 0, false},
      {"Minimize of an empty array frees", 10, 0,
       [](Longs& a) {
         a.Empty();
         a.Minimize();
       },
       0, 0, false},
      {"Minimize drops the spare", 10, 5, [](Longs& a) { a.Minimize(); }, 10, 10, false},
      {"growth within the spare keeps the buffer", 10, 6, [](Longs& a) { a.SetSize(14, true); }, 14, 16, true},
      {"growth without keep fits exactly", 10, 6, [](Longs& a) { a.SetSize(14, false); }, 14, 14, false},
      {"growth past the spare fits exactly", 10, 2, [](Longs& a) { a.SetSize(20, true); }, 20, 20, false},
      {"cut with keep turns the cut into spare", 10, 0, [](Longs& a) { a.SetSize(4, true); }, 4, 10, true},
      {"cut without keep fits", 10, 0, [](Longs& a) { a.SetSize(4, false); }, 4, 4, false},
      {"same size changes nothing", 10, 3, [](Longs& a) { a.SetSize(10, false); }, 10, 13, true},
      {"reserve beyond the size", 10, 0, [](Longs& a) { a.SetReserve(50); }, 10, 50, false},
      {"reserve below the size cuts", 10, 0, [](Longs& a) { a.SetReserve(3); }, 3, 3, false},
      {"reserve is capped at 16383 spare", 10, 0, [](Longs& a) { a.SetReserve(100000); }, 10, 10 + 16383,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Longs a;
    ASSERT_TRUE(a.SetSize(c.startSize, false));
    for (long i = 0; i < c.startSize; ++i) a[i] = 100 + i;
    if (c.extraReserve) {
      ASSERT_TRUE(a.SetReserve(c.startSize + c.extraReserve));
    }
    // Taken after the reserve, which may itself move the buffer, so that only the operation under
    // test is judged.
    const long* before = a.GetArrayPtr();
    c.op(a);
    EXPECT_EQ(a.GetSize(), c.size);
    EXPECT_EQ(a.GetCapacity(), c.capacity);
    EXPECT_EQ(a.GetArrayPtr() == nullptr, c.capacity == 0);
    if (c.sameBuffer) {
      EXPECT_EQ(a.GetArrayPtr(), before);
    }
    // Only elements that existed before and after are compared. Growth from 10 to 14 says nothing
    // about the value of the four new ones, since this array does not construct its elements.
    const long kept = c.size < c.startSize ? c.size : c.startSize;
    for (long i = 0; i < kept; ++i) EXPECT_EQ(a[i], 100 + i) << i;
  }
}

TEST_F(DynArray_KTest, RemoveKeepsTheOrderOfTheOthers) {
  struct Case {
    long index;
    std::vector<long> left;
  };
  const Case cases[] = {{0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}};
  for (const Case& c : cases) {
    Longs a;
    for (long v : {1, 2, 3}) a.Add(v);
    a.Remove(c.index);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.GetCapacity(), 32) << "the freed element becomes spare";
    EXPECT_EQ((std::vector<long>{a[0], a[1]}), c.left) << c.index;
  }
}

TEST_F(DynArray_KTest, ContainsGivesTheFirstMatchOrMinusOne) {
  Longs a;
  for (long v : {5, 8, 5, 9}) a.Add(v);
  EXPECT_EQ(a.Contains(5), 0);
  EXPECT_EQ(a.Contains(9), 3);
  EXPECT_EQ(a.Contains(4), -1);
  // An empty array has no buffer, and the search must cope with that.
  EXPECT_EQ(Longs().Contains(0), -1);
}

TEST_F(DynArray_KTest, BuildsAndDestroysEveryElementOnceWhenAsked) {
  Counted::Reset();
  {
    DynArray_K<Counted, 4, 1, 1, 4> a;
    a.SetSize(10);
    EXPECT_EQ(Counted::built, 10);
    a.SetSize(6);
    // Exactly four means the six that stay were left in place: moving them to a new buffer would
    // have added to both counters.
    EXPECT_EQ(Counted::destroyed, 4);
    a.Remove(0);
    a.Add(Counted());
    // A reserve below the size cuts the array, and the elements cut off have to be destroyed too.
    // The balance is checked only after the scope ends, once the array has destroyed the rest.
    a.SetReserve(3);
  }
  EXPECT_EQ(Counted::built, Counted::destroyed);

  // Destroying alone: growth builds too, so nothing unbuilt is destroyed.
  Counted::Reset();
  {
    DynArray_K<Counted, 4, 0, 1, 4> a;
    a.SetSize(5);
    a.Flush();
    a.SetSize(3);
  }
  // Five are built and then destroyed by Flush, three more are built, and the end of the scope
  // destroys those, which makes 8 on both sides.
  EXPECT_EQ(Counted::built, 8);
  EXPECT_EQ(Counted::destroyed, 8);
}

TEST_F(DynArray_KTest, ElementsThatCannotMoveAsBytesSurviveGrowthAndRemoval) {
  // Short strings point into themselves: a byte copy would leave them
  // pointing at the old buffer.
  DynArray_K<std::string, 2, 1, 1, 4> a;
  std::vector<std::string> model;
  for (int i = 0; i < 40; ++i) {
    a.Add("s" + std::to_string(i));
    model.push_back("s" + std::to_string(i));
  }
  // The indexes apply one after the other: the first, one in the middle, and 37, which is the last
  // of the 38 then left.
  for (long i : {0L, 10L, 37L}) {
    a.Remove(i);
    model.erase(model.begin() + i);
  }
  a.SetReserve(100);
  a.Minimize();
  ASSERT_EQ(a.GetSize(), static_cast<long>(model.size()));
  for (long i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i], model[i]);
  DynArray_K<std::string, 2, 1, 1, 4> copy;
  copy = a;
  for (long i = 0; i < copy.GetSize(); ++i) EXPECT_EQ(copy[i], model[i]);
}

TEST_F(DynArray_KTest, AddingAnElementOfTheSameArrayWhileItGrows) {
  DynArray_K<std::string, 1, 1, 1, 4> a;
  a.Add("first element, longer than the short-string room");
  // With a granularity of 1 each add has to grow while its argument refers into the buffer being
  // replaced. The new element must be made before the old one is moved from or its buffer freed.
  // The text is long enough to live on the heap, so a string moved from too early would not
  // compare equal.
  for (int i = 0; i < 6; ++i) a.Add(a[0]);
  for (long i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i], a[0]);
  Longs n;
  n.Add(41);
  for (int i = 0; i < 40; ++i) n.Add(n[n.GetSize() - 1] + 1);
  // 41 sits at index 0 and each of the 40 adds is one higher, so index 40 holds 81. The growth
  // past 32 elements happens on the way.
  EXPECT_EQ(n[40], 81);
}

TEST_F(DynArray_KTest, SizesBeyondThePackedWordAreRefused) {
  // One-byte elements keep the memory small even at the largest size the array can count.
  DynArray_K<unsigned char, 32, 0, 0, 4> a;
  EXPECT_FALSE(a.SetSize(Longs::kMaxSize + 1));
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_GT(ExceptionLog_K::Count(), 0);
  EXPECT_FALSE(a.SetSize(-1));

  ASSERT_TRUE(a.SetSize(Longs::kMaxSize));
  a[Longs::kMaxSize - 1] = 9;
  ExceptionLog_K::Clear();
  // One more than the largest size is refused with -1 and a single report, and the size and last
  // element stay as they were.
  EXPECT_EQ(a.Add(1), -1);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  EXPECT_EQ(a.GetSize(), Longs::kMaxSize);
  EXPECT_EQ(a[Longs::kMaxSize - 1], 9);

  // Cutting more than the spare can count fits the buffer instead of wrapping.
  a.SetSize(0, true);
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetCapacity(), 0);
  // The array has to remain usable after its buffer was given up.
  EXPECT_EQ(a.Add(3), 0);
}

TEST_F(DynArray_KTest, RemovalThatWouldOverflowTheSpareMinimizes) {
  Longs a;
  a.SetSize(10, false);
  a.SetReserve(10 + Longs::kMaxSpare);
  ASSERT_EQ(a.GetSpare(), Longs::kMaxSpare);
  // The spare is already at its limit, so the freed element cannot be counted as spare. The array
  // is fitted to the 9 elements left instead.
  a.Remove(3);
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a.GetCapacity(), 9);
}

TEST_F(DynArray_KTest, RemoveOutOfRangeIsReportedAndChangesNothing) {
  Longs a;
  a.Add(1);
  // Index 1 equals the size and is the first one out of range; together with -1 that makes two
  // reports.
  a.Remove(1);
  a.Remove(-1);
  EXPECT_EQ(ExceptionLog_K::Count(), 2);
  EXPECT_EQ(a.GetSize(), 1);
}

TEST_F(DynArray_KTest, FailedGrowthKeepsTheOldBufferAndItsContents) {
  struct Huge {
    unsigned char bytes[4 << 20];
  };
  DynArray_K<Huge, Longs::kMaxSpare, 0, 0, 4> a;
  ASSERT_TRUE(a.SetSize(1));
  Huge* before = a.GetArrayPtr();
  // The first and last bytes are marked so that a lost or partly copied buffer would be noticed.
  before->bytes[0] = 0x5A;
  before->bytes[sizeof(Huge) - 1] = 0xA5;

  // At 4 MiB an element this asks for about 781 GiB. The old buffer may only be released once the
  // new one has been obtained, or this failure would lose the contents.
  EXPECT_FALSE(a.SetSize(200000));
  EXPECT_FALSE(a.SetReserve(Longs::kMaxSpare + 1));
  auto extra = std::make_unique<Huge>();
  // The array is full at one element and its granularity is the largest spare, so even a single
  // add asks for an enormous buffer and must fail without changing anything.
  EXPECT_EQ(a.Add(*extra), -1);

  EXPECT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a.GetCapacity(), 1);
  ASSERT_EQ(a.GetArrayPtr(), before);
  EXPECT_EQ(before->bytes[0], 0x5A);
  EXPECT_EQ(before->bytes[sizeof(Huge) - 1], 0xA5);
}

}  // namespace

}  // namespace dynarray_ktest
