/*
 * Keeps the shop's money and its owned and activated flags, and turns them into bytes and back for
 * a save. Reset and BuyAll overwrite whole flag arrays, while the two back-up methods walk the
 * same arrays in one fixed order. That order is the save format: a change in one method must be
 * matched in the other, and records already written would no longer read back correctly.
 */
#include "game/core/Shop.h"

#include <cstring>

namespace {

// 10 + 8 + 4 + 4 = 26, so the multi-player games take owned[26] to owned[29] and the images start
// at 30.
constexpr long kMultigameOffset = Shop::kNbDreams + Shop::kNbCookings + Shop::kNbSlides + Shop::kNbChampionships;
constexpr long kImageOffset = kMultigameOffset + Shop::kNbMultigames;
// The cheats not for sale: owned once the catalogue is built.
constexpr long kFirstHiddenCheat = 4;

}  // namespace

bool Shop::Init() {
  for (long i = kFirstHiddenCheat; i < kNbCheats; ++i) cheatOwned[i] = 1;
  initialised_ = 1;
  return true;
}

void Shop::Reset() {
  money_ = 0;
  needsSaving_ = 0;
  std::memset(owned, 0, sizeof owned);
  std::memset(cheatOwned, 0, sizeof cheatOwned);
  std::memset(cheatActivated, 0, sizeof cheatActivated);
  std::memset(gamemodeOwned, 0, sizeof gamemodeOwned);
  owned[kMultigameOffset] = 1;
  owned[kImageOffset] = 1;
  std::memset(videoOwned, 1, sizeof videoOwned);
}

void Shop::BuyAll() {
  std::memset(owned, 1, sizeof owned);
  std::memset(cheatOwned, 1, sizeof cheatOwned);
  std::memset(videoOwned, 1, sizeof videoOwned);
  std::memset(gamemodeOwned, 1, sizeof gamemodeOwned);
}

bool Shop::IsCheatOn(CHEAT_ID cheat) const { return cheat >= 0 && cheat < kNbCheats && cheatActivated[cheat] != 0; }

void Shop::SetCheatActivated(CHEAT_ID cheat, bool on) {
  if (cheat >= 0 && cheat < kNbCheats) cheatActivated[cheat] = on;
}

long Shop::ComputeBackUpBuffer(unsigned char* dst) const {
  // Shifting an unsigned copy keeps a negative amount well defined; 1000 is written as 0, 0, 3,
  // 232.
  const uint32_t m = static_cast<uint32_t>(money_);
  unsigned char* p = dst;
  *p++ = static_cast<unsigned char>(m >> 24);
  *p++ = static_cast<unsigned char>(m >> 16);
  *p++ = static_cast<unsigned char>(m >> 8);
  *p++ = static_cast<unsigned char>(m);
  for (uint8_t o : owned) *p++ = o != 0;
  // Two bytes per cheat, owned then activated, not one array after the other.
  for (long i = 0; i < kNbCheats; ++i) {
    *p++ = cheatOwned[i] != 0;
    *p++ = cheatActivated[i] != 0;
  }
  for (uint8_t o : videoOwned) *p++ = o != 0;
  for (uint8_t o : gamemodeOwned) *p++ = o != 0;
  // 4 + 66 + 2 * 23 + 5 + 4 = 125 bytes, the kRecordSize that dst must have room for.
  return p - dst;
}

long Shop::SetUpFromBackUpBuffer(const unsigned char* src) {
  const unsigned char* p = src;
  money_ = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 8 | p[3]);
  p += 4;
  for (uint8_t& o : owned) o = *p++ != 0;
  for (long i = 0; i < kNbCheats; ++i) {
    cheatOwned[i] = *p++ != 0;
    cheatActivated[i] = *p++ != 0;
  }
  for (uint8_t& o : videoOwned) o = *p++ != 0;
  for (uint8_t& o : gamemodeOwned) o = *p++ != 0;
  return p - src;
}
