#pragma once
// A test disc, a stream manager stepped by hand and a fresh object system with
// the resource base registered: what the loading tests stand on. The core's
// own tests stand on the core's scope (CoreLoadingFixture); the LoadingFixture
// of the folders above puts the program's console in.
#include <memory>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/StreamManager_K.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/CoreScope.h"
#include "tests/support/TempDisc.h"

template <class Host, class Scope>
class LoadingFixtureOf : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    disc = std::make_unique<TempDisc>();
    sm = std::make_unique<StreamManager_K>();
    gCore->StreamMgr = sm.get();
    scope = std::make_unique<Scope>();
    scope->cm().RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  }
  void TearDown() override {
    scope.reset();
    gCore->StreamMgr = nullptr;
    sm.reset();
    disc.reset();
    Host::TearDown();
  }
  std::unique_ptr<TempDisc> disc;
  std::unique_ptr<StreamManager_K> sm;
  std::unique_ptr<Scope> scope;
};

using CoreLoadingFixture = LoadingFixtureOf<CoreFixture, CoreScope>;
