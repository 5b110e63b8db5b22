// The text table, the language state and the button-token names.
#include "engine/platform/Language_K.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/CoreScope.h"
#include "tests/support/ProgramFixture.h"

namespace language_ktest {

namespace {

// Keeps the opens and closes of the dialogue packed file, in order.
class StreamLog_K : public SoundManager_K {
 public:
  // Installs itself in gData.SoundMgr and remembers the manager it displaces, so the stream calls
  // that SetLanguage causes land in calls. The destructor puts the old pointer back, so nested
  // instances have to go in reverse order of creation.
  StreamLog_K() : old_(gData.SoundMgr) { gData.SoundMgr = this; }
  ~StreamLog_K() override { gData.SoundMgr = old_; }
  void OpenStreamBF(const char* name) override { calls.push_back(std::string("open ") + name); }
  void CloseStreamBF() override { calls.emplace_back("close"); }
  std::vector<std::string> calls;

 private:
  SoundManager_K* old_;
};

// The system language callback is a plain function without arguments, so the answer a test wants
// has to travel through this variable.
int gSystem = LANG_ENGLISH;
int System() { return gSystem; }

class Language_KTest : public HostFixture {
 protected:
  // The log goes in after the fixture and the scope are up, and the language state is reset before
  // the callback is set, so each test starts with no language chosen and English as the system's
  // answer.
  void SetUp() override {
    HostFixture::SetUp();
    scope = new CoreScope();
    sound = new StreamLog_K();
    Language_K::Reset();
    Language_K::SetSystemLanguage(System);
    gSystem = LANG_ENGLISH;
  }
  // Language state is static and outlives the fixture: it is reset and both callbacks are cleared
  // while the sound log is still installed, then the objects go in reverse order of creation.
  void TearDown() override {
    Language_K::Reset();
    Language_K::SetSystemLanguage(nullptr);
    Language_K::SetTokenHandler(nullptr);
    delete sound;
    delete scope;
    HostFixture::TearDown();
  }
  TestConsole_K& console() { return scope->console(); }
  static void Add(int id, const std::string& text) { AddString(id, text.c_str()); }

  CoreScope* scope = nullptr;
  StreamLog_K* sound = nullptr;
};

TEST_F(Language_KTest, TextsReadEmptyOutsideTheLoadedTable) {
  Add(5, "before");
  EXPECT_STREQ(TT(5), "");  // no language yet: the text was not kept
  SetLanguage(1, 0, 0, 1);
  Add(5, "five");
  // -1 and 16384 lie just outside the valid numbers, 0 and 16383 are their ends, and 4 and 6 are
  // the neighbours of the one stored id, where a search that settles for the nearest entry would
  // show.
  for (int id : {-1, 16384, 4, 6, 0, 16383}) EXPECT_STREQ(TT(id), "") << id;
  EXPECT_STREQ(TT(5), "five");
  // Refused: outside the numbers, null, empty.
  Add(-1, "x");
  Add(16384, "x");
  AddString(7, nullptr);
  Add(8, "");
  // Only id 5 is in the table; a refused text must not leave an empty entry behind.
  EXPECT_EQ(Language_K::LangTextPtrs.GetSize(), 1);
}

TEST_F(Language_KTest, TextsStaySortedAndAnIdKeepsItsLastText) {
  SetLanguage(1, 0, 0, 1);
  // Starts at a value no search here can give, so the 0 below proves that a miss writes the
  // position too.
  unsigned long at = 99;
  EXPECT_FALSE(FintLangTextEntry(3, at));
  EXPECT_EQ(at, 0u);
  // Descending, then in between, then again at both ends and in the middle.
  for (int id : {16383, 900, 40, 0, 41, 899, 0, 16383, 900})
    Add(id, "text " + std::to_string(id) + (id == 900 ? " again" : ""));
  // Nine adds but six different ids: 0, 900 and 16383 come twice and replace their text instead of
  // adding an entry.
  EXPECT_EQ(Language_K::LangTextPtrs.GetSize(), 6);
  for (long i = 1; i < Language_K::LangTextPtrs.GetSize(); ++i)
    EXPECT_LT(Language_K::LangTextPtrs[i - 1].Id(), Language_K::LangTextPtrs[i].Id());
  for (int id : {0, 40, 41, 899, 16383}) EXPECT_EQ(TT(id), "text " + std::to_string(id));
  EXPECT_STREQ(TT(900), "text 900 again");
  EXPECT_TRUE(FintLangTextEntry(41, at));
  // The order is 0, 40, 41, 899, 900, 16383, so 41 sits at 2. On a miss the position is where the
  // id would be inserted: 42 before 899 at 3, and 20000 past the end at 6.
  EXPECT_EQ(at, 2u);
  EXPECT_FALSE(FintLangTextEntry(42, at));
  EXPECT_EQ(at, 3u);
  EXPECT_FALSE(FintLangTextEntry(20000, at));
  EXPECT_EQ(at, 6u);
}

TEST_F(Language_KTest, ATextStaysWhereItIsWhileThePoolGrows) {
  SetLanguage(1, 0, 0, 1);
  Add(0, "first");
  // Callers may hold on to the pointer TT returns, so growth has to add chunks and not move the
  // texts already stored.
  const char* first = TT(0);
  // 150 texts of 1,000 bytes: the pool spreads over several chunks, and no
  // text is cut by a chunk's end.
  const std::string long1(999, 'a');
  // Each text takes 1,000 bytes with its terminator, so these and "first" come to more than
  // 150,000.
  for (int id = 1; id <= 150; ++id) Add(id, long1);
  EXPECT_EQ(TT(0), first);
  EXPECT_STREQ(first, "first");
  for (int id = 1; id <= 150; ++id) ASSERT_EQ(std::strlen(TT(id)), 999u) << id;
  EXPECT_GT(Language_K::CurChar, 150000);
}

TEST_F(Language_KTest, AFullPoolDropsTextsWithOneReport) {
  SetLanguage(1, 0, 0, 1);
  const std::string text(999, 'b');
  // 300,000 bytes are offered, more than the pool holds. Ids rise from 0, so the texts kept are 0
  // to kept - 1 and the first one refused has the id kept.
  for (int id = 0; id < 300; ++id) Add(id, text);
  EXPECT_LE(Language_K::CurChar, Language_K::kPoolSize);
  const long kept = Language_K::LangTextPtrs.GetSize();
  EXPECT_GT(kept, 250);
  EXPECT_LT(kept, 263);
  EXPECT_STREQ(TT(299), "");
  EXPECT_EQ(std::strlen(TT(static_cast<int>(kept) - 1)), 999u);
  const std::string& said = console().messages;
  EXPECT_NE(said.find("no room for text " + std::to_string(kept)), std::string::npos) << said;
  // Searches again from just after the first report: at least 38 texts were dropped, but only one
  // may be announced.
  EXPECT_EQ(said.find("no room", said.find("no room") + 1), std::string::npos) << said;
  // A text longer than a chunk never fits and says so.
  Add(400, std::string(Language_K::kChunkSize, 'c'));
  EXPECT_TRUE(console().Said("text 400 is 16384 bytes long"));
  // Freed, the table takes texts again.
  FreeLanguage();
  Add(299, "back");
  EXPECT_STREQ(TT(299), "back");
}

TEST_F(Language_KTest, ChangingTheTextLanguageQueuesItsScriptAndReopensTheVoices) {
  const std::vector<std::string> script02 = {"DisableConsole ON", "BSource TRTEXT\\TT02.REV", "DisableConsole OFF"};
  // A voice language of 0 means the text language, hence 2 for WAVE below, while the 3 for MPEG is
  // taken as given. The last argument is what GetLanguage(true) returns.
  EXPECT_EQ(SetLanguage(2, 0, 3, 7), 2);
  EXPECT_EQ(console().pushed, script02);
  EXPECT_EQ(sound->calls, (std::vector<std::string>{"close", "open \\MUSIC\\DIALOG\\02"}));
  EXPECT_EQ(GetLanguageForWAVE(), 2);
  EXPECT_EQ(GetLanguageForMPEG(), 3);
  EXPECT_EQ(GetLanguage(false), 2);
  EXPECT_EQ(GetLanguage(true), 7);
  Add(10, "deux");

  // The same language: the voice language is kept but nothing is reloaded.
  console().pushed.clear();
  sound->calls.clear();
  // Text language 2 is already current, and -1 in the next call keeps whatever is current. Neither
  // reloads, yet both store 5 as the voice language.
  EXPECT_EQ(SetLanguage(2, 5, 0, 7), 2);
  EXPECT_EQ(SetLanguage(-1, 5, 0, 7), 2);
  EXPECT_TRUE(console().pushed.empty());
  EXPECT_TRUE(sound->calls.empty());
  EXPECT_EQ(GetLanguageForWAVE(), 5);
  EXPECT_STREQ(TT(10), "deux");

  // Another language: the texts of the one left go, the voices reopen in
  // the voice language stored before.
  EXPECT_EQ(SetLanguage(11, 12, 0, 11), 11);
  EXPECT_EQ(console().pushed[1], "BSource TRTEXT\\TT11.REV");
  // The script follows the text language, 11, but the dialogue file follows the voice language,
  // 12.
  EXPECT_EQ(sound->calls, (std::vector<std::string>{"close", "open \\MUSIC\\DIALOG\\12"}));
  EXPECT_STREQ(TT(10), "");
  EXPECT_EQ(Language_K::CurChar, 0);
  // Freeing keeps the language recorded.
  FreeLanguage();
  console().pushed.clear();
  // Since 11 is still recorded, asking for it again is no change and queues no script, even though
  // its texts were freed.
  EXPECT_EQ(SetLanguage(11, 0, 0, 11), 11);
  EXPECT_TRUE(console().pushed.empty());
  EXPECT_EQ(GetLanguageForWAVE(), 11);
}

TEST_F(Language_KTest, BeforeAnyLanguageTheSystemLanguageCountsOnlyWhenOffered) {
  struct Case {
    int system;
    std::vector<std::pair<LanguageEnum_K, bool>> offered;  // in declaration order
    int expected;
  };
  // The system language wins if it was offered, even after a default, as German does in the last
  // case. Otherwise the default is taken, and English if there is none.
  const Case cases[] = {
      {LANG_FRENCH, {}, LANG_ENGLISH},
      {LANG_FRENCH, {{LANG_FRENCH, false}}, LANG_FRENCH},
      {LANG_GERMAN, {{LANG_FRENCH, false}}, LANG_ENGLISH},
      // The default wins wherever it stands in the table.
      {LANG_GERMAN, {{LANG_DUTCH, false}, {LANG_PORTUGUESE, true}}, LANG_PORTUGUESE},
      {LANG_GERMAN, {{LANG_PORTUGUESE, false}, {LANG_ITALIAN, true}, {LANG_GERMAN, false}}, LANG_GERMAN},
  };
  for (const Case& c : cases) {
    // SetLanguage at the end of each round records a language, and the offers pile up, so both
    // must be dropped before the next case.
    Language_K::Reset();
    gSystem = c.system;
    for (const auto& [language, isDefault] : c.offered) ValidLanguage(language, isDefault);
    EXPECT_EQ(GetLanguage(false), c.expected) << c.system;
    EXPECT_EQ(SetLanguage(-1, 0, 0, 1), c.expected) << c.system;
  }
  ExceptionLog_K::Clear();
  ValidLanguage(LANG_COUNT, false);
  ValidLanguage(static_cast<LanguageEnum_K>(-3), true);
  EXPECT_EQ(ExceptionLog_K::Count(), 2);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "BAD Valid Language in LanguageK.cpp");
  EXPECT_EQ(LangValid[LANG_COUNT].State, 0);
}

TEST_F(Language_KTest, ButtonTokenNamesAreFoundWithoutRegardToCase) {
  const std::pair<const char*, int> cases[] = {{"EMPTY", 0}, {"start", 19}, {"Triangle", 4}, {"l3", 12},
                                               {"RIGHT", 17}, {"START2", 255}, {"", 255}};
  // 255 means no such token. "START2" gets it because the whole name has to match, not just its
  // beginning.
  for (const auto& [name, id] : cases) EXPECT_EQ(GetCharIdFromText(name), id) << name;
}

TEST_F(Language_KTest, TokenTextsGoThroughTheGamesReplacementWithinItsBuffer) {
  // Static because a lambda without captures, the kind that converts to a plain function pointer,
  // cannot reach an ordinary local.
  static unsigned long given = 0;
  Language_K::SetTokenHandler([](char* text, unsigned long size) {
    given = size;
    std::string s(text);
    // Without the token, find gives npos and replace throws, so the check of text 2 also shows
    // that a text with no token does not reach the handler.
    const std::size_t at = s.find("STR_START");
    s.replace(at, 9, "(+)");
    std::snprintf(text, size, "%s", s.c_str());
    return 0;
  });
  SetLanguage(1, 0, 0, 1);
  Add(1, "Press STR_START");
  Add(2, "No token");
  EXPECT_STREQ(TT(1), "Press (+)");
  EXPECT_STREQ(TT(2), "No token");
  EXPECT_EQ(given, Language_K::kTextBuffer);
}

}  // namespace

}  // namespace language_ktest
