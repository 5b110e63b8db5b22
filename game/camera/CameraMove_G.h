#pragma once
// The game's camera: for now the engine's zone camera as it is, under the
// game's class name, taking the game's camera commands. The game's own
// collision push-out and effects come with the game camera's work.
#include <cstdint>

#include "engine/scene/CameraEngineZone_K.h"
#include "game/core/CAM_COMMUNICATION.h"

class CameraMove_G : public CameraEngineZone_K {
 public:
  static BaseObject_K* NewObject();

  // A camera command (the record may be null); 1. Ids 5 to 8 and 13 to 20
  // act at once; any other becomes the pending mode with a copy of the
  // record. Until the camera modes are built a command is only kept: the
  // ids taken, oldest first, the last record and the pending mode.
  long SendCAMCommand(long id, CAM_COMMUNICATION* record);
  // The pending mode, -1 without; its record.
  long GetPendingMode() const { return pendingMode_; }
  const CAM_COMMUNICATION& GetPendingRecord() const { return pendingRecord_; }
  // Back out of the cut-scene camera state.
  void CAM_RTC_Reset();

  static constexpr long kKeptCommands = 16;
  long GetNbCommands() const { return nbCommands_; }
  // Command i of the kept ones (-1 out of range).
  long GetCommand(long i) const { return i >= 0 && i < nbCommands_ ? commands_[i] : -1; }
  const CAM_COMMUNICATION& GetLastRecord() const { return lastRecord_; }
  long GetRtcResets() const { return rtcResets_; }

 private:
  int32_t commands_[kKeptCommands] = {};
  long nbCommands_ = 0;
  CAM_COMMUNICATION lastRecord_;
  long rtcResets_ = 0;
  long pendingMode_ = -1;
  CAM_COMMUNICATION pendingRecord_;
};
