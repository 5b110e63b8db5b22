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

  // A camera command (the record may be null). Until the camera modes are
  // built a command is only kept: the ids taken, oldest first, and the last
  // record.
  long SendCAMCommand(long id, CAM_COMMUNICATION* record);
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
};
