// The table of tunables and the reading of a parameter script.
#include "engine/platform/Parameters_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CoreScope.h"
#include "tests/support/ProgramFixture.h"

namespace parameters_ktest {

namespace {

class Parameters_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = new CoreScope();
    ReadParameters(-1);
  }
  void TearDown() override {
    ReadParameters(-1);
    delete scope;
    HostFixture::TearDown();
  }
  TestConsole_K& console() { return scope->console(); }
  CoreScope* scope = nullptr;
};

TEST_F(Parameters_KTest, WritesCountOnlyWhileATableIsActive) {
  EXPECT_FALSE(AddParameters(3, 7.0f));
  ReadParameters(4);
  EXPECT_TRUE(AddParameters(3, 7.0f));
  ReadParameters(-1);
  EXPECT_EQ(ParametersLoaded, -1);
  EXPECT_FALSE(AddParameters(3, 9.0f));
  EXPECT_EQ(ParameterValues[3], 7.0f);
}

TEST_F(Parameters_KTest, AReadClearsTheTableAndRunsItsScriptAtOnce) {
  ReadParameters(0);
  struct Case {
    int index;
    bool kept;
  };
  for (const Case& c : {Case{0, true}, Case{16383, true}, Case{16384, false}, Case{-1, false}})
    EXPECT_EQ(AddParameters(c.index, 1.5f), c.kept) << c.index;
  EXPECT_EQ(ParameterValues[16383], 1.5f);
  console().interpreted.clear();
  ReadParameters(12);
  EXPECT_EQ(ParametersLoaded, 12);
  EXPECT_EQ(console().interpreted, std::vector<std::string>{"BSOURCE PARAM\\PP012.TSC"});
  EXPECT_TRUE(console().pushed.empty());
  for (float v : ParameterValues) ASSERT_EQ(v, 0.0f);
  // A negative table reads nothing.
  ReadParameters(-5);
  EXPECT_EQ(console().interpreted.size(), 1u);
}

}  // namespace

}  // namespace parameters_ktest
