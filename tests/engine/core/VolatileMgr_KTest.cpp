/*
 * Checks a manager of memory blocks that free themselves once they are older than their lifetime.
 * NewVolatileBlock returns an id, UpdateVolatileBlocks ages the live blocks, and GetVolatileBlock
 * yields null once the id's block is gone. An id holds the slot in its upper 16 bits and the
 * slot's key in its lower 16, and 0 means that no block was given. The allocation count of the
 * memory manager, compared with a baseline, shows whether memory really went back.
 */
#include "engine/core/VolatileMgr_K.h"

#include <gtest/gtest.h>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "host/os/Os.h"

namespace volatilemgr_ktest {

namespace {

class VolatileMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::os::Init();
    // The memory manager must be up before the object below is created, since that creation is
    // counted in it.
    ASSERT_TRUE(MemManager.Init());
    mgr_ = new VolatileMgr_K();
    ASSERT_NE(mgr_, nullptr);
    // Taken after the manager exists, so the baseline already includes its own two allocations.
    baseline_ = MemManager.GetNbAlloc();
  }
  void TearDown() override { delete mgr_; }
  VolatileMgr_K* mgr_ = nullptr;
  long baseline_ = 0;
};

TEST_F(VolatileMgrTest, StartsWithEverySlotFreeFromTheLastDown) {
  EXPECT_EQ(mgr_->GetNbLive(), 0);
  EXPECT_EQ(mgr_->GetNbFreeSlots(), 1280);
  // The free slots form a list that starts at slot 1279 and runs down to slot 0, where -1 ends it.
  // Keys start at 1.
  const VolatileMgr_K::VolatileBlock* head = mgr_->GetSlot(1279);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->prev, -1);
  EXPECT_EQ(head->next, 1278);
  EXPECT_EQ(mgr_->GetSlot(0)->next, -1);
  EXPECT_EQ(mgr_->GetSlot(0)->key, 1u);
  mgr_->UpdateVolatileBlocks(1.0f);
  EXPECT_EQ(mgr_->GetNbFreeSlots(), 1280);
  EXPECT_EQ(MemManager.GetNbAlloc(), baseline_);
}

TEST_F(VolatileMgrTest, BlockIsFreedOnTheUpdateThatAgesItPastItsLifetime) {
  struct Case {
    float lifetime, dt;
    int survives;  // updates the block lives through
  };
  // Steps are cut to 0.05 s, and an age equal to the lifetime is not past it.
  const Case cases[] = {{0.1f, 0.05f, 2}, {0.1f, 0.2f, 2}, {0.1f, 0.5f, 2}, {0.125f, 0.03125f, 4}, {0.0f, 0.0f, 1}};
  // With lifetime 0.1 and steps of 0.05 the block is alive at ages 0.05 and 0.10 and goes at 0.15.
  // The steps of 0.03125 add up exactly, so the fourth gives 0.125, equal to the lifetime, and the
  // fifth frees the block.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    const uint32_t id = mgr_->NewVolatileBlock(256, c.lifetime);
    ASSERT_NE(id, 0u);
    ASSERT_NE(mgr_->GetVolatileBlock(id), nullptr);
    EXPECT_EQ(MemManager.GetNbAlloc(), baseline_ + 1);
    for (int i = 0; i < c.survives; ++i) {
      mgr_->UpdateVolatileBlocks(c.dt);
      ASSERT_NE(mgr_->GetVolatileBlock(id), nullptr) << i;
    }
    // A step of 0 would leave the age at 0, equal to the lifetime, so this case needs a real step
    // to end.
    mgr_->UpdateVolatileBlocks(c.dt == 0.0f ? 0.01f : c.dt);
    EXPECT_EQ(mgr_->GetVolatileBlock(id), nullptr);
    EXPECT_EQ(mgr_->GetNbLive(), 0);
    EXPECT_EQ(mgr_->GetNbFreeSlots(), 1280);
    EXPECT_EQ(MemManager.GetNbAlloc(), baseline_);
  }
}

TEST_F(VolatileMgrTest, BlocksOfDifferentLifetimesLeaveInTurn) {
  const uint32_t shortLived = mgr_->NewVolatileBlock(16, 0.04f);
  const uint32_t longLived = mgr_->NewVolatileBlock(16, 0.12f);
  const uint32_t middle = mgr_->NewVolatileBlock(16, 0.07f);
  // 0.06 is cut to 0.05, so the ages are 0.05, 0.10 and 0.15, which pass the lifetimes 0.04, 0.07
  // and 0.12 one at a time.
  mgr_->UpdateVolatileBlocks(0.06f);
  EXPECT_EQ(mgr_->GetVolatileBlock(shortLived), nullptr);
  EXPECT_NE(mgr_->GetVolatileBlock(middle), nullptr);
  mgr_->UpdateVolatileBlocks(0.06f);
  EXPECT_EQ(mgr_->GetVolatileBlock(middle), nullptr);
  EXPECT_NE(mgr_->GetVolatileBlock(longLived), nullptr);
  EXPECT_EQ(mgr_->GetNbLive(), 1);
  mgr_->UpdateVolatileBlocks(0.06f);
  EXPECT_EQ(mgr_->GetNbLive(), 0);
  EXPECT_EQ(MemManager.GetNbAlloc(), baseline_);
}

TEST_F(VolatileMgrTest, KeyOfARecycledSlotSkipsZero) {
  uint32_t id = 0;
  // Each round takes and frees the same slot and raises its key by one, so 65534 rounds bring the
  // key from 1 to 65535.
  for (long n = 1; n < 65535; ++n) {
    id = mgr_->NewVolatileBlock(4, 0.0f);
    mgr_->UpdateVolatileBlocks(0.01f);
  }
  const int slot = static_cast<int>(id >> 16);
  EXPECT_EQ(mgr_->GetSlot(slot)->key, 65535u);
  id = mgr_->NewVolatileBlock(4, 0.0f);
  EXPECT_EQ(id & 0xFFFF, 65535u);
  mgr_->UpdateVolatileBlocks(0.01f);
  // 65535 + 1 is 0 in sixteen bits and is skipped. In slot 0 a key of 0 would make the id 0, which
  // stands for failure.
  EXPECT_EQ(mgr_->GetSlot(slot)->key, 1u);
  // The stale id no longer answers even though the slot is used again.
  const uint32_t fresh = mgr_->NewVolatileBlock(4, 1.0f);
  EXPECT_EQ(fresh >> 16, id >> 16);
  EXPECT_EQ(mgr_->GetVolatileBlock(id), nullptr);
  EXPECT_NE(mgr_->GetVolatileBlock(fresh), nullptr);
}

TEST_F(VolatileMgrTest, RunsOutOfSlotsAndGivesBackLiveBlocksAtTheEnd) {
  for (int i = 0; i < 1280; ++i) ASSERT_NE(mgr_->NewVolatileBlock(8, 10.0f), 0u);
  // The 1281st block finds no slot, and the refusal leaves the live ones as they were.
  EXPECT_EQ(mgr_->NewVolatileBlock(8, 10.0f), 0u);
  EXPECT_EQ(mgr_->GetNbLive(), 1280);
  delete mgr_;
  // Keeps TearDown from deleting the manager a second time.
  mgr_ = nullptr;
  EXPECT_EQ(MemManager.GetNbAlloc(), baseline_ - 2);  // the slots and the manager went too
}

}  // namespace

}  // namespace volatilemgr_ktest
