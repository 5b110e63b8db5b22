// The level objects' keyword readings: the carried object's lines only, or
// the carried object's and then the node's, each line split into a keyword
// and four words in order; a node without a level of detail has only its
// own lines; a line too long for the split buffers is cut with one console
// line naming the node.
#include "game/objects/agents/ObjectKeywords_G.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/GameLayerFixture.h"

namespace objectkeywords_gtest {

namespace {

class ObjectKeywords : public StartedGameLayerFixture {
 protected:
  UserDefine_K* Text(const std::string& text) {
    auto* u = dynamic_cast<UserDefine_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("UserDefine_K")));
    EXPECT_NE(u, nullptr);
    u->GetCmd().SetText(text.c_str(), static_cast<long>(text.size()));
    return u;
  }
  Node_K* NewNode(const char* objectLines, const char* nodeLines) {
    auto* node = dynamic_cast<Node_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("Node_K")));
    if (objectLines) {
      auto* lod = dynamic_cast<Lod_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("Lod_K")));
      lod->SetUserDefine(Text(objectLines));
      node->SetObject(lod);
    }
    if (nodeLines) node->SetUserDefine(Text(nodeLines));
    return node;
  }
  // The lines read, one "keyword:w1:w2:w3:w4" each, separated by "|".
  static std::string Read(const Node_K& node, bool objectOnly) {
    std::string out;
    const auto take = [&out](object_keywords_g::Words& w) {
      out += (out.empty() ? "" : "|") + std::string(w[0]);
      for (int i = 1; i < 5; ++i)
        if (w[i][0]) out += ":" + std::string(w[i]);
    };
    if (objectOnly)
      object_keywords_g::ForEachObjectLine(node, take);
    else
      object_keywords_g::ForEachObjectThenNodeLine(node, take);
    return out;
  }
};

TEST_F(ObjectKeywords, TheObjectsLinesAloneOrThenTheNodesInOrder) {
  struct Case {
    const char* what;
    const char* objectLines;  // null: no level of detail
    const char* nodeLines;
    const char* objectOnly;
    const char* objectThenNode;
  } cases[] = {
      {"both texts", "BATON 2;chili 1 3", "HIDE;BATON 5", "BATON:2|chili:1:3", "BATON:2|chili:1:3|HIDE|BATON:5"},
      {"no level of detail", nullptr, "HIDE;NEEDSAVE", "", "HIDE|NEEDSAVE"},
      {"no node lines", "A 1 2 3 4 5", nullptr, "A:1:2:3:4", "A:1:2:3:4"},
      {"neither", nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Node_K* node = NewNode(c.objectLines, c.nodeLines);
    EXPECT_EQ(Read(*node, true), c.objectOnly);
    EXPECT_EQ(Read(*node, false), c.objectThenNode);
  }
  // One keyword at a time: the node's own line first, the n-th on asking,
  // the level of detail's when the node has none.
  Node_K* node = NewNode("COEFRAYON 3;LIFETIME 7", "COEFRAYON 1;COEFRAYON 2");
  char v[kExtWordSize] = "";
  ASSERT_TRUE(EXT_Getparameter(node, "coefrayon", v, -1));
  EXPECT_STREQ(v, "1");
  ASSERT_TRUE(EXT_Getparameter(node, "COEFRAYON", v, 1));
  EXPECT_STREQ(v, "2");
  ASSERT_TRUE(EXT_Getparameter(node, "LIFETIME", v, -1));
  EXPECT_STREQ(v, "7");
  EXPECT_FALSE(EXT_Getparameter(NewNode(nullptr, "HIDE"), "LIFETIME", v, -1)) << "no level of detail";
}

TEST_F(ObjectKeywords, ALineTooLongForTheSplitBuffersIsCutWithOneConsoleLine) {
  const std::string longWord(100, 'X');
  const std::string longLine = "BATON " + std::string(2000, '1');
  struct Case {
    std::string line;
    bool cut;
    std::string keyword;
  } cases[] = {
      {"BATON 2", false, "BATON"},
      {longWord + " 2", true, std::string(kExtWordSize - 1, 'X')},
      {longLine, true, "BATON"},
  };
  for (const Case& c : cases) {
    object_keywords_g::Words w;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool whole = object_keywords_g::SplitLine(c.line.c_str(), c.line.size(), "CRATE", w);
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(whole, !c.cut) << c.line.size();
    EXPECT_EQ(std::string(w[0]), c.keyword);
    EXPECT_EQ(said.find("CRATE") != std::string::npos, c.cut) << said;
  }
}

}  // namespace

}  // namespace objectkeywords_gtest
