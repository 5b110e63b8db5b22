/*
 * Checks how the world manager hands out ids and finds worlds by id, name or node. Most tests
 * build worlds with NewWorld and pass their handles to AddWorld, which stamps the chosen id into
 * the root and its son; a node leads back to its world through that id. RemoveWorld frees the id
 * for the next world added. The last test registers its world through LoadDone instead.
 */
#include "engine/scene/WorldManager_K.h"

#include <gtest/gtest.h>

#include "engine/program/Globals.h"
#include "tests/support/SceneScope.h"

namespace worldmanager_ktest {

namespace {

// Counts its starts instead of animating, so a test can tell how many worlds started it.
class StartCount_K : public AnimFrame_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<StartCount_K>(); }
  void DoStart(float, float, float) override { ++starts; }
  int starts = 0;
};

class WorldManagerTest : public ::testing::Test {
 protected:
  // A world of that name with a root of two nodes; not yet registered.
  World_K* NewWorld(const char* name) {
    const BaseObject_KHdl h = scene.cm().NewObject(Name_K("World_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    auto* w = static_cast<World_K*>(scene.cm().GetPtr(h));
    // World "A" gets the nodes "A_ROOT" and "A_SON"; the son shows whether an id reaches below the
    // root.
    Node_K* root = scene.NewNode((std::string(name) + "_ROOT").c_str());
    Link(root, scene.NewNode((std::string(name) + "_SON").c_str()));
    w->SetRoot(root->GetNodeHdl());
    return w;
  }
  static World_KHdl Hdl(World_K* w) { return World_KHdl(w->GetHandle()); }
  SceneScope scene;
  // Bound to a manager obtained from scene, so it must stay declared after it: members are
  // initialised in that order.
  WorldManager_K& mgr = scene.worlds();
};

TEST_F(WorldManagerTest, IdsAreTheLowestFreeAndAreStampedIntoTheWholeTree) {
  World_K* w[4] = {NewWorld("A"), NewWorld("B"), NewWorld("C"), NewWorld("D")};
  for (int i = 0; i < 3; ++i) mgr.AddWorld(Hdl(w[i]));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mgr.GetWorld(i), w[i]);
    EXPECT_EQ(w[i]->GetRoot().GetPtr()->GetWorldId(), i);
    EXPECT_EQ(w[i]->GetRoot().GetPtr()->GetHeadSon()->GetWorldId(), i);
  }
  mgr.RemoveWorld(Hdl(w[1]), true);
  EXPECT_EQ(mgr.GetNbWorlds(), 2);
  EXPECT_EQ(mgr.GetWorld(1), nullptr);
  // D takes the freed id 1 rather than 3, so the mark, one past the highest id, stays at 3.
  mgr.AddWorld(Hdl(w[3]));
  EXPECT_EQ(mgr.GetWorld(1), w[3]);
  EXPECT_EQ(w[3]->GetRoot().GetPtr()->GetHeadSon()->GetWorldId(), 1);
  EXPECT_EQ(mgr.GetMark(), 3);
  EXPECT_EQ(mgr.GetNbWorlds(), 3);
  // The next one takes a new id.
  World_K* e = NewWorld("E");
  mgr.AddWorld(Hdl(e));
  EXPECT_EQ(e->GetRoot().GetPtr()->GetWorldId(), 3);
  EXPECT_EQ(mgr.GetMark(), 4);
}

TEST_F(WorldManagerTest, IdsBeyondThirtyTwoWorldsStayInOrder) {
  for (int i = 0; i < 40; ++i) mgr.AddWorld(Hdl(NewWorld(("W" + std::to_string(i)).c_str())));
  World_K* w33 = mgr.GetWorld(33);
  // Frees an id past the first 32, with later ones still taken up to 39. The next world must get
  // 33, not 40.
  mgr.RemoveWorld(Hdl(w33), false);
  World_K* again = NewWorld("AGAIN");
  mgr.AddWorld(Hdl(again));
  EXPECT_EQ(mgr.GetWorld(33), again);
  EXPECT_EQ(mgr.GetMark(), 40);
}

TEST_F(WorldManagerTest, NamesOfRemovedOrUnknownWorldsAreNotFound) {
  Name_K a("A"), b("B"), none("NONE");
  EXPECT_EQ(mgr.GetWorldByName(a), -1);
  World_K* wa = NewWorld("A");
  mgr.AddWorld(Hdl(wa));
  mgr.AddWorld(Hdl(NewWorld("B")));
  EXPECT_EQ(mgr.GetWorldByName(b), 1);
  EXPECT_EQ(mgr.GetWorldByName(none), -1);
  // A handle that is not registered changes nothing.
  mgr.RemoveWorld(Hdl(NewWorld("C")), false);
  EXPECT_EQ(mgr.GetNbWorlds(), 2);
  mgr.RemoveWorld(Hdl(wa), false);
  EXPECT_EQ(mgr.GetWorldByName(a), -1);
  EXPECT_EQ(mgr.GetNbWorlds(), 1);
}

TEST_F(WorldManagerTest, StartAnimationOnNodeGoesToTheNodesWorld) {
  // The class must be registered before the object manager can create one by name.
  scene.cm().RegisterClass("StartCount_K", "AnimFrame_K", StartCount_K::NewObject);
  World_K* w[3] = {NewWorld("A"), NewWorld("B"), NewWorld("C")};
  for (World_K* x : w) mgr.AddWorld(Hdl(x));
  Node_K* son = w[2]->GetRoot().GetPtr()->GetHeadSon();
  const BaseObject_KHdl h = scene.cm().NewObject(Name_K("StartCount_K"), Name_K());
  ObjectSystemScope::Roots().push_back(h);
  auto* anim = static_cast<StartCount_K*>(scene.cm().GetPtr(h));
  anim->SetNode(son->GetNodeHdl());
  w[2]->AddAnimation(h);
  // The same animation is in worlds A and C. Were every world to start it, the count would be 2.
  w[0]->AddAnimation(h);
  mgr.StartAnimationOnNode(son->GetNodeHdl());
  EXPECT_EQ(anim->starts, 1);
  // A node in no world is refused.
  Node_K* lone = scene.NewNode("LONE");
  anim->SetNode(lone->GetNodeHdl());
  // World A holds the animation, so falling back to world 0 would raise the count.
  w[0]->AddAnimation(h);
  mgr.StartAnimationOnNode(lone->GetNodeHdl());
  EXPECT_EQ(anim->starts, 1);
}

TEST_F(WorldManagerTest, ALoadedWorldRegistersItselfAtLoadDone) {
  World_K* w = NewWorld("L");
  w->LoadDone();
  EXPECT_EQ(mgr.GetWorld(0), w);
  EXPECT_EQ(w->GetRoot().GetPtr()->GetWorldId(), 0);
  // The nodes now find their world through their id.
  EXPECT_EQ(WorldManager_K::WorldOfId(0), w);
  // Only id 0 is taken, so a negative or unused id gives null.
  EXPECT_EQ(WorldManager_K::WorldOfId(-1), nullptr);
  EXPECT_EQ(WorldManager_K::WorldOfId(5), nullptr);
}

}  // namespace

}  // namespace worldmanager_ktest
