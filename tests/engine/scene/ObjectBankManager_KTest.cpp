/*
 * Checks that a bank manager's pool nodes outlive a handle collection while the global points at
 * the manager, and that freeing a node through a handle unlinks it from its parent.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/scene/ObjectBankManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/SceneScope.h"

namespace objectbankmanager_ktest {

namespace {

TEST(ObjectBankManager_K, OwnsItsPoolNodesWhichNoCollectionDeletes) {
  SceneScope scene;
  ObjectBankManager_K banks;
  EXPECT_EQ(banks.GetNbBanks(), 0);
  for (int i : {0, 1, 127}) {
    char name[32];
    // Zero padded to four digits: index 127 gives BankNode#0127.
    std::snprintf(name, sizeof name, "BankNode#%04d", i);
    Node_K* n = banks.GetPoolNode(i).GetPtr();
    ASSERT_NE(n, nullptr) << i;
    EXPECT_EQ(n->GetName(), Name_K(name));
  }
  gData.ObjectBankMgr = &banks;  // the collection's live root
  scene.cm().CheckHandles();
  // banks is a local, so the global must not keep its address past this test.
  gData.ObjectBankMgr = nullptr;
  EXPECT_NE(banks.GetPoolNode(64).GetPtr(), nullptr);
  banks.Minimize();
  EXPECT_EQ(banks.GetNbBanks(), 0);
}

TEST(ObjectBankManager_K, FreeNodeDetachesAnyNodeAndNullsTheHandle) {
  SceneScope scene;
  ObjectBankManager_K banks;
  Node_K* parent = scene.NewNode("parent");
  Node_K* son = scene.NewNode("son");
  Link(parent, son);
  Node_KHdl h;
  // The handle takes the word of a node the scene made, not one from GetPoolNode.
  h.SetWord(son->GetHandle().GetWord());
  banks.FreeNode(h);
  EXPECT_TRUE(h.IsNull());
  EXPECT_EQ(parent->GetHeadSon(), nullptr);
  BaseObject_KHdl data;
  banks.FreeObject(3, data);  // no such bank: nothing happens
  banks.FreeBank(3);
}

}  // namespace

}  // namespace objectbankmanager_ktest
