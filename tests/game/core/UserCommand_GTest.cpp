// The game's command table: every one of the 167 commands answers to its name
// and its short form in any case, each reaching its own row, and a command
// whose handler has not been given refuses its line.
#include "game/core/UserCommand_G.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <set>
#include <string>
#include <utility>

#include "engine/program/Console_K.h"
#include "tests/support/GameLayerFixture.h"

namespace usercommand_gtest {

namespace {

// Checks that a word typed at the console reaches the right row of the game's command table. A
// recorder function is generated for each row, and running it stores that row's number here. The
// main test hands the recorders to the table, starts the layer, then sets this to -1 before each
// word, so that a word which runs nothing cannot pass on an earlier result. TearDown takes the
// handlers back, because the second test expects commands without any.
long gRan = -1;

template <long I>
bool Record() {
  gRan = I;
  return true;
}

// Expands the sequence 0, 1, 2 and so on into Record<0>, Record<1>, Record<2>, so that element i
// stores i and can be compared with the table's row.
template <long... I>
constexpr std::array<ConsoleHandler_K, kNbGameCommands> MakeRecorders(std::integer_sequence<long, I...>) {
  return {Record<I>...};
}
constexpr auto kRecorders = MakeRecorders(std::make_integer_sequence<long, kNbGameCommands>());

// Builds the expected short form apart from the table: capitals and digits only, at most 15 of
// them. SetGameLogicAgent gives SGLA.
std::string ShortOf(const char* name) {
  std::string s;
  for (const char* c = name; *c && s.size() < 15; ++c)
    if ((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) s += *c;
  return s;
}
std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, and char may be signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class UserCommand_GTest : public GameLayerFixture {
 protected:
  void TearDown() override {
    for (long i = 0; i < kNbGameCommands; ++i) ProvideGameCommand_G(GetGameCommands_G()[i].name, nullptr);
    GameLayerFixture::TearDown();
  }
};

TEST_F(UserCommand_GTest, EveryNameAndShortFormReachesItsOwnRowInAnyCase) {
  for (long i = 0; i < kNbGameCommands; ++i) ASSERT_TRUE(ProvideGameCommand_G(GetGameCommands_G()[i].name, kRecorders[i]));
  Start();
  std::set<std::string> shorts;
  for (long i = 0; i < kNbGameCommands; ++i) {
    const std::string name = GetGameCommands_G()[i].name;
    const std::string shortForm = ShortOf(name.c_str());
    // Compared in lower case because the console ignores case: two commands sharing a short form
    // could not both be reached by it.
    EXPECT_TRUE(shorts.insert(Lower(shortForm)).second) << "short form " << shortForm << " twice";
    for (const std::string& word : {name, Lower(name), shortForm, Lower(shortForm)}) {
      gRan = -1;
      EXPECT_TRUE(gData.Cons->InterpCommand(word.c_str())) << word;
      EXPECT_EQ(gRan, i) << word << " of " << name;
    }
  }
  EXPECT_EQ(std::string(GetGameCommands_G()[0].name), "SetGameLogicAgent");
  EXPECT_EQ(std::string(GetGameCommands_G()[kNbGameCommands - 1].name), "SetDefaultRatio");
  gRan = -1;
  EXPECT_TRUE(gData.Cons->InterpCommand("sgla"));
  EXPECT_EQ(gRan, 0);
  // A later registration of the same name shadows the table's.
  gData.Cons->AddCommand("AddLevel", Record<999>, "No Comment");
  EXPECT_TRUE(gData.Cons->InterpCommand("addlevel A B 1 2"));
  EXPECT_EQ(gRan, 999);
}

TEST_F(UserCommand_GTest, CommandsStillToComeRefuseTheirLine) {
  Start();
  for (const char* line : {"PlayLevel DEMO PLAYER01", "PlayLevelMulti DEMO A B",
                           "ReplacePLayer DEMO", "MENUDialog A"})
    EXPECT_FALSE(gData.Cons->InterpCommand(line)) << line;
  // A name the table lacks is refused, not added as a new row.
  EXPECT_FALSE(ProvideGameCommand_G("NoSuchCommand", Record<0>));
  EXPECT_TRUE(gData.Cons->IsVar("GAMELAYER"));
}

}  // namespace

}  // namespace usercommand_gtest
