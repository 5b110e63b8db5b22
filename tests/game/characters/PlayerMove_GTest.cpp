// The player's mover: its pad command from the player's action context of
// the game's input actions (the slots' held bytes, the sticks scaled to one,
// the input lock counted in frames, nothing while the state takes no
// input), a pushed program of AI commands standing before the pad, and the
// wait on ground that forgets the fall volume and the catcher's release.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/Globals.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/CInputDef_G.h"
#include "game/core/ScriptManager_G.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/GameLayerFixture.h"

namespace playermovetest {

namespace {

// The rows of the game's action table.
constexpr long kLeft = 0, kRight = 1, kUp = 2, kDown = 3;
constexpr long kCameraLeft = 4, kCameraUp = 6;
constexpr long kContext = 11, kJump = 12, kFight = 13, kSearch = 15, kMiniGame7 = 28;

// The tests write straight into the input actions of the player's context and read the outcome
// through the mover's GetPadCommand. No input device takes part.
class PlayerPad : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    input = gData.InputMgr;
    ASSERT_NE(input, nullptr);
    def = &Sm()->GetCTFGameMgr().GetInputDef();
    // The player's context is built from the game's template below, so a negative slot would leave
    // nothing to build it from.
    ASSERT_GE(def->GetTemplateSlot(), 0);
    player = dynamic_cast<Player_G*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject(Name_K("Player_G"))));
    ASSERT_NE(player, nullptr);
    m = dynamic_cast<PlayerMove_G*>(player->MoveCache);
    ASSERT_NE(m, nullptr) << "a player moves with the player's mover";
    // The lock count and the action context live on the player, so the mover is tied to its agent
    // by hand before it is asked for a command.
    m->agentPtr = player;
    // Two steps: a context is made from the template, then put to use. The index that the second
    // call returns is what the player keeps, and -1 there means no context.
    const long slot = input->SetActionContext(def->GetTemplateSlot(), 0);
    player->SetActionContext(static_cast<int32_t>(input->UseActionContext(slot, -1, 0)));
    m->currentState = WAIT;
    // No game is shown, so the level would hold the player's interactions:
    // the pad is read here without a level agent.
    level = Sm()->GetLevelAgent();
    Sm()->GetLevelAgent() = ABC_AgentHdl();
  }
  void TearDown() override {
    // The level agent is put back before the base tear-down, so the game layer shuts down with the
    // agent it started with.
    if (Sm()) Sm()->GetLevelAgent() = level;
    StartedGameLayerFixture::TearDown();
  }
  // GetAction turns a row of the action table into an action id, which is then looked up in the
  // player's own context, not in the template.
  InputAction_K& Action(long row) { return input->GetInputAction(player->ActionContext, def->GetAction(row)); }
  // The byte is set directly and no input update runs in between, so a pressed action stays
  // pressed over several Pad calls.
  void Press(long row) { Action(row).pressed = 1; }
  void Push(long row, float value) { Action(row).value = value; }
  PCommand_K Pad() {
    PCommand_K c;
    // A value that is not zero goes in, so a test can see that GetPadCommand clears the field and
    // does not just leave it alone.
    c.spare = 7;
    m->GetPadCommand(c);
    return c;
  }

  InputPlatForm_K* input = nullptr;
  const CInputDef_G* def = nullptr;
  Player_G* player = nullptr;
  PlayerMove_G* m = nullptr;
  ABC_AgentHdl level;
};

TEST_F(PlayerPad, TheSlotsHoldTheirActionsAndTheSticksAreTheDirectionsDifferencesScaledToOne) {
  Press(kJump);
  Press(kFight);
  Press(kSearch);
  Press(kMiniGame7);
  PCommand_K c = Pad();
  // Every slot is checked, not just the four pressed ones, so an action that lands in a wrong slot
  // fails as well.
  for (int s = 0; s < PCommand_K::SLOT_COUNT; ++s) {
    const bool held = s == PCommand_K::JUMP || s == PCommand_K::FIGHT || s == PCommand_K::SEARCH ||
                      s == PCommand_K::MINIGAME_7;
    EXPECT_EQ(c.buttons[s].held, held ? 1 : 0) << "slot " << s;
    EXPECT_EQ(c.buttons[s].pressed, 0) << "the mover derives the edges";
    EXPECT_EQ(c.buttons[s].locked, 0);
  }
  EXPECT_EQ(c.buttons[PCommand_K::CONTEXT].held, 0) << "CONTEXT is its own action";
  EXPECT_EQ(c.spare, 0);

  // The stick is (right - left, 0, up - down), shortened only when longer than one. Up 0.5 stays
  // 0.5 and equal left and right cancel out. Right 1 with up 1 has length 1.414 and becomes 0.7071
  // on both axes; left 1 with down 0.3 has length 1.044 and becomes -0.9578 and -0.2873.
  struct Case {
    float left, right, up, down;
    Vec3f stick;
  } cases[] = {
      {0, 0, 0.5f, 0, {0, 0, 0.5f}},
      {0, 0, 0, 0.25f, {0, 0, -0.25f}},
      {0.4f, 0.4f, 0, 0, {0, 0, 0}},
      {0, 1, 1, 0, {0.70710678f, 0, 0.70710678f}},
      {1, 0, 0, 0.3f, {-0.95782629f, 0, -0.28734789f}},
  };
  for (const Case& k : cases) {
    // All four directions are written for each case, so nothing of the case before is left in the
    // stick.
    Push(kLeft, k.left);
    Push(kRight, k.right);
    Push(kUp, k.up);
    Push(kDown, k.down);
    c = Pad();
    const std::string what = "stick " + std::to_string(k.left) + " " + std::to_string(k.right) + " " +
                             std::to_string(k.up) + " " + std::to_string(k.down);
    ExpectVecNear(c.stick, k.stick, what.c_str(), 1e-5f);
    ExpectVecNear(c.moveDir, k.stick, "without a camera the stick is the move", 1e-5f);
  }
  Push(kCameraLeft, 0.5f);
  Push(kCameraUp, 1.0f);
  // Left 0.5 and up 1 give (-0.5, 0, 1) with length 1.118, which scaled to one is -0.4472 and
  // 0.8944.
  ExpectVecNear(Pad().cameraStick, Vec3f(-0.4472136f, 0, 0.8944272f), "camera stick", 1e-5f);
}

TEST(PlayerMove_G, TheStickTurnsToTheCamerasHeadingOnTheGroundKeepingItsLength) {
  // A quaternion holds the sine and cosine of half the angle, x, y, z first and w last: yaw turns
  // about the upright axis, pitch about the sideways one.
  const auto yaw = [](float a) { return Quat(0, std::sin(a / 2), 0, std::cos(a / 2)); };
  const auto pitch = [](float a) { return Quat(std::sin(a / 2), 0, 0, std::cos(a / 2)); };
  // The pitch that looks down.
  const float down = (pitch(0.5f) * VEC3F_FRONT).y < 0.0f ? 1.0f : -1.0f;
  // The length is about 0.67, below one, so a result scaled up to one would be noticed.
  const Vec3f stick(0.6f, 0, 0.3f);
  // The expected vector is turned by the heading alone, so the tilt may neither shorten the stick
  // nor lift it off the ground. Looking straight down is the hard case: the camera's front then
  // has next to no part on the ground, and the heading cannot be had from it alone.
  struct Case {
    const char* what;
    float heading, tilt;
  } cases[] = {
      {"level, ahead", 0, 0},
      {"level, a quarter turn", 1.5707963f, 0},
      {"looking down a little, turned back", 3.1415927f, 0.5f},
      {"looking straight down, turned", -0.7f, 1.5707963f},
  };
  for (const Case& k : cases) {
    const Quat rot = yaw(k.heading) * pitch(down * k.tilt);
    // Where a level camera of that heading would send the stick.
    ExpectVecNear(PlayerMove_G::TurnToHeading(stick, rot), yaw(k.heading) * stick, k.what, 1e-5f);
  }
  const Vec3f right = PlayerMove_G::TurnToHeading(Vec3f(1, 0, 0), QUAT_NULL);
  ExpectVecNear(right, VEC3F_RIGHT, "a camera at rest: right is right", 1e-6f);
}

TEST_F(PlayerPad, TheLockLastsItsFramesAndAStateWithoutInputEmptiesTheCommand) {
  Press(kContext);
  Push(kUp, 1.0f);
  // Each Pad call uses up one frame. With two frames set, calls 0 and 1 come back locked, call 2
  // is free, and the count stops at zero. The lock marks the buttons but does not release them, so
  // CONTEXT reads held throughout.
  player->InputLockFrames = 2;
  for (int frame = 0; frame < 3; ++frame) {
    const PCommand_K c = Pad();
    EXPECT_EQ(c.buttons[PCommand_K::CONTEXT].held, 1) << frame;
    for (const PCommand_K::Button& b : c.buttons) EXPECT_EQ(b.locked, frame < 2 ? 1 : 0) << frame;
  }
  EXPECT_EQ(player->InputLockFrames, 0);

  // INIT stands for "none found yet": the loop ends at the first other state that carries the
  // no-input flag, and the assertion below fails if there is none.
  MOVE_STATES noInput = INIT;
  for (int s = 0; s < MOVE_STATES_COUNT && noInput == INIT; ++s)
    if (GetStateFlags(s) & STATEFLAG_NOINPUT) noInput = static_cast<MOVE_STATES>(s);
  ASSERT_NE(noInput, INIT);
  m->currentState = noInput;
  // CONTEXT and up are still pressed from above, so an empty command can only come from the state.
  PCommand_K c = Pad();
  EXPECT_EQ(c.buttons[PCommand_K::CONTEXT].held, 0) << g_StateInfos[noInput].name;
  EXPECT_EQ(c.stick, VEC3F_NULL);
  EXPECT_EQ(c.moveDir, VEC3F_NULL);

  // The level holds the player's interactions while no game is shown.
  m->currentState = WAIT;
  Sm()->GetLevelAgent() = level;
  ASSERT_NE(level.GetPtr(), nullptr);
  c = Pad();
  EXPECT_EQ(c.buttons[PCommand_K::CONTEXT].held, 0) << "held by the level";
  EXPECT_EQ(c.stick, VEC3F_NULL);
  Sm()->GetLevelAgent() = ABC_AgentHdl();

  // A player without an action context reads nothing.
  player->ActionContext = -1;
  // The state is WAIT and the level agent is gone again, so the missing context is all that can
  // empty the command here.
  c = Pad();
  EXPECT_EQ(c.buttons[PCommand_K::CONTEXT].held, 0);
  EXPECT_EQ(c.stick, VEC3F_NULL);
}

TEST_F(PlayerPad, APushedProgramStandsBeforeThePadUntilItIsEmpty) {
  Push(kUp, 1.0f);
  Press(kJump);
  // The wait lasts ten seconds, far longer than the one step of 1/60 taken below, so the program
  // is still running when the command is read.
  ASSERT_TRUE(m->PCom_WAITFOR(true, 10.0f));
  PCommand_K c;
  m->GetCurrentCommand(1.0f / 60, c);
  EXPECT_EQ(c.stick, VEC3F_NULL) << "the program's wait";
  EXPECT_EQ(c.buttons[PCommand_K::JUMP].held, 0);
  m->ResetCommandStack();
  // A fresh command is passed, so what is read below was written by this call and is not left over
  // from the wait.
  c = PCommand_K();
  m->GetCurrentCommand(1.0f / 60, c);
  ExpectVecNear(c.stick, Vec3f(0, 0, 1), "the pad's", 1e-6f);
  EXPECT_EQ(c.buttons[PCommand_K::JUMP].held, 1);
}

// The wait state, run once on a player's mover.
class PlayerWait : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    // The class is registered only when its name is still unknown to the class manager, so it is
    // not entered twice.
    if (scope->cm().GetClassIndex(Name_K("PlayerMove_G")) < 0)
      scope->cm().RegisterClass("PlayerMove_G", "CreaturesMove_G", PlayerMove_G::NewObject);
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Slab("GROUND", 0, 2.0f)}), nullptr);
    m = Creature<PlayerMove_G>("C", "PlayerMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
  }
  PlayerMove_G* m = nullptr;
};

TEST_F(PlayerWait, APlayerStandingOnGroundInWaitForgetsItsFallVolumeAndItsRelease) {
  // Both conditions are needed: a player in the air and a creature on the ground each keep both
  // fields.
  struct Case {
    bool player, onGround;
    bool cleared;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& k : cases) {
    SetPlayer(m, k.player);
    // Both fields are set anew for each case, since the first case clears them and the later ones
    // expect them to stay.
    m->fallVolume = 1;
    m->released = 1;
    if (k.onGround)
      m->EnableFlag(MoverHigh(0x800));
    else
      m->DisableFlag(MoverHigh(0x800));
    // The mover is put in the middle of WAIT: not its first frame, not leaving, one second into an
    // animation that ends at 100. The height and the recent grounding are the same in all cases,
    // so the ground flag alone separates standing from falling.
    m->groundedRecently = 1;
    m->heightAboveGround = 0.0f;
    m->currentState = WAIT;
    m->lastRunState = WAIT;
    m->isFirstFrame = 0;
    m->isLeaving = 0;
    m->timeInState = 1.0f;
    m->animEndTime = 100.0f;
    PCommand_K command;
    // The state's function is called straight from the table, without the mover's own update, so
    // that what happens to the two fields is this function's doing.
    CreaturesMove_G::GetStateFuncTab().funcs[WAIT](m, 0.1f, command);
    EXPECT_EQ(m->fallVolume, k.cleared ? 0 : 1) << k.player << k.onGround;
    EXPECT_EQ(m->released, k.cleared ? 0 : 1) << k.player << k.onGround;
  }
}

}  // namespace

}  // namespace playermovetest
