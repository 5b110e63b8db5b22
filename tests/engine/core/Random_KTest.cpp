#include "engine/core/Random_K.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace random_ktest {

namespace {

// Puts the generator back to its state at program start.
void Restart() { SEED = 0; }

TEST(Random_KTest, FirstValuesFromProgramStart) {
  Restart();
  EXPECT_FLOAT_EQ(Random(), 0.41599935f);
  EXPECT_FLOAT_EQ(Random(), 0.09196489f);
  EXPECT_FLOAT_EQ(Random(), 0.75641048f);
}

TEST(Random_KTest, MinimalStandardStateAfterTenThousandSteps) {
  // Filling the shuffle table takes 40 steps, each draw one more.
  int32_t state = -1;  // restarts the table from state 1
  ran1(&state);
  for (int i = 41; i < 10000; ++i) ran1(&state);
  EXPECT_EQ(state, 1043618065);
  Restart();
}

TEST(Random_KTest, ValuesStayInsideTheOpenInterval) {
  Restart();
  float lowest = 1, highest = 0;
  for (int i = 0; i < 200000; ++i) {
    const float r = Random();
    ASSERT_GT(r, 0.0f);
    ASSERT_LE(r, 0.99999988f);
    lowest = r < lowest ? r : lowest;
    highest = r > highest ? r : highest;
  }
  EXPECT_LT(lowest, 1e-4f);
  EXPECT_GT(highest, 0.9999f);
}

TEST(Random_KTest, InitRandomRestartsAndReturnsTheFirstValue) {
  std::vector<float> plus, minus;
  const float first = InitRandom(7);
  for (int i = 0; i < 5; ++i) plus.push_back(Random());
  EXPECT_EQ(InitRandom(-7), first);
  for (int i = 0; i < 5; ++i) minus.push_back(Random());
  EXPECT_EQ(plus, minus);

  // Seed 0 starts like the program start; its first value is taken.
  InitRandom(0);
  EXPECT_FLOAT_EQ(Random(), 0.09196489f);
  Restart();
}

TEST(Random_KTest, AleaCoversItsClosedRange) {
  Restart();
  struct Case {
    long low, high;
    std::set<long> reachable;
  };
  const Case cases[] = {{5, 5, {5}}, {0, 1, {0, 1}}, {3, 1, {2, 3}}, {-2, 2, {-2, -1, 0, 1, 2}}};
  for (const Case& c : cases) {
    std::set<long> seen;
    for (int i = 0; i < 60000; ++i) seen.insert(Alea(c.low, c.high));
    EXPECT_EQ(seen, c.reachable) << c.low << ".." << c.high;
  }
  Restart();
}

}  // namespace

}  // namespace random_ktest
