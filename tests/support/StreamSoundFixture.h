#pragma once
// The console's sound manager over a scene, a temporary disc, the stream
// manager stepped by hand and an arena, headless: for tests of dialogue and
// music streams read from files our writers made.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/platform/AramManager_K.h"
#include "engine/platform/GCSoundManager_K.h"
#include "engine/program/Globals.h"
#include "host/audio/Audio.h"
#include "host/disc/Disc.h"
#include "host/os/Options.h"
#include "tests/support/DrawScene.h"
#include "tests/support/TempDisc.h"

class StreamSoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    oldOptions_ = host::GetOptions();
    host::Options o = oldOptions_;
    o.headless = true;
    host::SetOptions(o);
    ExceptionLog_K::SetEcho(false);
    StreamManager_K::readId = 0;
    storage_.resize(arenaBytes);
    arena.Init(storage_.data(), storage_.data() + storage_.size());
    oldXRam_ = gData.XRamMgr;
    gData.XRamMgr = &arena;
    oldStream_ = gData.StreamMgr;
    gData.StreamMgr = &sm;
    mgr = std::make_unique<GCSoundManager_K>();
    gData.SoundMgr = mgr.get();
    mgr->Init();
    // One listener at the origin looking along z.
    s.cameraNode->SetWorldId(0, false);
    s.renderer->InitViewport(1);
    s.Look(Vec3f(0, 0, 0), Vec3f(0, 0, 1));
  }
  void TearDown() override {
    mgr->CloseStreamBF();
    Serve();
    mgr->Shut();
    mgr.reset();
    // The engine heap outlives the test: a read that wrote past its buffer
    // would otherwise show only in a later test.
    EXPECT_TRUE(K_Verify()) << "the engine heap is broken";
    host::disc::ClearFaults();
    gData.SoundMgr = nullptr;
    gData.StreamMgr = oldStream_;
    gData.XRamMgr = oldXRam_;
    host::SetOptions(oldOptions_);
    ExceptionLog_K::SetEcho(true);
  }
  // Lets the stream thread and the completions run a few times.
  void Serve() {
    for (int i = 0; i < 4; ++i) {
      sm.Thread();
      sm.Update(0.016f);
    }
  }
  // One frame as the program runs it: the disc's completions, then the
  // sound update (which mixes dt of headless output).
  void Frame(float dt) {
    sm.Thread();
    sm.Update(dt);
    mgr->Update(dt);
  }
  void OpenDialogue(const std::vector<uint8_t>& bytes) {
    disc.Write("MUSIC/DIALOG/01.SGC", bytes);
    mgr->OpenStreamBF("MUSIC\\DIALOG\\01");
    Serve();
  }

  // The second bank's size; a fixture that needs more sets it before SetUp.
  std::size_t arenaBytes = 1u << 20;
  DrawScene s;
  TempDisc disc;
  StreamManager_K sm;
  AramManager_K arena;
  std::unique_ptr<GCSoundManager_K> mgr;

 private:
  std::vector<uint8_t> storage_;
  StreamManager_K* oldStream_ = nullptr;
  XRamManager_K* oldXRam_ = nullptr;
  host::Options oldOptions_;
};
