#pragma once
// The sound manager: voices, banks, music and streamed sounds; its rows map
// sound numbers to sound resources per owner.
#include "engine/core/ClassNameResManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"

class Node_KHdl;

class SoundManager_K : public ClassNameResManager_K {
 public:
  SoundManager_K() {
    HandleManager_K::SetStage(HandleManager_K::kMarkSound, [] {
      if (gCore->SoundMgr) gCore->SoundMgr->MarkHandles();
    });
    HandleManager_K::SetStage(HandleManager_K::kShrinkSound, [] {
      if (gCore->SoundMgr) gCore->SoundMgr->Minimize();
    });
  }
  ~SoundManager_K() override = default;
  // Drops what the sounds of a removed game left behind; nothing yet.
  virtual void Clean() {}
  virtual bool Init() { return true; }
  virtual void CloseFrame() {}
  virtual void Update(float) {}
  // Stops the sounds playing on a node; the base plays none.
  virtual void StopSoundOnNode(const Node_KHdl&, bool) {}
  void Shut() override { ClassNameResManager_K::Shut(); }
};
