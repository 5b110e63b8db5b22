// The per-game item pools: agents handed out and taken back without being
// made each time, the stale ones deleted by age, two a frame.
#include "game/core/ItemMgr_G.h"

#include <gtest/gtest.h>

#include "engine/scene/Mat4x4Buffer_K.h"
#include "game/core/BaseAgent_G.h"
#include "tests/support/PoolGameFixture.h"

namespace itemmgr_gtest {

namespace {

// A game agent that counts how many were made and how it slept.
class Piece : public BaseAgent_G {
  ABC_AGENT_CLASS(BaseAgent_G)

 public:
  static BaseObject_K* NewObject() {
    ++made;
    return NewObjectOf<Piece>();
  }
  void Sleep() override { ++sleeps; }
  void WakeUp() override { ++wakes; }
  int sleeps = 0, wakes = 0;
  static int made;
};
ABC_CategoryList Piece::categories;
int Piece::made = 0;

class ItemMgr_GTest : public PoolGameFixture {
 protected:
  void SetUp() override {
    PoolGameFixture::SetUp();
    cm().RegisterClass("Piece", "BaseAgent_G", Piece::NewObject);
    AddSystemObject("Piece");
    Piece::made = 0;
    ItemMgr_FrameCounter = 1;
    items = NewManager<ItemMgr_G>("ItemMgr_G");
    ASSERT_NE(items, nullptr);
  }
  static Piece* P(const Agent_KHdl& h) { return dynamic_cast<Piece*>(h.GetPtr()); }
  static bool Hidden(const Agent_KHdl& h) { return h.GetPtr()->GetNode().GetPtr()->GetFlag() & Node_K::NF_HIDDEN; }
  // Runs updates until the frame counter reads `counter`.
  void RunTo(uint32_t counter) {
    while (ItemMgr_FrameCounter < counter) items->Update(1.0f / 60);
  }
  const Name_K piece{"Piece"};
  ItemMgr_G* items = nullptr;
};

TEST_F(ItemMgr_GTest, AReturnedAgentIsHiddenAsleepAndServesTheNextRequestOfItsClass) {
  const Agent_KHdl a = items->UseItem(piece);
  const Agent_KHdl b = items->UseItem(piece);
  ASSERT_TRUE(P(a) && P(b));
  EXPECT_NE(a, b);
  EXPECT_EQ(Piece::made, 2);
  EXPECT_EQ(P(a)->GetNode().GetPtr()->GetParent(), game->GetWorldPtr()->GetRoot().GetPtr());

  items->LetItem(a, piece);
  EXPECT_TRUE(Hidden(a));
  EXPECT_EQ(P(a)->sleeps, 1);
  EXPECT_EQ(items->GetPool(piece)->freeCount, 1);
  // A second return of the same agent, by class or through every pool, changes nothing.
  items->LetItem(a, piece);
  items->LetItem(a);
  EXPECT_EQ(P(a)->sleeps, 1);
  EXPECT_EQ(items->GetPool(piece)->freeCount, 1);

  EXPECT_EQ(items->UseItem(piece), a);
  EXPECT_EQ(Piece::made, 2);
  EXPECT_FALSE(Hidden(a));
  EXPECT_EQ(P(a)->wakes, 2);  // once when made, once when reused
  EXPECT_EQ(items->GetPool(piece)->freeCount, 0);
}

// Whatever order agents come back in, a request takes the first free one in
// the pool's order.
TEST_F(ItemMgr_GTest, ARequestTakesTheFirstFreeAgentInThePoolsOrder) {
  Agent_KHdl a[4];
  for (Agent_KHdl& h : a) h = items->UseItem(piece);
  const struct {
    std::initializer_list<int> back;
    int taken;
  } cases[] = {{{2, 0}, 0}, {{3}, 2}, {{1, 3}, 1}};
  for (const auto& c : cases) {
    for (int i : c.back) items->LetItem(a[i]);
    EXPECT_EQ(items->UseItem(piece), a[c.taken]) << "taken " << c.taken;
  }
  EXPECT_EQ(items->UseItem(piece), a[3]);
  EXPECT_EQ(Piece::made, 4);
  EXPECT_NE(items->UseItem(piece), Agent_KHdl()) << "none free: a new one";
  EXPECT_EQ(Piece::made, 5);
}

TEST_F(ItemMgr_GTest, AFreeAgentIsDeletedOnlyOnceItStayedFreeOver240Frames) {
  // The counter starts at 1: a return in the first frames is not taken for
  // "in use", and the age threshold does not wrap to delete it at once.
  const Agent_KHdl early = items->UseItem(piece);
  items->LetItem(early);
  EXPECT_EQ(items->GetPool(piece)->entries[0].freeStamp, 1u);
  RunTo(3);
  EXPECT_EQ(items->GetPool(piece)->entries[0].agent, early);

  RunTo(100);
  const Agent_KHdl a = items->UseItem(piece);  // the early one, again
  ASSERT_EQ(a, early);
  items->LetItem(a);
  RunTo(340);
  EXPECT_EQ(items->GetPool(piece)->entries[0].agent, a) << "still young at 340";
  RunTo(341);
  const BoolGameItemGlobal* pool = items->GetPool(piece);
  EXPECT_TRUE(pool->entries[0].agent.IsNull());
  EXPECT_EQ(pool->entries[0].freeStamp, 1u);
  EXPECT_EQ(pool->emptyCount, 1);
  EXPECT_EQ(pool->freeCount, 0);
  EXPECT_EQ(game->GetAgentCount(), 0);
  // The emptied entry takes the next agent.
  const Agent_KHdl c = items->UseItem(piece);
  EXPECT_TRUE(P(c));
  EXPECT_EQ(pool->entries.GetSize(), 1);
  EXPECT_EQ(pool->emptyCount, 0);
}

TEST_F(ItemMgr_GTest, AnUpdateDeletesAtMostTwoAndTheLimitAndAgeOfAFlushHold) {
  Agent_KHdl h[5];
  for (Agent_KHdl& x : h) x = items->UseItem(piece);
  for (Agent_KHdl& x : h) items->LetItem(x);
  RunTo(242);
  EXPECT_EQ(items->GetPool(piece)->emptyCount, 2);
  RunTo(243);
  EXPECT_EQ(items->GetPool(piece)->emptyCount, 4);

  // Age 0: everything returned before the last frame; n = 0: no limit.
  struct Case {
    unsigned long n;
    unsigned long age;
    int returnedAgo;  // frames since the return
    int deleted;
  } cases[] = {{0, 0, 1, 0}, {0, 0, 2, 3}, {2, 0, 2, 2}, {0, 10, 10, 0}, {0, 10, 11, 3}};
  for (const Case& c : cases) {
    items->FlushAllItems();
    Agent_KHdl g[3];
    for (Agent_KHdl& x : g) x = items->UseItem(piece);
    RunTo(1000);
    for (Agent_KHdl& x : g) items->LetItem(x);
    for (int i = 0; i < c.returnedAgo; ++i) ++ItemMgr_FrameCounter;
    items->FlushUnusedItems(c.n, c.age);
    EXPECT_EQ(items->GetPool(piece)->emptyCount, c.deleted) << c.n << " " << c.age << " " << c.returnedAgo;
  }
}

TEST_F(ItemMgr_GTest, FlushingEverythingLeavesNoPoolAndTheCounterRestarts) {
  const Agent_KHdl used = items->UseItem(piece);
  const Agent_KHdl freed = items->UseItem(piece);
  items->LetItem(freed);
  RunTo(50);
  items->FlushAllItems();
  EXPECT_EQ(ItemMgr_FrameCounter, 1u);
  EXPECT_EQ(items->GetPoolCount(), 0);
  EXPECT_EQ(P(used)->sleeps, 1) << "an agent in use is returned first";
  EXPECT_EQ(game->GetAgentCount(), 0);
  const Agent_KHdl next = items->UseItem(piece);
  EXPECT_TRUE(P(next));
  EXPECT_EQ(items->GetPoolCount(), 1);
  EXPECT_EQ(Piece::made, 3);
}

TEST_F(ItemMgr_GTest, AClassWithoutItsSystemObjectGivesNullAndKeepsAnEmptyEntry) {
  EXPECT_TRUE(items->UseItem(Name_K("NoSuchPiece")).IsNull());
  EXPECT_TRUE(items->UseItem(Name_K("NoSuchPiece")).IsNull());
  const BoolGameItemGlobal* pool = items->GetPool(Name_K("NoSuchPiece"));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->entries.GetSize(), 1);
  EXPECT_EQ(pool->emptyCount, 1);
}

TEST_F(ItemMgr_GTest, ShortOfWorldMatricesARequestFirstDeletesFourFreeAgents) {
  Agent_KHdl h[6];
  for (Agent_KHdl& x : h) x = items->UseItem(piece);
  for (Agent_KHdl& x : h) items->LetItem(x);
  ItemMgr_FrameCounter += 2;
  // Take matrices until fewer than 500 are free.
  CacheState_K s{};
  gData.MatrixBuffer->GetState(s);
  while (s.total - s.used >= ItemMgr_G::kLowMatrices && gData.MatrixBuffer->GetAMatrix() != 0)
    gData.MatrixBuffer->GetState(s);
  // A new class's request: no free agent of its own, so the flush runs.
  AddSystemObject("Piece2");
  cm().RegisterClass("Piece2", "BaseAgent_G", Piece::NewObject);
  items->UseItem(Name_K("Piece2"));
  EXPECT_EQ(items->GetPool(piece)->emptyCount, 4);
}

}  // namespace

}  // namespace itemmgr_gtest
