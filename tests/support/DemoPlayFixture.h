/*
 * Brings the demo level to a playable state before each test body. SetUp writes a script without
 * the cut-scene, makes the disc from it, starts the game, has the console run the script and steps
 * the main loop until the player may act. The static helpers look the level and player up afresh
 * on each call, while m is fetched once at the end.
 */
#pragma once
// The demo level played in-process from a start-up without its cut-scene, up
// to the first frame in which the player may act, with fixed frames and a
// fake pad: the common start of the demo creature tests.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "tests/support/DemoLoad.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/FakeInput.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

class DemoPlayFixture : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    std::string error;
    // The script must exist before WriteDemoDisc, which reads it and keys its cache on the text.
    const std::string script = disc.Root() + "/NOINTRO.TSC";
    ASSERT_TRUE(WriteStartUpWithoutCutScene(std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC", script));
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), script, error)) << error;
    Start();
    gData.FixedFrames = 1.0f;
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    // Stops at the first frame that meets all three conditions, or after 900; the assertions that
    // follow then show which one was not met.
    for (int f = 0; f < 900 && !(Player() && Loaded() && !Frozen()); ++f) _CoreMainLoop();
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(Loaded());
    ASSERT_FALSE(Frozen()) << "the level lets the player act";
    m = dynamic_cast<PlayerMove_G*>(Player()->MoveCache);
    ASSERT_NE(m, nullptr) << "PLAYER01 moves with the player's mover";
  }
  static LevelAgent_G* Level() {
    ScriptManager_G* sm = Sm();
    return sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  }
  static bool Loaded() { return DemoSaveLoaded(); }
  // Having no level counts as frozen, so the loop in SetUp keeps waiting until one exists.
  static bool Frozen() { return !Level() || Level()->PlayerInteractionsFreezed(); }
  static Game_K* Game() { return gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr; }
  static Player_G* Player() {
    Game_K* game = Game();
    return game ? dynamic_cast<Player_G*>(game->GetPlayer(0).GetPtr()) : nullptr;
  }

  FakeRemotes remotes;
  TempDisc disc;
  // The player's mover.
  PlayerMove_G* m = nullptr;
};
