#include "engine/scene/Mat4x4Buffer_K.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "tests/support/SceneScope.h"
#include "tests/support/SkelScope.h"

namespace mat4x4buffer_ktest {

namespace {

bool IsIdentity(const Mat4x4& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

struct QuietReports {
  QuietReports() {
    ExceptionLog_K::Clear();
    ExceptionLog_K::SetEcho(false);
  }
  ~QuietReports() { ExceptionLog_K::SetEcho(true); }
};

}  // namespace

TEST(Mat4x4Buffer_KTest, StartsWithItsOwnSlotAndHandsOutSlotOneFirst) {
  Mat4x4Buffer_K pool;
  CacheState_K s;
  pool.GetState(s);
  // Matrix 0 is kept out, so the pool can hand out N - 1 matrices.
  EXPECT_EQ(s.total, User_NbMatrix - 1u);
  EXPECT_EQ(s.used, 1u);
  EXPECT_EQ(s.peak, 1u);
  EXPECT_EQ(pool.GetSlotCount(), 4666);
  EXPECT_EQ(pool.GetNewMatrix(), 1);
  EXPECT_EQ(pool.GetNewMatrix(), 2);
  pool.GetState(s);
  EXPECT_EQ(s.used, 3u);
  EXPECT_EQ(s.peak, 3u);
  // The pool's own slot is never an owner's.
  EXPECT_EQ(pool.GetMatrix(0), nullptr);
}

TEST(Mat4x4Buffer_KTest, EntriesAttachMatricesOnDemandAndReturnThem) {
  Mat4x4Buffer_K pool(30);
  const unsigned short slot = pool.GetNewMatrix();
  Mat4x4* m0 = pool.GetMatrix(slot);
  ASSERT_NE(m0, nullptr);
  EXPECT_TRUE(IsIdentity(*m0));
  EXPECT_EQ(pool.GetMatrixEntryNb(slot), 1);
  EXPECT_EQ(pool.PeekMatrix(slot, 1), nullptr);
  CacheState_K s;
  pool.GetState(s);
  const unsigned long before = s.used;

  m0->m[3][0] = 5.0f;
  EXPECT_EQ(pool.GetMatrix(slot, 0), m0);  // the same entry, untouched
  EXPECT_EQ(m0->m[3][0], 5.0f);
  Mat4x4* m1 = pool.GetMatrix(slot, 1);
  ASSERT_NE(m1, nullptr);
  EXPECT_NE(m1, m0);
  EXPECT_EQ(pool.GetMatrixEntryNb(slot), 2);
  pool.GetState(s);
  EXPECT_EQ(s.used, before + 1);

  pool.RemoveMatrix(slot);
  pool.GetState(s);
  EXPECT_EQ(s.used, before - 1);
  // A slot whose entry 1 was never used gives back one matrix only.
  const unsigned short other = pool.GetNewMatrix();
  pool.GetState(s);
  const unsigned long withOther = s.used;
  pool.RemoveMatrix(other);
  pool.GetState(s);
  EXPECT_EQ(s.used, withOther - 1);
  EXPECT_EQ(s.peak, before + 1);
}

TEST(Mat4x4Buffer_KTest, ReturnedSlotsAndMatricesAreReusedAndNeverShared) {
  Mat4x4Buffer_K pool(60);
  std::vector<unsigned short> slots;
  for (int i = 0; i < 10; ++i) slots.push_back(pool.GetNewMatrix());
  pool.RemoveMatrix(slots[3]);
  EXPECT_EQ(pool.GetNewMatrix(), slots[3]);
  std::set<Mat4x4*> matrices;
  for (unsigned short s : slots) matrices.insert(pool.GetMatrix(s));
  EXPECT_EQ(matrices.size(), slots.size());

  QuietReports quiet;
  pool.RemoveMatrix(slots[5]);
  pool.RemoveMatrix(slots[5]);  // a second return is refused
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  const unsigned short a = pool.GetNewMatrix();
  const unsigned short b = pool.GetNewMatrix();
  EXPECT_NE(a, b);
}

TEST(Mat4x4Buffer_KTest, SlotTableGrowsAtTheOwnerThatFindsNoneFree) {
  Mat4x4Buffer_K pool;
  unsigned short last = 0;
  for (int owner = 1; owner <= 4665; ++owner) last = pool.GetNewMatrix();
  EXPECT_EQ(last, 4665);
  EXPECT_EQ(pool.GetSlotCount(), 4666);
  // The 4,666th owner grows the table by 1,024 and takes the highest new slot.
  EXPECT_EQ(pool.GetNewMatrix(), 5689);
  EXPECT_EQ(pool.GetSlotCount(), 5690);
  EXPECT_EQ(pool.GetNewMatrix(), 5688);
}

TEST(Mat4x4Buffer_KTest, ExhaustionIsReportedAndAnsweredWithNoMatrix) {
  Mat4x4Buffer_K pool(9);  // 8 matrices to hand out, the pool keeps one
  QuietReports quiet;
  std::vector<unsigned short> slots;
  for (int i = 0; i < 7; ++i) {
    const unsigned short s = pool.GetNewMatrix();
    ASSERT_NE(s, 0);
    slots.push_back(s);
  }
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  EXPECT_EQ(pool.GetNewMatrix(), 0);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "FreeMatNb");
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Increase User_NbMatrix in your Config_K.cpp");
  EXPECT_EQ(pool.GetMatrix(slots[0], 1), nullptr);
  EXPECT_EQ(pool.GetAMatrix(), 0);
  // Every matrix handed out is a real one, distinct from the empty mark.
  std::set<Mat4x4*> seen;
  for (unsigned short s : slots) {
    Mat4x4* m = pool.GetMatrix(s);
    ASSERT_NE(m, nullptr);
    seen.insert(m);
  }
  EXPECT_EQ(seen.size(), slots.size());
  pool.RemoveMatrix(slots[0]);
  EXPECT_NE(pool.GetNewMatrix(), 0);
}

TEST(Mat4x4Buffer_KTest, RegistersItsUsageCommand) {
  SceneScope scene;
  Mat4x4Buffer_K* pool = gData.MatrixBuffer;
  gData.MatrixBuffer = nullptr;
  Mat4x4Buffer_K registering(30);  // with the scope's console in place
  gData.MatrixBuffer = pool;
  scene.NewNode("a");
  scene.NewNode("b");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(gData.Cons->InterpCommand("GetMatrixUsage"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Matrix Usage"), std::string::npos);
  EXPECT_NE(out.find("2 Nodes - 2/3 Matrix"), std::string::npos) << out;
}

TEST(Mat4x4Buffer_KTest, TheUsageCountsSkeletonsTheirBonesAndTheirEntries) {
  SkelScope s;
  SkelRecord r;
  const int root = r.AddBone(Name_K("SOL").id, -1);
  for (const char* b : {"HIPS", "MILDOS", "TETE", "PIEDRO"}) r.AddBone(Name_K(b).id, root);
  Skel_K* skel = s.Load("HERO", r);
  ASSERT_NE(skel, nullptr);
  ObjectDatas_KHdl copy;
  skel->Clone(copy, Object_KHdl());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Mat4x4Buffer_K::GetMatrixUsage());
  const std::string out = testing::internal::GetCapturedStdout();
  // Two skeletons of five bones, each bone with a world and an inverse slot of
  // one entry; the bind pose is the registry's, not a skeleton's.
  EXPECT_NE(out.find("2 Skel - 10 Bones - 20/"), std::string::npos) << out;
}

}  // namespace mat4x4buffer_ktest
