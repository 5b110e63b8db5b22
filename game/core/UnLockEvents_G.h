#pragma once
// The unlock rules the data scripts declare: each opens a target when its
// condition, and those of every rule with the same target, hold.
#include <cstdint>
#include <vector>

#include "engine/core/DynArray_K.h"
#include "game/core/UnlockInfo_G.h"

struct UnlockElem_G {
  static constexpr long kRtcMax = 15;
  uint8_t justUnlocked = 0;
  int32_t textId = -1;
  char rtcName[kRtcMax + 1] = {};
  int32_t playLevelIndex = -1;
  MissionDef_G* playMission = nullptr;
  UnlockInfo_G target;
  UnlockInfo_G condition;
};

class UnLockEvents_G : public DynArray_K<UnlockElem_G, 4> {
 public:
  // The declaration lines, read from the console line being run.
  bool AddUnlockEvent();
  bool AddUnlockTTInfos();
  bool AddUnlockRTCInfos();
  bool AddUnlockPlayMission();

  void CheckUnlock(bool resetJustUnlocked);
  void ResetJustUnlocked();
  void ForceUnlock(long rule);
  void ForceUnlock(MissionDef_G* mission);
  void ForceLevelUnLock(long levelIndex);

  // The reference in the line's words first to first + 2.
  static UnlockInfo_G ReadReference(int first);

 private:
  void ForceUnlock(long rule, std::vector<bool>& onChain);
  UnlockElem_G* FirstWithTarget(const UnlockInfo_G& target);
};
