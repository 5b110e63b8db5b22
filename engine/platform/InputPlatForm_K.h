#pragma once
// The input manager: reads the pads and Remotes once a frame.
#include <cstdint>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Memory_K.h"

// What the engine's own tools read of one pad.
struct PadRecord_K {
  uint8_t menu = 0;  // non-zero while the debug menu's button is held
  uint8_t up = 0;
  uint8_t down = 0;
  uint8_t left = 0;
  uint8_t right = 0;
  uint32_t startCode = 2;  // the start button's code, 2 or 4
};

class InputPlatForm_K : public MemObject_K {
 public:
  static constexpr int kMaxPads = 8;

  InputPlatForm_K() {
    HandleManager_K::SetStage(HandleManager_K::kShrinkInput, [] {
      if (gCore->InputMgr) gCore->InputMgr->Minimize();
    });
  }
  virtual ~InputPlatForm_K() = default;
  virtual bool Init() { return true; }
  virtual void UpdateInput(float) {}
  virtual void AddDevice() {}
  virtual void ResetPads() {}
  virtual void Shut() {}
  // The shrink step of the handle collection: the pads live in a fixed
  // table, so there is nothing to give back.
  virtual void Minimize() {}

  int GetNbPads() const { return nbPads_; }
  // Null for a pad number out of range.
  PadRecord_K* GetPad(int i) { return i >= 0 && i < nbPads_ ? &pads_[i] : nullptr; }

  bool paused = false;

 protected:
  PadRecord_K pads_[kMaxPads];
  int nbPads_ = 4;
};
