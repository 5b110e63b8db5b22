// The least shop: a new profile's purchases and the shop's save record.
#include "game/core/Shop.h"

#include <gtest/gtest.h>

namespace shoptest {

namespace {

long Owned(const Shop& s) {
  long n = 0;
  for (uint8_t o : s.owned) n += o;
  for (uint8_t o : s.cheatOwned) n += o;
  for (uint8_t o : s.videoOwned) n += o;
  for (uint8_t o : s.gamemodeOwned) n += o;
  return n;
}

}  // namespace

TEST(ShopTest, ANewProfileOwnsTheSevenFreePurchasesAndNoCheat) {
  Shop s;
  ASSERT_TRUE(s.Init());
  s.SetMoney(50);
  s.SetCheatActivated(CHEAT_FASTRTC, true);
  s.NeedToBeSaved(true);
  s.Reset();
  EXPECT_EQ(s.GetMoney(), 0);
  EXPECT_EQ(Owned(s), 7);
  EXPECT_EQ(s.owned[26], 1);  // the first multi-player game
  EXPECT_EQ(s.owned[30], 1);  // the first image
  EXPECT_FALSE(s.IsCheatOn(CHEAT_FASTRTC));
  EXPECT_FALSE(s.NeedToBeSaved());
}

TEST(ShopTest, TheRecordKeepsMoneyEveryOwnedFlagAndTheCheatsActivatedFlags) {
  Shop s;
  s.Init();
  s.Reset();
  s.SetMoney(-2);
  s.BuyAll();
  s.SetCheatActivated(CHEAT_FASTRTC, true);
  s.SetCheatActivated(static_cast<CHEAT_ID>(22), true);
  unsigned char record[Shop::kRecordSize + 1];
  record[Shop::kRecordSize] = 0xAA;
  ASSERT_EQ(s.ComputeBackUpBuffer(record), Shop::kRecordSize);
  EXPECT_EQ(record[Shop::kRecordSize], 0xAA);
  EXPECT_EQ(record[0], 0xFF);  // most significant byte first
  EXPECT_EQ(record[70 + 2 * 2 + 1], 1);  // cheat 2's activated byte

  Shop back;
  back.NeedToBeSaved(true);
  ASSERT_EQ(back.SetUpFromBackUpBuffer(record), Shop::kRecordSize);
  EXPECT_EQ(back.GetMoney(), -2);
  EXPECT_EQ(Owned(back), Owned(s));
  EXPECT_TRUE(back.IsCheatOn(CHEAT_FASTRTC));
  EXPECT_TRUE(back.IsCheatOn(static_cast<CHEAT_ID>(22)));
  EXPECT_FALSE(back.IsCheatOn(CHEAT_EASIEST));
  EXPECT_FALSE(back.IsCheatOn(static_cast<CHEAT_ID>(23)));
  EXPECT_TRUE(back.NeedToBeSaved());  // reading leaves the flag alone
}

}  // namespace shoptest
