// The tree check that loading runs before anything walks a file's nodes.
// Links that loop or disagree come from records (see the demo disc's
// mutations); here the bound on depth and the sharing of nodes between trees.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Node_K.h"
#include "tests/support/SceneScope.h"

namespace node_ktreechecktest {

namespace {

// A chain of n nodes below top; the last one.
Node_K* Chain(SceneScope& s, Node_K* top, long n) {
  Node_K* at = top;
  for (long i = 0; i < n; ++i) {
    Node_K* son = s.NewNode(("n" + std::to_string(i)).c_str());
    Link(at, son);
    at = son;
  }
  return at;
}

TEST(Node_KTreeCheck, TreesUpToTheDepthBoundPassAndDeeperOnesAreRefusedAtTheirDeepestNode) {
  SceneScope s;
  Node_K* root = s.NewNode("root");
  Node_K* deepest = Chain(s, root, Node_K::kMaxTreeDepth);
  BitArray_K seen;
  Node_K::TreeFault_K fault;
  EXPECT_TRUE(Node_K::CheckTree(root, true, seen, fault));

  Node_K* tooDeep = s.NewNode("tooDeep");
  Link(deepest, tooDeep);
  BitArray_K seenAgain;
  EXPECT_FALSE(Node_K::CheckTree(root, true, seenAgain, fault));
  EXPECT_EQ(fault.node, tooDeep);
  EXPECT_NE(std::string(fault.what).find("deeper"), std::string::npos);
}

TEST(Node_KTreeCheck, TwoChecksSharingTheirSeenNodesRefuseATreeMetTwice) {
  SceneScope s;
  Node_K* root = s.NewNode("root");
  Node_K* branch = s.NewNode("branch");
  Link(root, branch);
  Link(branch, s.NewNode("leaf"));
  BitArray_K seen;
  Node_K::TreeFault_K fault;
  ASSERT_TRUE(Node_K::CheckTree(root, true, seen, fault));
  // The branch hangs in the tree already checked: listed again, it is shared.
  EXPECT_FALSE(Node_K::CheckTree(branch, false, seen, fault));
  EXPECT_EQ(fault.node, branch);
  // A subtree checked on its own keeps its parent.
  BitArray_K fresh;
  EXPECT_TRUE(Node_K::CheckTree(branch, false, fresh, fault));
}

}  // namespace

}  // namespace node_ktreechecktest
