#pragma once
// A test disc, a stream manager stepped by hand and a fresh object system with
// the resource base registered: what the loading tests stand on.
#include <memory>

#include "engine/core/StreamManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"

class LoadingFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    disc = std::make_unique<TempDisc>();
    sm = std::make_unique<StreamManager_K>();
    gData.StreamMgr = sm.get();
    scope = std::make_unique<ObjectSystemScope>();
    scope->cm().RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  }
  void TearDown() override {
    scope.reset();
    gData.StreamMgr = nullptr;
    sm.reset();
    disc.reset();
    HostFixture::TearDown();
  }
  std::unique_ptr<TempDisc> disc;
  std::unique_ptr<StreamManager_K> sm;
  std::unique_ptr<ObjectSystemScope> scope;
};
