// The check that loading runs once a file's links are resolved: records whose
// followed links lead back to themselves are refused with what follows them,
// and the rest of the file loads as it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "tests/support/CoreScope.h"

namespace classmanager_klinklooptest {

namespace {

// A record that follows the records it refers to.
class Follower_K : public ResourceObject_K {
 public:
  void VisitLinks(LinkVisitor_K& visitor) override {
    for (BaseObject_KHdl& r : refs) visitor.Visit(r);
  }
  std::vector<BaseObject_KHdl> refs;
};

struct LinkCase {
  const char* name;
  std::vector<std::pair<char, char>> links;  // from, to, among records A to F
  const char* refused;                       // the records refused, in order
  const char* loops;                         // those reported as closing a loop
};

const LinkCase kCases[] = {
    {"AChainIsKept", {{'A', 'B'}, {'B', 'C'}}, "", ""},
    {"TwoWaysToOneRecordAreNoLoop", {{'A', 'B'}, {'A', 'C'}, {'B', 'D'}, {'C', 'D'}}, "", ""},
    {"ASelfLinkTakesWhatFollowsIt", {{'A', 'B'}, {'B', 'B'}, {'C', 'D'}}, "AB", "B"},
    {"ARingTakesItsFollowersButNotWhatItFollows",
     {{'A', 'B'}, {'B', 'C'}, {'C', 'A'}, {'D', 'A'}, {'E', 'D'}, {'C', 'F'}}, "ABCDE", "C"},
};

class LinkLoops : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkLoops, RefuseTheRecordsOnALoopAndWhatFollowsThemAndKeepTheRest) {
  const LinkCase& c = GetParam();
  CoreScope s;
  ClassManager_K& cm = s.cm();
  cm.RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  cm.RegisterClass("Follower_K", "ResourceObject_K", NewObjectOf<Follower_K>);
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> loaded;
  std::vector<Follower_K*> records;
  for (char n = 'A'; n <= 'F'; ++n) {
    const BaseObject_KHdl h = cm.NewResource(Name_K("Follower_K"), Name_K(std::string(1, n).c_str()));
    records.push_back(static_cast<Follower_K*>(cm.GetPtr(h)));
    ASSERT_NE(records.back(), nullptr);
    loaded.Add(h);
  }
  for (const auto& [from, to] : c.links) records[from - 'A']->refs.push_back(records[to - 'A']->GetHandle());

  cm.RefuseLinkLoops(loaded, "TEST.DRV");

  for (char n = 'A'; n <= 'F'; ++n) {
    const std::string name(1, n);
    const bool refused = std::string(c.refused).find(n) != std::string::npos;
    Follower_K* r = records[n - 'A'];
    ASSERT_EQ(cm.GetPtr(r->GetHandle()), r) << "a refused record lives on until collected";
    EXPECT_EQ(cm.GetObjectByName(Name_K(name.c_str()), Name_K("Follower_K")).IsNull(), refused) << n;
    if (refused) {
      for (const BaseObject_KHdl& h : r->refs) EXPECT_TRUE(h.IsNull()) << n << " keeps a link";
    }
    char said[96];
    std::snprintf(said, sizeof said, "Follower_K 0x%08X (TEST.DRV): its links lead back", Name_K(name.c_str()).id);
    EXPECT_EQ(s.ConsoleSaid(said), std::string(c.loops).find(n) != std::string::npos) << s.console().messages;
    std::snprintf(said, sizeof said, "Follower_K 0x%08X (TEST.DRV): it follows the refused", Name_K(name.c_str()).id);
    EXPECT_EQ(s.ConsoleSaid(said), refused && std::string(c.loops).find(n) == std::string::npos)
        << s.console().messages;
  }
  // What was kept keeps its links.
  for (const auto& [from, to] : c.links)
    if (std::string(c.refused).find(from) == std::string::npos) {
      for (const BaseObject_KHdl& h : records[from - 'A']->refs) EXPECT_FALSE(h.IsNull()) << from << " lost a link";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkLoops, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace classmanager_klinklooptest
