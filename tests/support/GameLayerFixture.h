#pragma once
// The program started in-process with the game layer: its classes, its
// script manager and its singletons.
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/menus/GameLayer_G.h"
#include "tests/support/ProgramFixture.h"

class GameLayerFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
  }
  void TearDown() override {
    ProgramFixture::TearDown();
    SetGameLayer(saved_);
  }
  static ScriptManager_G* Sm() { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); }
  // The name of the class an object was built as.
  static std::string TypeName(const BaseObject_K& obj) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(obj).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(obj).name();
    std::free(name);
    return out;
  }

 private:
  GameLayer_K saved_;
};

// The same, started.
class StartedGameLayerFixture : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    Start();
  }
};
