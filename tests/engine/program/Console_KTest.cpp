/*
 * Checks the console as a command interpreter: finding commands by name, splitting lines into
 * words and pieces, reading numbers, conditional directives, variables, the line queue and the
 * text helpers for scripts. Most tests use a fresh bare console with three recording commands,
 * feed it lines and compare the calls that were noted. Handlers get no arguments and read their
 * words from gData.Cons, so that pointer must name the console under test while a line runs.
 * Refusals are looked up in the console's own message buffer.
 */
#include "engine/program/Console_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Name_K.h"
#include "engine/program/Globals.h"

namespace console_ktest {

namespace {

// What the test commands saw: one entry per call, "NAME word1|word2|...".
std::vector<std::string> gCalls;
// The result the recording commands return; a test sets it to false to see how a failing handler
// is passed on.
bool gResult = true;
// Starts at a value that no test uses as an origin, so it cannot be mistaken for a recorded one.
unsigned long gOrigin = 99;

// Word 0 is the command name and is left out. The bar between words makes empty ones visible: an
// empty word followed by x reads "|x".
std::string Words(const Console_K& c) {
  std::string s;
  for (int i = 1; i < c.GetNbParam(); ++i) {
    if (i > 1) s += "|";
    s += c.GetParamStr(i);
  }
  return s;
}

// One handler is made for each number, because a handler has no argument that would tell it which
// command called it. The number picks a letter from kNames and so must lie between 0 and 5.
// Record<3> called with the word x notes "D x", and just "D" without words.
template <int N>
bool Record() {
  static const char* const kNames[] = {"A", "B", "C", "D", "E", "F"};
  gCalls.push_back(std::string(kNames[N]) + (gData.Cons->GetNbParam() > 1 ? " " + Words(*gData.Cons) : ""));
  gOrigin = gData.Cons->GetCommandOrigin();
  return gResult;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    gResult = true;
    savedCons_ = gData.Cons;
    savedFlags_ = gData.ProgramFlags;
    gData.ProgramFlags = 0;
    console_ = new Console_K();
    console_->Init();
    gData.Cons = console_;
    console_->AddCommand("Alpha", Record<0>, "No Comment");
    console_->AddCommand("BetaCommand", Record<1>, "No Comment");
    console_->AddCommand("GammaRay2", Record<2>, "No Comment");
  }
  // The console was made with new in SetUp and belongs to the fixture, so it is deleted here
  // before the old pointer returns.
  void TearDown() override {
    delete console_;
    gData.Cons = savedCons_;
    gData.ProgramFlags = savedFlags_;
  }
  // Runs each line at once, in order.
  void Run(const std::vector<std::string>& lines) {
    for (const auto& l : lines) console_->InterpCommand(l.c_str(), 0);
  }

  // The console's recorded lines (a bare console writes nothing out).
  std::string Messages() const { return console_->GetMessageBuffer(); }

  Console_K* console_ = nullptr;
  Console_K* savedCons_ = nullptr;
  uint32_t savedFlags_ = 0;
};

// The short form is made of the capitals and digits of the name: BSouRCe gives BSRC and GammaRay2
// gives GR2, so GR alone is not enough. It is cut at 15 characters, which is why the first 15
// letters of the 18-letter name work and the first 16 do not. Any other shortening, such as
// "Alph", is refused.
TEST_F(ConsoleTest, FullNameAndShortFormCallTheCommandWithoutRegardToCase) {
  console_->AddCommand("BSouRCe", Record<3>, "No Comment");
  console_->AddCommand("DisplayFPS", Record<4>, "No Comment");
  console_->AddCommand("ABCDEFGHIJKLMNOPQR", Record<5>, "No Comment");
  const struct {
    const char* line;
    const char* call;  // nullptr: nothing runs
  } cases[] = {
      {"BSouRCe x", "D x"},   {"bsource x", "D x"}, {"BSRC x", "D x"},       {"bsrc x", "D x"},
      {"DisplayFPS", "E"},    {"dfps", "E"},        {"DFPS on", "E on"},     {"alpha", "A"},
      {"ALPHA", "A"},         {"bc", "B"},          {"BETACOMMAND", "B"},    {"gr2", "C"},
      {"GR", nullptr},        {"bsr", nullptr},     {"Alph", nullptr},       {"ABCDEFGHIJKLMNO", "F"},
      {"abcdefghijklmnop", nullptr},                {"abcdefghijklmnopqr", "F"},
  };
  for (const auto& c : cases) {
    gCalls.clear();
    const bool ran = console_->InterpCommand(c.line, 0);
    if (c.call) {
      EXPECT_TRUE(ran) << c.line;
      ASSERT_EQ(gCalls.size(), 1u) << c.line;
      EXPECT_EQ(gCalls[0], c.call) << c.line;
    } else {
      EXPECT_FALSE(ran) << c.line;
      EXPECT_TRUE(gCalls.empty()) << c.line;
    }
  }
}

// A name without capitals has an empty short form. An empty quoted word must not match it, or the
// quoted line would run this command.
TEST_F(ConsoleTest, NameWithoutCapitalsIsNotCalledByAnEmptyWord) {
  console_->AddCommand("lower", Record<3>, "No Comment");
  EXPECT_TRUE(console_->InterpCommand("lower", 0));
  EXPECT_FALSE(console_->InterpCommand("\"\" x", 0));
  EXPECT_EQ(gCalls, std::vector<std::string>{"D"});
}

// The newer handler wins for the full name and for the short form alike, so a command can be
// replaced by registering it again.
TEST_F(ConsoleTest, LaterRegistrationOfTheSameNameIsFoundFirst) {
  console_->AddCommand("Alpha", Record<3>, "No Comment");
  Run({"alpha", "A"});
  EXPECT_EQ(gCalls, (std::vector<std::string>{"D", "D"}));
}

// Quotes join words even in the middle of one, so x"a b"y becomes the single word "xa by". A
// backslash is dropped only before a quote, and a quote left open runs to the end of the line. A
// line keeps 16 words with the command name, so of 19 parameters the first 15 remain.
TEST_F(ConsoleTest, LineIsSplitIntoWords) {
  const struct {
    const char* line;
    const char* words;
  } cases[] = {
      {"Alpha one two", "A one|two"},
      {" \t Alpha\tone   two \t", "A one|two"},
      {"Alpha \"one two\" three", "A one two|three"},
      {"Alpha x\"a b\"y z", "A xa by|z"},
      {"Alpha a\\\"b", "A a\"b"},
      {"Alpha \"a\\\"b c\"", "A a\"b c"},
      {"Alpha a\\b \\", "A a\\b|\\"},
      {"Alpha \"never closed run", "A never closed run"},
      {"Alpha \"\" x", "A |x"},
      {"Alpha 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19", "A 1|2|3|4|5|6|7|8|9|10|11|12|13|14|15"},
  };
  for (const auto& c : cases) {
    gCalls.clear();
    console_->InterpCommand(c.line, 0);
    ASSERT_EQ(gCalls.size(), 1u) << c.line;
    EXPECT_EQ(gCalls[0], c.words) << c.line;
  }
}

TEST_F(ConsoleTest, WordsAreReadAsNumbersAndBooleans) {
  // Sized for the 16 words a line can hold.
  struct Seen {
    int count;
    bool isFloat[16];
    float value[16];
  };
  static Seen seen;
  console_->AddCommand("Numbers", [] {
    seen.count = gData.Cons->GetNbParam();
    for (int i = 0; i < seen.count; ++i) {
      seen.isFloat[i] = gData.Cons->IsParamFloat(i);
      seen.value[i] = gData.Cons->GetParamFloat(i);
    }
    return true;
  }, "No Comment");
  // The command name is word 0, which gives 14 words in all. "1.5f" and "0.5fxyz" are numbers, but
  // "15f" is not, because the suffix is accepted only after a decimal point. The words for true
  // and false, on and off count as 1 and 0 in any case.
  ASSERT_TRUE(console_->InterpCommand("Numbers 12 -2.25 1.5f 15f 1.2.3 TRUE true On off FALSE abc 0.5fxyz \"7\"", 0));
  const struct {
    bool isFloat;
    float value;
  } expected[] = {{false, 0}, {true, 12}, {true, -2.25f}, {true, 1.5f}, {false, 0}, {false, 0}, {true, 1},
                  {true, 1},  {true, 1},  {true, 0},      {true, 0},    {false, 0}, {true, 0.5f}, {true, 7}};
  ASSERT_EQ(seen.count, 14);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(seen.isFloat[i], expected[i].isFloat) << "word " << i;
    // For a word that is no number the value is left unchecked.
    if (expected[i].isFloat) {
      EXPECT_FLOAT_EQ(seen.value[i], expected[i].value) << "word " << i;
    }
  }
}

// The accepted form is an optional minus, digits and at most one point. An f after the point ends
// the reading, so "2.fjunk" is 2. A lone minus or point reads as 0, while a plus sign, an
// exponent, a second point or a trailing blank makes the text no number.
TEST(Console_KInterpFloat, ReadsTheEngineNumberForm) {
  const struct {
    const char* text;
    bool number;
    float value;
  } cases[] = {
      {"0", true, 0},       {"42", true, 42},       {"-7", true, -7},      {"3.25", true, 3.25f},
      {"-0.5", true, -0.5f}, {".5", true, 0.5f},    {"1.5f", true, 1.5f},  {"2.fjunk", true, 2},
      {"-", true, 0},       {".", true, 0},         {"15f", false, 0},     {"1.2.3", false, 0},
      {"", false, 0},       {"+1", false, 0},       {"1e3", false, 0},     {"12a", false, 0},
      {"--1", false, 0},    {"1 ", false, 0},
  };
  for (const auto& c : cases) {
    // A start value that matches none of the cases would show an output that was never written.
    float v = -99.0f;
    EXPECT_EQ(Console_K::InterpFloat(c.text, v), c.number) << "'" << c.text << "'";
    if (c.number) {
      EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
  }
}

// An empty or null line gives false, a line of blanks gives true. An unknown command gives false
// without a message, so the caller has to report it. For a known command the result is the
// handler's own.
TEST_F(ConsoleTest, ResultsOfEmptyBlankUnknownAndHandledLines) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(console_->InterpCommand("", 0));
  EXPECT_FALSE(console_->InterpCommand(nullptr, 0));
  EXPECT_TRUE(console_->InterpCommand(" \t ", 0));
  EXPECT_FALSE(console_->InterpCommand("NoSuchCommand 1 2", 0));
  EXPECT_FALSE(console_->InterpCommand("#NotADirective X", 0));
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(Messages(), "");
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(console_->InterpCommand("Alpha", 0));
  gResult = false;
  EXPECT_FALSE(console_->InterpCommand("Alpha", 0));
}

// The result is that of the last piece, so "NoSuch;Alpha" succeeds and "Alpha;NoSuch" fails,
// though Alpha runs in both. An escaped quote opens no quoted part, so the semicolon after it
// still splits.
TEST_F(ConsoleTest, SemicolonsSplitTheLineOutsideQuotes) {
  const struct {
    const char* line;
    std::vector<std::string> calls;
    bool result;
  } cases[] = {
      {"Alpha 1;BetaCommand 2", {"A 1", "B 2"}, true},
      {"Alpha 1 ; bc 2 ;gr2", {"A 1", "B 2", "C"}, true},
      {"Alpha \"x;y\" z", {"A x;y|z"}, true},
      {"Alpha \\\";bc", {"A \"", "B"}, true},
      {"Alpha;", {"A"}, true},
      {"NoSuch;Alpha", {"A"}, true},
      {"Alpha;NoSuch", {"A"}, false},
      {";;", {}, true},
      {"", {}, true},
  };
  for (const auto& c : cases) {
    gCalls.clear();
    EXPECT_EQ(console_->InterpCommandLine(c.line, 0), c.result) << c.line;
    EXPECT_EQ(gCalls, c.calls) << c.line;
  }
  gResult = false;
  gCalls.clear();
  // The piece after the semicolon is empty and counts as true, which hides the false returned by
  // Alpha. Without the semicolon that false comes through.
  EXPECT_TRUE(console_->InterpCommandLine("Alpha;", 0));
  EXPECT_FALSE(console_->InterpCommandLine("Alpha", 0));
}

TEST_F(ConsoleTest, OverlongWordOrPieceIsRefusedWithAMessage) {
  const std::string word1023(1023, 'w');
  const std::string word1024(1024, 'w');
  console_->InterpCommand(("Alpha " + word1023).c_str(), 0);
  ASSERT_EQ(gCalls.size(), 1u);
  // The entry is "A " followed by the whole word, so nothing was cut at the limit of 1023.
  EXPECT_EQ(gCalls[0].size(), 2u + 1023u);

  gCalls.clear();
  EXPECT_FALSE(console_->InterpCommand(("Alpha " + word1024).c_str(), 0));
  // The piece has 6 + 1100 = 1106 characters, the number the message must name. In the other
  // message the command name counts as word 1, so the long word is word 2.
  EXPECT_FALSE(console_->InterpCommandLine(("Alpha " + std::string(1100, 'x')).c_str(), 0));
  const std::string err = Messages();
  EXPECT_TRUE(gCalls.empty());
  EXPECT_NE(err.find("word 2 longer than 1023"), std::string::npos) << err;
  EXPECT_NE(err.find("command of 1106 characters refused"), std::string::npos) << err;
}

// Blocks choose lines by whether a variable is defined. Inside a skipped block nothing takes
// effect: #SET defines nothing, #define runs nothing, and an inner block stays skipped in both its
// halves even if its own condition holds. A directive with the wrong number of words opens no
// block, so the line after a bare #IFDEF runs.
TEST_F(ConsoleTest, DirectivesSelectTheLinesThatRun) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> calls;
  } cases[] = {
      {"set then ifdef", {"#SET V", "#IFDEF V", "Alpha", "#ELSE", "bc", "#ENDIF", "gr2"}, {"A", "C"}},
      {"if of undefined", {"#IF NOPE", "Alpha", "#ELSE", "bc", "#ENDIF"}, {"B"}},
      {"ifnot and ifndef", {"#IFNOT NOPE", "Alpha", "#ENDIF", "#IFNDEF NOPE", "bc", "#ENDIF"}, {"A", "B"}},
      {"case-blind", {"#set v", "#ifdef V", "Alpha", "#else", "bc", "#endif"}, {"A"}},
      {"unset", {"#SET V", "#UNSET v", "#IFDEF V", "Alpha", "#ENDIF"}, {}},
      {"inner block of a skipped block stays skipped",
       {"#IFDEF NOPE", "#IFNDEF NOPE", "Alpha", "#ELSE", "bc", "#ENDIF", "gr2", "#ENDIF", "Alpha 2"},
       {"A 2"}},
      {"nested run blocks", {"#SET V", "#IFDEF V", "#IFDEF NOPE", "Alpha", "#ELSE", "bc", "#ENDIF", "gr2", "#ENDIF"},
       {"B", "C"}},
      {"set in a skipped block defines nothing", {"#IFDEF NOPE", "#SET W", "#ENDIF", "#IFDEF W", "Alpha", "#ENDIF"}, {}},
      {"define runs the named command", {"#define Alpha 5", "#DEFINE bc x"}, {"A 5", "B x"}},
      {"define in a skipped block", {"#IFDEF NOPE", "#define Alpha 5", "#ENDIF"}, {}},
      {"predefined variables", {"#IFDEF _MASTER", "#IFDEF _bigfile", "Alpha", "#ENDIF", "#ENDIF"}, {"A"}},
      {"else and endif take one argument", {"#IFDEF NOPE", "Alpha", "#ELSE NOPE", "bc", "#ENDIF NOPE", "gr2"},
       {"B", "C"}},
      {"wrong word counts are no directives", {"#IFDEF", "#SET A B", "Alpha"}, {"A"}},
  };
  for (const auto& c : cases) {
    // A console of its own for each case keeps variables set by one case from deciding the next.
    Console_K fresh;
    fresh.Init();
    fresh.AddCommand("Alpha", Record<0>, "No Comment");
    fresh.AddCommand("BetaCommand", Record<1>, "No Comment");
    fresh.AddCommand("GammaRay2", Record<2>, "No Comment");
    // The recording commands read their words through this pointer, so it has to name the console
    // that runs the lines.
    gData.Cons = &fresh;
    gCalls.clear();
    for (const auto& l : c.lines) fresh.InterpCommand(l.c_str(), 2);
    EXPECT_EQ(gCalls, c.calls) << c.name;
    EXPECT_EQ(fresh.GetBlockDepth(), 0) << c.name;
    gData.Cons = console_;
  }
}

// A skipped line counts as handled, even when its command does not exist. The true for Alpha
// therefore does not mean that it ran, as the empty call list shows.
TEST_F(ConsoleTest, DirectiveLinesReturnTrueAndSkippedLinesReturnTrue) {
  EXPECT_TRUE(console_->InterpCommand("#IFDEF NOPE", 0));
  EXPECT_TRUE(console_->InterpCommand("NoSuchCommand", 0));
  EXPECT_TRUE(console_->InterpCommand("Alpha", 0));
  EXPECT_TRUE(console_->InterpCommand("#ENDIF", 0));
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ConsoleTest, BlocksBeyondEightLevelsAreSkippedWithoutOverrun) {
  // Two blocks more than the eight that are kept. They are skipped although their condition holds,
  // but they must still be counted, so that the first two #ENDIF lines close them and not outer
  // blocks.
  for (int i = 0; i < 10; ++i) console_->InterpCommand("#IFDEF _MASTER", 0);
  console_->InterpCommand("Alpha 10", 0);
  // This belongs to the tenth level, which is beyond the limit, so it must not start running lines
  // either.
  console_->InterpCommand("#ELSE", 0);
  console_->InterpCommand("Alpha 10e", 0);
  console_->InterpCommand("#ENDIF", 0);
  console_->InterpCommand("#ENDIF", 0);
  console_->InterpCommand("Alpha 8", 0);
  for (int i = 0; i < 8; ++i) console_->InterpCommand("#ENDIF", 0);
  // The depth is already 0 here. The stray #ENDIF and #ELSE must give a message each and leave the
  // state alone, so that "Alpha 0" runs.
  console_->InterpCommand("#ENDIF", 0);
  console_->InterpCommand("#ELSE", 0);
  console_->InterpCommand("Alpha 0", 0);
  const std::string err = Messages();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A 8", "A 0"}));
  EXPECT_EQ(console_->GetBlockDepth(), 0);
  EXPECT_NE(err.find("more than 8 nested #IF"), std::string::npos) << err;
  EXPECT_NE(err.find("#ENDIF without #IF"), std::string::npos) << err;
  EXPECT_NE(err.find("#ELSE without #IF"), std::string::npos) << err;
}

TEST_F(ConsoleTest, BlocksLeftOpenByAScriptEndWithItAndAMessage) {
  console_->InterpCommand("#IFDEF OUTER_NOPE", 0);  // opened before the script: stays
  console_->InterpCommand("#ELSE", 0);
  // The depth before the script is the mark CloseBlocks goes back to. The outer block is now in
  // its #ELSE half, so lines run again once the two script blocks are gone.
  const int atStart = console_->GetBlockDepth();
  console_->InterpCommand("#IFDEF NOPE", 2);
  console_->InterpCommand("#IFDEF ALSO_NOPE", 2);
  console_->CloseBlocks(atStart, "LEVEL.TSC");
  const std::string err = Messages();
  EXPECT_NE(err.find("2 #IF block(s) of LEVEL.TSC not closed"), std::string::npos) << err;
  EXPECT_EQ(console_->GetBlockDepth(), atStart);
  console_->InterpCommand("Alpha", 0);
  EXPECT_EQ(gCalls, std::vector<std::string>{"A"});

  const std::string before = Messages();
  // With no block above the mark there is nothing to close and no message is added.
  console_->CloseBlocks(atStart, "CLEAN.TSC");
  EXPECT_EQ(Messages(), before);
}

TEST_F(ConsoleTest, VariablesAreCaseBlindAndBounded) {
  EXPECT_TRUE(console_->IsVar("_MASTER"));
  EXPECT_TRUE(console_->IsVar("_BigFile"));
  console_->SetVar("Shared_RTC_Done");
  EXPECT_TRUE(console_->IsVar("SHARED_RTC_DONE"));
  // Setting a variable again in another case must not add a second entry, since one UnVar has to
  // remove it completely.
  console_->SetVar("SHARED_RTC_DONE");
  console_->UnVar("shared_rtc_done");
  EXPECT_FALSE(console_->IsVar("Shared_RTC_Done"));

  const std::string name31(31, 'N');
  const std::string name32(32, 'M');
  console_->SetVar(name31.c_str());
  console_->SetVar(name32.c_str());
  // There is room for 32 variables. Three are taken, because the 32-character name was refused, so
  // V0 to V28 fit and V29 is the first one turned away.
  for (int i = 0; i < 40; ++i) console_->SetVar(("V" + std::to_string(i)).c_str());
  const std::string err = Messages();
  EXPECT_TRUE(console_->IsVar(name31.c_str()));
  EXPECT_FALSE(console_->IsVar(name32.c_str()));
  // _MASTER, _BIGFILE and the 31-character name leave room for 29 more.
  EXPECT_TRUE(console_->IsVar("V28"));
  EXPECT_FALSE(console_->IsVar("V29"));
  EXPECT_NE(err.find("longer than 31"), std::string::npos);
  EXPECT_NE(err.find("too many variables"), std::string::npos);
  console_->UnVar("V0");
  // Removing one entry must leave the others in place, including the last one added.
  EXPECT_TRUE(console_->IsVar("V28"));
  EXPECT_FALSE(console_->IsVar("V0"));
}

// A handler may run another line. The inner line has its own words and origin 0; afterwards the
// outer handler must find x, y and origin 2 again. After the outermost line no words are left.
TEST_F(ConsoleTest, HandlerSeesItsOriginAndItsOwnWordsAroundANestedLine) {
  static std::string after;
  static unsigned long originAfter;
  console_->AddCommand("Outer", [] {
    gData.Cons->InterpCommand("Alpha inner words", 0);
    after = Words(*gData.Cons);
    originAfter = gData.Cons->GetCommandOrigin();
    return true;
  }, "No Comment");
  console_->InterpCommand("Outer x y", 2);
  EXPECT_EQ(gCalls, std::vector<std::string>{"A inner|words"});
  EXPECT_EQ(gOrigin, 0u);
  EXPECT_EQ(after, "x|y");
  EXPECT_EQ(originAfter, 2u);
  EXPECT_EQ(console_->GetCommandOrigin(), 0u);
  EXPECT_EQ(console_->GetNbParam(), 0);
}

TEST_F(ConsoleTest, QueuedLinesRunOneAFrameUrgentFirstAndWaitWhilePaused) {
  console_->PushCommand("Alpha 1");
  console_->PushCommand("Alpha 2", false);
  console_->PushCommand("bc 3", true);
  // Each urgent line goes in front of the earlier urgent one, so the order is 4, 3, 1, 2.
  console_->PushCommand("gr2 4", true);
  EXPECT_EQ(console_->NbPushedCommand(), 4);
  // The queue is searched by the ID of the complete line, without regard to case, so the command
  // name alone does not match.
  EXPECT_TRUE(console_->IsCommand(Name_K::GetID("alpha 2", 0)));
  EXPECT_FALSE(console_->IsCommand(Name_K::GetID("Alpha", 0)));

  console_->Update(1 / 60.0f);
  EXPECT_EQ(gCalls, std::vector<std::string>{"C 4"});
  // A line taken from the queue runs with origin 1, which tells it apart from lines passed in with
  // 0 or 2.
  EXPECT_EQ(gOrigin, 1u);

  console_->EnableFlag(CONSOLE_PAUSED);
  for (int i = 0; i < 3; ++i) console_->Update(1 / 60.0f);
  EXPECT_EQ(gCalls.size(), 1u);
  console_->DisableFlag(CONSOLE_PAUSED);
  console_->EnableFlag(CONSOLE_WAIT);  // holds script lines only
  for (int i = 0; i < 5; ++i) console_->Update(1 / 60.0f);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"C 4", "B 3", "A 1", "A 2"}));
  EXPECT_EQ(console_->NbPushedCommand(), 0);
}

// Comments are removed before the line is split at semicolons. The second line therefore gives two
// calls in a single update, and the third uses up its update without running anything.
TEST_F(ConsoleTest, QueuedLinesAreSplitAndLoseTheirComments) {
  console_->PushCommand("Alpha 1 // a note");
  console_->PushCommand("Alpha 2 /* a note */ x;bc");
  console_->PushCommand("// Alpha 3");
  for (int i = 0; i < 3; ++i) console_->Update(0.02f);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A 1", "A 2|x", "B"}));
}

TEST_F(ConsoleTest, LinesQueuedAtABaseGoInBehindTheLinesWaitingThere) {
  console_->PushCommand("Alpha old");
  // The base is the number of lines already waiting, here one. Lines pushed from now on run before
  // that one but keep their own order, which is how lines queued by a script come ahead of older
  // ones.
  console_->SetQueueBase(console_->NbPushedCommand());
  console_->PushCommand("Alpha s1");
  console_->PushCommand("Alpha s2");
  console_->SetQueueBase(0);
  for (int i = 0; i < 3; ++i) console_->Update(0.02f);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A s1", "A s2", "A old"}));
}

TEST_F(ConsoleTest, QueueRefusesOverlongLinesAndLinesBeyondItsCapacity) {
  // The refusals below log exceptions on purpose; the echo is switched off meanwhile and turned on
  // again before the final checks.
  ExceptionLog_K::SetEcho(false);
  ExceptionLog_K::Clear();
  // 6 + 73 = 79 characters is the longest line accepted; one more makes 80 and is refused.
  EXPECT_TRUE(console_->PushCommand(("Alpha " + std::string(73, 'x')).c_str()));
  EXPECT_FALSE(console_->PushCommand(("Alpha " + std::string(74, 'x')).c_str()));
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "strlen(CommandLine)<80");
  // Counting starts at 1 because the 79-character line already takes one place.
  for (int i = 1; i < CommandQueue_K::kCapacity; ++i) ASSERT_TRUE(console_->PushCommand("Alpha"));
  EXPECT_FALSE(console_->PushCommand("bc"));
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "StackCommNb!=2048");
  const std::string err = Messages();
  ExceptionLog_K::SetEcho(true);
  EXPECT_EQ(console_->NbPushedCommand(), CommandQueue_K::kCapacity);
  EXPECT_NE(err.find("queued line refused, 80 characters"), std::string::npos) << err;
  EXPECT_NE(err.find("queue full"), std::string::npos) << err;
  EXPECT_FALSE(console_->IsCommand(Name_K::GetID("bc", 0)));
}

TEST_F(ConsoleTest, FlagAndFolderWords) {
  EXPECT_EQ(console_->Flag, 0u);
  EXPECT_EQ(console_->GetFolderMask(), 2u);
  console_->EnableFlag(0x21);
  // The result is the bits shared by the flags and the mask, not a plain yes or no: 0x21 with 0x20
  // gives 0x20, and 0x21 with 0x12 gives 0.
  EXPECT_EQ(console_->IsFlagEnable(0x20), 0x20u);
  EXPECT_EQ(console_->IsFlagEnable(0x12), 0u);
  console_->DisableFlag(0x01);
  EXPECT_EQ(console_->Flag, 0x20u);
  console_->EnableFolder(0x9);
  console_->DisableFolder(0x2);
  // The start value 0x2 with 0x9 added is 0xB, and without 0x2 it is 0x9.
  EXPECT_EQ(console_->GetFolderMask(), 0x9u);
  // The bare console has no platform part to set up and reports false, unlike the platform
  // console.
  EXPECT_FALSE(console_->InitConsole());
}

TEST_F(ConsoleTest, ClearingThePauseWhileABigFileIsReadIsReportedAndDone) {
  ClassManager_K classes;
  ClassManager_K* saved = gData.ClassMgr;
  gData.ClassMgr = &classes;
  ExceptionLog_K::SetEcho(false);
  ExceptionLog_K::Clear();
  console_->EnableFlag(CONSOLE_PAUSED);
  console_->DisableFlag(CONSOLE_PAUSED);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  // From here on, clearing the pause flag logs an exception, while setting it or clearing another
  // flag does not. The flag is cleared all the same.
  classes.bigFileReading = true;
  console_->EnableFlag(CONSOLE_PAUSED);
  console_->DisableFlag(CONSOLE_WAIT);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  console_->DisableFlag(CONSOLE_PAUSED);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  EXPECT_EQ(console_->Flag, 0u);
  ExceptionLog_K::SetEcho(true);
  // The manager is local to this test, so the global pointer must leave it before it goes out of
  // scope.
  gData.ClassMgr = saved;
}

TEST(Console_KStripComments, RemovesBothCommentForms) {
  const struct {
    const char* in;
    int depthIn;
    bool run;
    const char* out;
    int depthOut;
  } cases[] = {
      {"Cmd a", 0, true, "Cmd a", 0},
      {"Cmd a // note", 0, true, "Cmd a ", 0},
      {"// Cmd a", 0, false, "", 0},
      {"Cmd /* note */ a", 0, true, "Cmd  a", 0},
      {"Cmd /* one */ a /* two */ b", 0, true, "Cmd  a  b", 0},
      {"Cmd a /* opens", 0, false, "", 1},
      {"inside", 1, false, "inside", 1},
      {"still /* deeper", 1, false, "", 2},
      {"closed */ Cmd b", 1, true, " Cmd b", 0},
      {"closed */", 1, false, "", 0},
      {"", 0, false, "", 0},
  };
  for (const auto& c : cases) {
    // The text is edited in place, so each case needs a writable copy.
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.in);
    int depth = c.depthIn;
    const bool run = Console_K::StripComments(line, depth);
    EXPECT_EQ(run, c.run) << c.in;
    if (c.run) {
      EXPECT_STREQ(line, c.out) << c.in;
    }
    EXPECT_EQ(depth, c.depthOut) << c.in;
  }
}

// The number is read with both digits, so %14 is the fourteenth parameter and not the first
// followed by a 4. Numbers without a parameter, here %0, %3 and %15, are replaced by nothing. One
// percent sign without a number leaves the whole line unchanged, even if it also holds %1.
TEST(Console_KReplaceParams, ReplacesNumberedParameters) {
  const char* params[14] = {"A", "B", "three", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "FOURTEEN"};
  const struct {
    const char* in;
    int count;
    Console_K::Substitution result;
    const char* out;
  } cases[] = {
      {"Cmd %1 %2", 2, Console_K::Substitution::Replaced, "Cmd A B"},
      {"Cmd%3x", 3, Console_K::Substitution::Replaced, "Cmdthreex"},
      {"Cmd %14 %1", 14, Console_K::Substitution::Replaced, "Cmd FOURTEEN A"},
      {"Cmd %3 %0 %15 end", 2, Console_K::Substitution::Replaced, "Cmd    end"},
      {"Cmd no parameter", 2, Console_K::Substitution::Unchanged, nullptr},
      {"Cmd 50% %1", 2, Console_K::Substitution::Unchanged, nullptr},
      {"Cmd %1 %", 2, Console_K::Substitution::Unchanged, nullptr},
  };
  for (const auto& c : cases) {
    char out[Console_K::kSubstitutedSize];
    EXPECT_EQ(Console_K::ReplaceParams(c.in, out, params, c.count), c.result) << c.in;
    // An unchanged result has no expected text: the caller should go on using its input line.
    if (c.out) {
      EXPECT_STREQ(out, c.out) << c.in;
    }
  }
}

// Used once, the parameter gives 4 + 600 = 604 characters, which fit. Used twice it gives 1205,
// and the line is refused with a message rather than cut.
TEST(Console_KReplaceParams, RefusesAResultThatDoesNotFit) {
  const std::string big(600, 'p');
  const char* params[] = {big.c_str()};
  char out[Console_K::kSubstitutedSize];
  EXPECT_EQ(Console_K::ReplaceParams("Cmd %1", out, params, 1), Console_K::Substitution::Replaced);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Console_K::ReplaceParams("Cmd %1 %1", out, params, 1), Console_K::Substitution::Refused);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
}

}  // namespace

}  // namespace console_ktest
