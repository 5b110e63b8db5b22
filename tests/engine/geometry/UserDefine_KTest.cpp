/*
 * Checks how a command text is cut into lines and how that text is read out of a resource record.
 * The first tests hand text straight to the command object; the others write a record, load it
 * through a cursor and walk the result with the same helper. Objects are made by class name, so
 * each loading test registers the class first, and the load limit marks the record's end during
 * each load.
 */
#include "engine/geometry/UserDefine_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/SceneScope.h"
#include "tools/bigfile/UserDefineWriter.h"

namespace userdefine_ktest {

namespace {

std::vector<std::string> Lines(UserDefineCmd_K& cmd) {
  std::vector<std::string> out;
  unsigned long n = 0;
  // Each call writes the line's length to n and the string is built from that count, so a line
  // need not end in a NUL.
  for (const char* l = cmd.GetFirstCommand(n); l; l = cmd.GetNextCommand(n)) out.emplace_back(l, n);
  // Past the end it keeps answering nothing.
  EXPECT_EQ(cmd.GetNextCommand(n), nullptr);
  EXPECT_EQ(n, 0u);
  return out;
}

UserDefine_K* Load(SceneScope& scene, const std::vector<uint8_t>& bytes, long* consumed = nullptr) {
  const BaseObject_KHdl h = scene.cm().NewObject(Name_K("UserDefine_K"), Name_K("ud"));
  ObjectSystemScope::Roots().push_back(h);
  auto* ud = static_cast<UserDefine_K*>(scene.cm().GetPtr(h));
  void* cursor = const_cast<uint8_t*>(bytes.data());
  scene.cm().SetLoadLimit(bytes.data() + bytes.size());
  ud->Load(&cursor);
  // The limit points into the caller's bytes, often a temporary, so it is cleared before they go
  // away.
  scene.cm().SetLoadLimit(nullptr);
  if (consumed) *consumed = static_cast<uint8_t*>(cursor) - bytes.data();
  return ud;
}

}  // namespace

TEST(UserDefineCmd_KTest, TextsGiveTheirLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"SEE_DIST 12; ALERT", {"SEE_DIST 12", "ALERT"}},
      {"A;;;B", {"A", "B"}},
      {"A; ; ;B", {"A", "B"}},
      {"LAST;", {"LAST"}},
      {"[A];B", {"A", "B"}},
      {"  LEAD;X", {"  LEAD", "X"}},
      {"IN SIDE ;Y", {"IN SIDE ", "Y"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    UserDefineCmd_K cmd;
    cmd.SetText(c.text.data(), static_cast<long>(c.text.size()));
    EXPECT_EQ(Lines(cmd), c.lines) << c.text;
  }
}

TEST(UserDefineCmd_KTest, ConversionRewritesSeparatorsAndDropsBrackets) {
  UserDefineCmd_K cmd;
  cmd.SetText("[A];B", 5);
  ASSERT_NE(cmd.GetText(), nullptr);
  // Five characters lose two brackets and the one separator grows to two characters: 5 - 2 + 1 =
  // 4.
  EXPECT_EQ(cmd.GetLength(), 4);
  EXPECT_EQ(std::string(cmd.GetText()), std::string("A\n\rB"));
}

TEST(UserDefine_KTest, LoadTakesCountedAndTerminatedTexts) {
  SceneScope scene;
  scene.cm().RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
  long consumed = 0;
  UserDefine_K* ud = Load(scene, WriteUserDefine("SPEED 3;RUN"), &consumed);
  EXPECT_EQ(consumed, 4 + 11);
  EXPECT_EQ(Lines(ud->GetCmd()), (std::vector<std::string>{"SPEED 3", "RUN"}));

  ud = Load(scene, WriteUserDefineTerminated("A;B"), &consumed);
  EXPECT_EQ(consumed, 4 + 4);  // the terminator goes with the text
  EXPECT_EQ(Lines(ud->GetCmd()), (std::vector<std::string>{"A", "B"}));

  ud = Load(scene, WriteUserDefine(""), &consumed);
  EXPECT_EQ(ud->GetCmd().GetText(), nullptr);
  // Starts nonzero so that the zero expected below has to be written by the call.
  unsigned long n = 5;
  EXPECT_EQ(ud->GetFirstCommand(n), nullptr);
  EXPECT_EQ(n, 0u);
}

TEST(UserDefine_KTest, LengthsBeyondTheResourceAreRefused) {
  SceneScope scene;
  scene.cm().RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
  // A counted length past the record, and a terminated text whose NUL lies
  // outside the record: neither reads past it.
  std::vector<uint8_t> counted = WriteUserDefine("ABC");
  counted[3] = 200;
  std::vector<uint8_t> open = WriteUserDefineTerminated("ABCDEF");
  // Drops the last byte, the terminator, so a search for it reaches the load limit first.
  open.pop_back();
  for (const std::vector<uint8_t>& bytes : {counted, open}) {
    UserDefine_K* ud = Load(scene, bytes);
    EXPECT_EQ(ud->GetCmd().GetText(), nullptr);
  }
  EXPECT_TRUE(scene.ConsoleSaid("does not fit"));
  EXPECT_TRUE(scene.ConsoleSaid("without its terminator"));
}

}  // namespace userdefine_ktest
