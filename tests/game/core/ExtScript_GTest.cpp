// The readers of placed objects' keyword lines: the split of one line into
// words, and the keyword lookup on a node's own text and, failing that, on
// its level-of-detail object's text.
#include "game/core/ExtScript_G.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/GameLayerFixture.h"

namespace extscript_gtest {

namespace {

// Checks how a keyword line is read from the text of a placed object. The first test splits raw
// lines straight into five fixed-size word buffers. The others attach text to a freshly made node,
// or to the level-of-detail object it shows, and ask for a keyword's values. Buffers are filled
// with a marker beforehand, so the tests can tell a value written as empty from one left
// untouched.
TEST(ExtScript_GTest, LinesSplitAtBlanksAndTabsIntoAtMostFiveWords) {
  const std::string longWord(80, 'x');
  struct Case {
    std::string line;
    std::string words[5];
  } cases[] = {
      {"  LIFETIME\t 2.5  ", {"LIFETIME", "2.5", "", "", ""}},
      {"A B C D E F G", {"A", "B", "C", "D", "E"}},
      {"KEY 1\r", {"KEY", "1\r", "", "", ""}},
      {"KEY 1\nNEXT 2", {"KEY", "1", "", "", ""}},
      {"", {"", "", "", "", ""}},
      {"\t\t", {"", "", "", "", ""}},
      {longWord + " TAIL", {std::string(63, 'x'), "TAIL", "", "", ""}},
  };
  for (const Case& c : cases) {
    char w[5][kExtWordSize];
    // The marker shows that unused words are really written as empty: a blank line must turn all
    // five buffers from "?" into "".
    for (auto& word : w) word[0] = '?';
    EXT_InterpLine(c.line.c_str(), w[0], w[1], w[2], w[3], w[4]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::string(w[i]), c.words[i]) << "line \"" << c.line << "\" word " << i;
  }
}

class ExtScriptNode_GTest : public StartedGameLayerFixture {
 protected:
  UserDefine_K* Text(const char* text) {
    auto* u = dynamic_cast<UserDefine_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("UserDefine_K")));
    EXPECT_NE(u, nullptr);
    // The length is passed without the terminating null.
    u->GetCmd().SetText(text, static_cast<long>(std::strlen(text)));
    return u;
  }
  static Node_K* NewNode() {
    auto* node = dynamic_cast<Node_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("Node_K")));
    EXPECT_NE(node, nullptr);
    return node;
  }
};

// Occurrences count from 0, and -1 also takes the first match, so 1 gives the second ADDTUTORIAL
// line with "5" and "c". Case is ignored but the whole word must match: "CAM" does not find
// CAM_FOCAL. A miss leaves the buffers as they were, while a hit empties those for which the line
// has no word.
TEST_F(ExtScriptNode_GTest, OccurrencesCountTheMatchesOfTheKeyword) {
  Node_K& node = *NewNode();
  node.SetUserDefine(Text("ADDTUTORIAL 3 a b;CAM_FOCAL 40;ADDTUTORIAL 5 c d"));
  struct Case {
    const char* keyword;
    long occurrence;
    bool found;
    const char* value1;
    const char* value2;
  } cases[] = {
      {"ADDTUTORIAL", 1, true, "5", "c"}, {"ADDTUTORIAL", -1, true, "3", "a"}, {"ADDTUTORIAL", 0, true, "3", "a"},
      {"ADDTUTORIAL", 2, false, "keep", "keep"}, {"cam_focal", -1, true, "40", ""}, {"CAM", -1, false, "keep", "keep"},
  };
  for (const Case& c : cases) {
    char v1[kExtWordSize] = "keep", v2[kExtWordSize] = "keep", v3[kExtWordSize] = "keep";
    EXPECT_EQ(EXT_Getparameter(&node, c.keyword, v1, c.occurrence, v2, v3), c.found) << c.keyword << c.occurrence;
    EXPECT_STREQ(v1, c.value1) << c.keyword << c.occurrence;
    EXPECT_STREQ(v2, c.value2) << c.keyword << c.occurrence;
  }
  char v[kExtWordSize];
  EXPECT_FALSE(EXT_Getparameter(nullptr, "ADDTUTORIAL", v));
  // Null value buffers are passed over.
  EXPECT_TRUE(EXT_Getparameter(&node, "ADDTUTORIAL", nullptr, 1, nullptr, nullptr));
}

// Occurrence 1 picks the second LIFETIME line, so value one becomes "4". Its two 9s are not
// copied: values two and three keep their old content, unlike a hit on the node's own text, which
// empties them when words are lacking.
TEST_F(ExtScriptNode_GTest, TheLevelOfDetailTextFillsValueOneOnly) {
  BaseObject_KHdl lodHandle = gData.ClassMgr->NewObject("Lod_K");
  auto* lod = dynamic_cast<Lod_K*>(ResolveHandle_K(lodHandle));
  ASSERT_NE(lod, nullptr);
  lod->SetUserDefine(Text("LIFETIME 2.5 7 8;LIFETIME 4 9 9"));
  Node_K& node = *NewNode();
  node.SetObject(lod);
  node.SetUserDefine(Text("DAMAGE 1"));
  char v1[kExtWordSize] = "keep", v2[kExtWordSize] = "keep", v3[kExtWordSize] = "keep";
  EXPECT_TRUE(EXT_Getparameter(&node, "lifetime", v1, 1, v2, v3));
  EXPECT_STREQ(v1, "4");
  EXPECT_STREQ(v2, "keep");
  EXPECT_STREQ(v3, "keep");
  // The node's own line comes first.
  EXPECT_TRUE(EXT_Getparameter(&node, "DAMAGE", v1, -1, v2, v3));
  EXPECT_STREQ(v1, "1");
  EXPECT_STREQ(v2, "");
  node.SetObject(nullptr);
  lod->SetUserDefine(nullptr);
}

}  // namespace

}  // namespace extscript_gtest
