// The point-jump, bumper, pole and ball states over doubles of the level's
// supports: a perch followed while it moves and left only by a jump a frame
// after landing; which pads a player uses, the compression's throw strength,
// the catapult without its destination, the next pad and the pole caught in
// flight, the hard landing after the simplest pads only; when a pole is caught, the swing's jump and turn windows and the
// catch again after a jump; and the ball's landing, its sectors, the rider
// kept on with more players and a ball that vanishes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/PlayAnim_K.h"
#include "game/creatures/BallStates.h"
#include "game/creatures/BumperStates.h"
#include "game/creatures/PointJumpStates.h"
#include "game/creatures/PoleStates.h"
#include "tests/support/AnimatedCreature.h"
#include "tests/support/GroundStateKit.h"
#include "tests/support/SupportKit.h"

namespace supportstatestest {

namespace {

constexpr uint64_t kOnGround = MoverHigh(0x800);
// The step of one frame. StartRise adds one frame of gravity back with it, so it has to equal the
// step the fixture runs its states with.
constexpr float kDt = 0.125f;
// The bumper throw: height, length and speed over the run speed.
constexpr float kH = 2.0f, kL = 4.0f, kS = 3.0f;

class GameWithPlayers : public GroundGameServices_G {
 public:
  long GetPlayerCount() const override { return playerCount; }
  long playerCount = 1;
};

// The scene has a floor at the origin, a pad 20 units to either side and a small node for the
// pole. The pads, points, ropes and balls are doubles given through objects; a test sets their
// fields, then drives the creature's states through First, At and Leave.
class Supports : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    LoadWith({GroundBox("FLOOR", 0, -0.5f, 0, GroundFlags(0)), GroundBox("PAD", 20, -0.5f, 0, GroundFlags(0)),
              GroundBox("PAD2", -20, -0.5f, 0, GroundFlags(0)),
              GroundBox("BARNODE", 0, 3, -3, GroundFlags(0), 0, 0.1f, 0.1f, 0.1f)});
    Player(true);
    player = Make<PlayAnim_K>("RecordingPlayer_K");
    agent->player = PlayAnim_KHdl(player->GetHandle());
    Place(Vec3f(0, 0.02f, 0));
    m->framePos = m->GetPos(0);
    tunables.Set(16, kH).Set(17, kL).Set(18, kS).Set(111, 0.5f).Set(210, 0.5f);
    tunables.Set(34, 1.0f).Set(35, 2.0f).Set(36, 2.0f);
    pad.node = NodeOf("PAD")->GetNodeHdl();
    pad2.node = NodeOf("PAD2")->GetNodeHdl();
    objects.bumpers = {&pad, &pad2};
  }
  // Node, contact and height are set together, since the ground questions need contact as well as
  // a small height. A null node gives an empty handle: contact without a known support.
  void OnGround(const Node_K* n) {
    m->groundHitNode = n ? n->GetNodeHdl() : Node_KHdl();
    m->EnableFlag(kOnGround);
    m->heightAboveGround = 0.0f;
  }
  MOVE_STATES First(MOVE_STATES s) {
    m->timeInState = 0.0f;
    return Run(s, true);
  }
  // The state's clock is put straight to t and the frames before it are not played. Time may
  // therefore also go back between two calls, as it does in the compression test.
  MOVE_STATES At(MOVE_STATES s, float t) {
    m->timeInState = t;
    return Run(s);
  }
  // The throw's vertical start speed (before the frame's gravity).
  float StartRise() const { return m->totalSpeed.y + m->jumpGravity * kDt; }

  SupportServices objects;
  FakeBumper pad, pad2;
  PlayAnim_K* player = nullptr;
};

// ---------------------------------------------------------------- jump points

TEST_F(Supports, AMovingPerchIsReachedWhereItIsAndCarriesTheCreatureStandingOnIt) {
  ObjPointJump_G* perch = objects.PointAt(Vec3f(2, 1, 0));
  m->ForceCurrentState(LANDPOINTJUMPJUMP);
  m->currentPointJump = perch;
  EXPECT_EQ(First(LANDPOINTJUMPJUMP), LANDPOINTJUMPJUMP);
  EXPECT_EQ(m->currentAnim, 48);
  // The perch moves during the hop, so a target fixed at the start would leave the creature at (2,
  // 1, 0). The next call is 0.01 past linkDuration, when the hop is over.
  objects.Move(perch, Vec3f(3, 1.5f, 1));
  EXPECT_EQ(At(LANDPOINTJUMPJUMP, m->linkDuration + 0.01f), LANDPOINTJUMPJUMPEND);
  ExpectVecNear(m->GetPos(0), Vec3f(3, 1.5f, 1), "at the end of the hop, where the perch is now");

  EXPECT_EQ(First(LANDPOINTJUMPJUMPEND), WAITPOINTJUMP) << "a landing without animation is over at once";
  EXPECT_EQ(objects.log, std::vector<std::string>({"landed"}));
  EXPECT_EQ(Landings(), 1);
  EXPECT_TRUE(Said("dialog CONTEXT_MOVE"));
  EXPECT_EQ(First(WAITPOINTJUMP), WAITPOINTJUMP);
  objects.Move(perch, Vec3f(4, 2, 1));
  EXPECT_EQ(At(WAITPOINTJUMP, 1.0f), WAITPOINTJUMP);
  ExpectVecNear(m->futurePos, Vec3f(4, 2, 1), "standing, carried along");
}

TEST_F(Supports, JumpInTheFirstFrameOnAPerchDoesNothingAFrameLaterItJumpsAndShowsThePerchsIcons) {
  ObjPointJump_G* perch = objects.PointAt(Vec3f(2, 1, 0));
  m->currentPointJump = perch;
  // JUMP stays pressed through the calls that follow, so only the frame decides: the first frames
  // of the wait and of the landing ignore it, and the wait at 0.1 s takes it. The log shows the
  // same path: hide from the wait, landed from the landing, then jumped and show from the jump.
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(First(WAITPOINTJUMP), WAITPOINTJUMP);
  EXPECT_EQ(First(LANDPOINTJUMPJUMPEND), WAITPOINTJUMP) << "no jump in the landing's first frame either";
  EXPECT_EQ(At(WAITPOINTJUMP, 0.1f), JUMP);
  EXPECT_EQ(m->currentPointJump, nullptr);
  EXPECT_EQ(objects.log, std::vector<std::string>({"hide", "landed", "jumped", "show"}));

  // Left another way while still bound, the perch's icons come back too.
  objects.log.clear();
  // Bound again by hand: the leaving call has to bring the icons back and drop the perch, but not
  // report a jump.
  m->currentPointJump = perch;
  Leave(WAITPOINTJUMP);
  EXPECT_EQ(objects.log, std::vector<std::string>({"show"}));
  EXPECT_EQ(m->currentPointJump, nullptr);
  // A perch that no longer answers lets the creature fall.
  m->currentPointJump = reinterpret_cast<ObjPointJump_G*>(&pad);
  EXPECT_EQ(At(WAITPOINTJUMP, 0.1f), FALL);
  EXPECT_EQ(m->currentPointJump, nullptr);
}

// ---------------------------------------------------------------- bumpers

TEST_F(Supports, APlayerUsesImmediatePadsAlwaysAndCompressionPadsAndCatapultsOnlyWithTheUseButtonHeld) {
  // A usable pad needs a player, contact and a kind other than NONE; COMPRESSION and CATAPULTE
  // need CONTEXT_USE held on top. Each refusing row breaks just one of these conditions.
  struct Case {
    const char* what;
    CreatureBumper_G::Kind kind;
    bool use, player, contact;
    bool usable;
  } cases[] = {
      {"immediate", CreatureBumper_G::IMMEDIAT, false, true, true, true},
      {"immediate, no link", CreatureBumper_G::IMMEDIAT_NOLINK, false, true, true, true},
      {"compression without use", CreatureBumper_G::COMPRESSION, false, true, true, false},
      {"compression with use", CreatureBumper_G::COMPRESSION, true, true, true, true},
      {"catapult with use", CreatureBumper_G::CATAPULTE, true, true, true, true},
      {"no kind: walked over", CreatureBumper_G::NONE, true, true, true, false},
      {"a computer creature", CreatureBumper_G::IMMEDIAT, true, false, true, false},
      {"in the air", CreatureBumper_G::IMMEDIAT, true, true, false, false},
  };
  for (const Case& c : cases) {
    pad.kind = c.kind;
    Player(c.player);
    OnGround(NodeOf("PAD"));
    if (!c.contact) m->DisableFlag(kOnGround);
    command = PCommand_K();
    command.buttons[PCommand_K::CONTEXT_USE].held = c.use;
    EXPECT_EQ(PST_Tools_IsBumperOK(m, command), c.usable ? &pad : nullptr) << c.what;
  }
  // The last row was a player with the button held, and OnGround brings the contact back, so the
  // node under the feet alone makes the difference.
  OnGround(NodeOf("FLOOR"));
  EXPECT_EQ(PST_Tools_IsBumperOK(m, command), nullptr) << "ordinary ground";
}

TEST_F(Supports, ACompressionPadThrowsByTheShareOfItsCompressionTimeHeldAtLeastATenth) {
  // The full throw of an immediate pad, for comparison.
  pad.kind = CreatureBumper_G::IMMEDIAT;
  m->currentBumper = &pad;
  First(BUMPERSJUMP);
  const float full = StartRise();
  ASSERT_GT(full, 0.0f);
  // The share is the held time over the compression time, kept between 0.1 and 1: 0.25 / 0.5 =
  // 0.5, and 2 / 0.5 is cut to 1. A pad with compression time 0 throws fully, with nothing to
  // divide by. bumperCompression itself keeps the raw 0 of an immediate release; the tenth comes
  // in only with the throw.
  struct Case {
    const char* what;
    float compression, held;
    float share;
  } cases[] = {
      {"released at once", 0.5f, 0.0f, 0.1f},
      {"held half the time", 0.5f, 0.25f, 0.5f},
      {"held past the compression time", 0.5f, 2.0f, 1.0f},
      {"a pad without compression animation", 0.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    pad.kind = CreatureBumper_G::COMPRESSION;
    pad.compression = c.compression;
    pad.calls.clear();
    m->currentBumper = &pad;
    command = PCommand_K();
    command.buttons[PCommand_K::CONTEXT].held = 1;
    OnGround(NodeOf("PAD"));
    EXPECT_EQ(First(BUMPERSLINK), BUMPERSLINK) << c.what;
    EXPECT_EQ(m->currentAnim, 219) << c.what;
    EXPECT_EQ(At(BUMPERSLINK, c.held + 0.01f), BUMPERSLINK) << "linked while CONTEXT is held: " << c.what;
    command.buttons[PCommand_K::CONTEXT].held = 0;
    EXPECT_EQ(At(BUMPERSLINK, c.held), BUMPERSEJECT) << c.what;
    EXPECT_NEAR(m->bumperCompression, c.compression > 0 ? std::min(1.0f, c.held / c.compression) : 1.0f, 1e-5f)
        << c.what;
    // A throw's start speed grows with the root of its height, so a share of 0.5 gives about 0.707
    // of the full rise and 0.1 about 0.316. BUMPERSEJECT is not run here, which is why the pad
    // hears only of its compression.
    First(BUMPERSJUMP);
    // Height and length scale by the share, the speed by its root: the
    // rise by the root.
    EXPECT_NEAR(StartRise() / full, std::sqrt(c.share), 1e-3f) << c.what;
    EXPECT_EQ(pad.calls, std::vector<std::string>({"compression"})) << c.what;
  }
}

TEST_F(Supports, ThePadsLinkEjectAndThrowAndACatapultWithoutDestinationThrowsAsAnImmediatePad) {
  // The immediate pad without link: thrown from the first frame.
  pad.kind = CreatureBumper_G::IMMEDIAT_NOLINK;
  m->currentBumper = &pad;
  // This kind needs no link: the first frame tells the pad of the ejection and goes straight to
  // the jump, with no compression call.
  EXPECT_EQ(First(BUMPERSLINK), BUMPERSJUMP);
  EXPECT_EQ(pad.calls, std::vector<std::string>({"ejection"}));

  // The immediate pad: linked for its compression time, then ejected.
  pad.kind = CreatureBumper_G::IMMEDIAT;
  pad.calls.clear();
  pad.link = Vec3f(20, 0.3f, 0);
  EXPECT_EQ(First(BUMPERSLINK), BUMPERSLINK);
  EXPECT_EQ(m->currentAnim, 221);
  EXPECT_EQ(m->GetInteractionNode(), pad.node);
  EXPECT_EQ(At(BUMPERSLINK, 0.2f), BUMPERSLINK);
  ExpectVecNear(m->GetPos(0), pad.link, "on the link point after the glide");
  EXPECT_EQ(At(BUMPERSLINK, 0.6f), BUMPERSEJECT);
  EXPECT_EQ(First(BUMPERSEJECT), BUMPERSEJECT);
  pad.ejected = true;
  EXPECT_EQ(At(BUMPERSEJECT, 0.1f), BUMPERSJUMP);
  EXPECT_EQ(pad.calls, std::vector<std::string>({"compression", "ejection"}));
  First(BUMPERSJUMP);
  const float full = StartRise();

  // A catapult aims at its destination; without one it throws as pad 0.
  pad.kind = CreatureBumper_G::CATAPULTE;
  pad.heightEjection = 3.0f;
  pad.coefSpeedEjection = 2.0f;
  pad.destination = m->GetPos(0) + Vec3f(6, 0, 0);
  First(BUMPERSJUMP);
  EXPECT_TRUE(Said("dialog RATAPULT_USE"));
  EXPECT_GT(m->totalSpeed.x, 0.0f) << "toward its destination";
  pad.hasDestination = false;
  // Two throws without a destination, both with the rise of the immediate pad; the pad's own
  // ejection height of 3 does not count. The second throw must leave the report as it is.
  for (int i = 0; i < 2; ++i) {
    First(BUMPERSJUMP);
    EXPECT_NEAR(StartRise(), full, 1e-4f) << i;
  }
  EXPECT_EQ(pad.reported, 0x1) << "reported once";
}

TEST_F(Supports, AThrowLandsOnTheNextPadCatchesAPoleFirstAndHasNoNaNWithoutTunables) {
  pad.kind = CreatureBumper_G::IMMEDIAT;
  pad2.kind = CreatureBumper_G::IMMEDIAT;
  m->currentBumper = &pad;
  First(BUMPERSJUMP);
  m->DisableFlag(kOnGround);
  EXPECT_EQ(At(BUMPERSJUMP, 0.3f), BUMPERSJUMP);
  // Landing takes two calls: the first plays the landing and stays in the state, the second goes
  // on to the pad under the feet. PAD2 is an immediate pad, so no button is needed.
  OnGround(NodeOf("PAD2"));
  EXPECT_EQ(At(BUMPERSJUMP, 0.5f), BUMPERSJUMP);
  EXPECT_EQ(m->currentAnim, 222) << "landed";
  EXPECT_EQ(Landings(), 1);
  EXPECT_EQ(At(BUMPERSJUMP, 0.6f), BUMPERSLINK) << "straight onto the next pad";
  EXPECT_EQ(m->currentBumper, &pad2);

  // A pole in reach during the flight comes before everything else.
  PolylineRope bar{{Vec3f(-1, 0, 0), Vec3f(1, 0, 0)}};
  bar.type = POLE;
  objects.ropes = {&bar};
  m->currentBumper = &pad;
  First(BUMPERSJUMP);
  const Vec3f grip = PST_TOOLS_PoleGripPoint(m);
  bar.points = {grip + Vec3f(-1, 0, 0.1f), grip + Vec3f(1, 0, 0.1f)};
  command.buttons[PCommand_K::CONTEXT_USE].timeSincePress = 0.1f;
  // The chase flag is set while the pole is in reach and the press is fresh, so POLEGRAB shows
  // that the pole is asked first. With a press 5 s old the same flag gives IMPACT.
  m->eventFlags = 0x800000;
  EXPECT_EQ(At(BUMPERSJUMP, 0.3f), POLEGRAB);
  EXPECT_EQ(m->currentRope, &bar);
  command = PCommand_K();
  command.buttons[PCommand_K::CONTEXT_USE].timeSincePress = 5.0f;
  EXPECT_EQ(At(BUMPERSJUMP, 0.3f), IMPACT) << "caught in a chase";
  m->eventFlags = 0;

  // Zero tunables: no throw, no NaN.
  tunables.Set(16, 0).Set(17, 0).Set(18, 0);
  // With height, length and speed at 0 a throw's formulas could end up dividing 0 by 0. The speed
  // has to stay finite, and with gravity alone acting on it, it must not point up.
  First(BUMPERSJUMP);
  m->DisableFlag(kOnGround);
  At(BUMPERSJUMP, 0.3f);
  EXPECT_TRUE(std::isfinite(m->totalSpeed.x) && std::isfinite(m->totalSpeed.y) && std::isfinite(m->totalSpeed.z));
  EXPECT_LE(m->totalSpeed.y, 0.0f);
}

// A fall from high enough hurts at the landing only after the simplest pads'
// throws: a catapult's or a compression pad's throw is meant to land far or
// high (Box2's top) and never hurts.
TEST_F(Supports, AHardLandingHurtsOnlyAfterAnImmediatePadsThrow) {
  tunables.Set(42, 1.0f);
  struct Case {
    const char* what;
    CreatureBumper_G::Kind kind;
    MOVE_STATES next;
  } cases[] = {
      {"immediate pad", CreatureBumper_G::IMMEDIAT, IMPACTFALL},
      {"immediate pad without link", CreatureBumper_G::IMMEDIAT_NOLINK, IMPACTFALL},
      {"catapult", CreatureBumper_G::CATAPULTE, BUMPERSJUMP},
      {"compression pad, full throw", CreatureBumper_G::COMPRESSION, BUMPERSJUMP},
  };
  for (const Case& c : cases) {
    pad.kind = c.kind;
    m->currentBumper = &pad;
    m->bumperCompression = 1.0f;
    command = PCommand_K();
    First(BUMPERSJUMP);
    // The fall is made to start 5 units above the creature's place, a drop high enough to hurt.
    // The kind of pad then decides between IMPACTFALL and the jump's own landing.
    m->fallTopHeight = m->framePos.y + 5.0f;
    OnGround(NodeOf("FLOOR"));
    EXPECT_EQ(At(BUMPERSJUMP, 0.5f), c.next) << c.what;
    if (c.next == BUMPERSJUMP) {
      EXPECT_EQ(m->currentAnim, 222) << c.what << ": its own landing";
    }
  }
}

// ---------------------------------------------------------------- poles

TEST_F(Supports, APoleIsCaughtOnlyByAFreshPressMadeInTheStateAndOneBehindOnlyWhileNearlyStill) {
  PolylineRope bar{{Vec3f(-1, 0, 0), Vec3f(1, 0, 0)}};
  bar.type = POLE;
  objects.ropes = {&bar};
  const Vec3f grip = PST_TOOLS_PoleGripPoint(m);
  // The conditions must hold together. The press must be within the window: 0.35 s is too old for
  // 0.3. It must also belong to this state: a press 0.1 s ago after 0.12 s in the state came only
  // 0.02 s past the entry and still counts as earlier. A gap of 0.3 from the grip is too far. With
  // the bar's node behind, a speed of 0.04 passes and 0.1 does not.
  struct Case {
    const char* what;
    float sincePress, inState, window;
    float gap;      // from the grip along z
    float barNodeZ; // the bar's node along z from the creature
    float speed;
    bool caught;
  } cases[] = {
      {"a fresh press", 0.1f, 0.5f, 0.3f, 0.1f, 1, 1.0f, true},
      {"the press older than the window", 0.35f, 0.5f, 0.3f, 0.1f, 1, 1.0f, false},
      {"pressed before the state began", 0.1f, 0.12f, 0.3f, 0.1f, 1, 1.0f, false},
      {"out of reach", 0.1f, 0.5f, 0.3f, 0.3f, 1, 1.0f, false},
      {"behind, moving", 0.1f, 0.5f, 0.3f, -0.1f, -1, 0.1f, false},
      {"behind, nearly still", 0.1f, 0.5f, 0.3f, -0.1f, -1, 0.04f, true},
      {"another kind of rope", 0.1f, 0.5f, 0.3f, 0.1f, 1, 1.0f, false},
  };
  for (const Case& c : cases) {
    // The rope's type is chosen by the text of the case, so rewording that row turns it into a
    // POLE and its expectation fails.
    bar.type = std::string(c.what) == "another kind of rope" ? EQUILIBRE : POLE;
    bar.points = {grip + Vec3f(-1, 0, c.gap), grip + Vec3f(1, 0, c.gap)};
    Node_K* barNode = NodeOf("BARNODE");
    barNode->SetFromWorldTransRot(m->GetPos(0) + Vec3f(0, 1, c.barNodeZ), QUAT_NULL);
    barNode->Changed();
    barNode->Update();
    bar.node = NodeOf("BARNODE")->GetNodeHdl();
    m->SetTotalSpeed(Vec3f(0, 0, c.speed));
    m->SetCurrentRope(nullptr);
    command = PCommand_K();
    command.buttons[PCommand_K::CONTEXT_USE].timeSincePress = c.sincePress;
    m->timeInState = c.inState;
    EXPECT_EQ(PST_TOOLS_CanGrabPole(m, command, c.window), c.caught) << c.what;
    EXPECT_EQ(m->currentRope, c.caught ? &bar : nullptr) << c.what;
  }
}

TEST_F(Supports, AGrabMovesUnderTheBarAndAJumpOffCatchesTheSameBarOnlyAfterAFifthOfASecond) {
  PolylineRope bar{{Vec3f(-1, 3, -1), Vec3f(1, 3, -1)}};
  bar.type = POLE;
  objects.ropes = {&bar};
  m->SetCurrentRope(&bar);
  EXPECT_EQ(First(POLEGRAB), POLEGRAB);
  ExpectVecNear(m->statePoint, Vec3f(0, 2.5f, -1), "under the bar by the drop");
  EXPECT_EQ(At(POLEGRAB, m->linkDuration + 0.01f), POLELOOP);
  ExpectVecNear(m->GetPos(0), Vec3f(0, 2.5f, -1), "at the hanging point");

  EXPECT_EQ(First(POLEJUMP), POLEJUMP);
  EXPECT_EQ(m->currentRope, nullptr) << "let go";
  EXPECT_GT(m->totalSpeed.y, 0.0f);
  // The bar back within reach: not before 0.2 s in the air.
  const Vec3f grip = PST_TOOLS_PoleGripPoint(m);
  bar.points = {grip + Vec3f(-1, 0, 0.05f), grip + Vec3f(1, 0, 0.05f)};
  m->DisableFlag(kOnGround);
  // Both calls see a fresh press made after the jump began (0.15 - 0.05 = 0.1 s into it), with the
  // bar 0.05 from the grip. The wait of 0.2 s is thus what refuses the catch at 0.15 and allows it
  // at 0.25.
  command.buttons[PCommand_K::CONTEXT_USE].timeSincePress = 0.05f;
  EXPECT_EQ(At(POLEJUMP, 0.15f), POLEJUMP);
  EXPECT_EQ(At(POLEJUMP, 0.25f), POLEGRAB);
  EXPECT_EQ(m->currentRope, &bar);
  // Landing ends the jump.
  m->SetCurrentRope(nullptr);
  command = PCommand_K();
  command.buttons[PCommand_K::CONTEXT_USE].timeSincePress = 5.0f;
  OnGround(NodeOf("FLOOR"));
  EXPECT_EQ(At(POLEJUMP, 0.3f), WAIT);
  EXPECT_EQ(Landings(), 1);
}

// The swing's windows, on an animated creature whose swing (55) opens its
// hit window from 0.2 to 0.4 s.
class PoleSwing : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(creature.Ready());
    m = creature.m;
    bar.type = POLE;
    services.ropes = {&bar};
    m->SetCurrentRope(&bar);
    m->ropeAbscissa = 0.5f;
    m->timeInState = 0.0f;
    Run(POLELOOP, true);
  }
  MOVE_STATES Run(MOVE_STATES s, bool first = false) {
    // The state function is called straight from the table with a step of 0.05 s. Nothing around
    // it runs, so the current state, the last state and the first-frame mark must be set here; a
    // change of state shows in currentState.
    m->currentState = m->lastRunState = s;
    m->isFirstFrame = first ? 1 : 0;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, 0.05f, command);
    return m->currentState;
  }
  MOVE_STATES At(float animTime) {
    // The animation's time and the state's time are separate: animTime decides whether the window
    // is open, while the state only ages by 0.05 s per call.
    creature.At(animTime);
    m->timeInState += 0.05f;
    return Run(POLELOOP);
  }
  AnimatedCreature creature{{{55, 1.0f}, {56, 0.5f}}, {{55, 0.2f, 0.4f}}};
  RopeServices services;
  PolylineRope bar{{Vec3f(-2, 3, 0), Vec3f(2, 3, 0)}};
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

TEST_F(PoleSwing, AJumpPressedOutsideTheWindowJumpsAtTheNextWindow) {
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(At(0.05f), POLELOOP);
  // The button is let go before the window opens, so the jump at 0.3 has to come from the press
  // remembered from 0.05.
  command = PCommand_K();
  EXPECT_EQ(At(0.1f), POLELOOP) << "kept, outside the window";
  EXPECT_EQ(At(0.3f), POLEJUMP);
}

TEST_F(PoleSwing, TheStickAgainstTheFacingTurnsOnlyInsideTheWindowAndTheTurnFacesTheOtherWay) {
  Vec3f before = m->nodePtr->GetRotInWorld() * VEC3F_FRONT;
  command.moveDir = -before;
  EXPECT_EQ(At(0.1f), POLELOOP);
  before = m->nodePtr->GetRotInWorld() * VEC3F_FRONT;
  command.moveDir = -before;
  EXPECT_EQ(At(0.3f), POLETURN);
  m->timeInState = 0.0f;
  Run(POLETURN, true);
  m->isLeaving = 1;
  Run(POLETURN);
  m->isLeaving = 0;
  ExpectVecNear(m->nodePtr->GetRotInWorld() * VEC3F_FRONT, -before, "hangs facing the other way");
}

// ---------------------------------------------------------------- balls

class Balls : public Supports {
 protected:
  void SetUp() override {
    Supports::SetUp();
    ball.centre = Vec3f(0, 1, 0);
    ball.node = NodeOf("PAD")->GetNodeHdl();
    objects.balls = {&ball};
  }
  FakeBall ball;
};

TEST_F(Balls, NoLandingWithinASecondOfLeavingABallAndOnlyForAPlayer) {
  // sinceBall is the time since BALLWALKING, with -1 for never. Half a second is too soon and 1.5
  // is enough.
  struct Case {
    const char* what;
    bool player;
    float sinceBall;
    bool accepts, lands;
  } cases[] = {
      {"never on a ball", true, -1, true, true},
      {"0.5 s after leaving one", true, 0.5f, true, false},
      {"1.5 s after leaving one", true, 1.5f, true, true},
      {"the ball refuses", true, -1, false, false},
      {"a computer creature", false, -1, true, false},
  };
  for (const Case& c : cases) {
    Player(c.player);
    m->timeSinceState[BALLWALKING] = c.sinceBall;
    ball.accepts = c.accepts;
    // The handle is emptied first because a successful test is what binds the ball: it has to be
    // set exactly when the answer is yes.
    m->ballMover = BaseObject_KHdl();
    EXPECT_EQ(PST_DoesLandBall(m), c.lands) << c.what;
    EXPECT_EQ(m->ballMover.IsNull(), !c.lands) << c.what;
  }
}

TEST_F(Balls, TheWalkingAnimationFollowsTheBallsMotionAgainstTheFacingAndAStoppedBallShowsTheStand) {
  ASSERT_TRUE(PST_DoesLandBall(m));
  // The creature faces +z.
  struct Case {
    const char* what;
    Vec3f speed;
    float rolling;
    long index, anim;
  } cases[] = {
      {"along the facing", Vec3f(0, 0, 1), 1.0f, 0, 409},
      {"against it", Vec3f(0, 0, -1), 1.0f, 4, 413},
      {"to one side", Vec3f(-1, 0, 0), 1.0f, 2, 411},
      {"to the other", Vec3f(1, 0, 0), 1.0f, 6, 415},
      {"stopped, moving a little", Vec3f(0, 0, -1), 0.05f, 4, 408},
      {"still", Vec3f(0, 0, 0.05f), 0.0f, -1, 408},
  };
  // The index counts eighths of a turn from the facing: 0 ahead, 2 and 6 to the sides, 4 behind,
  // and -1 when the ball hardly moves. While it rolls the animation is 409 + index, so 4 gives
  // 413. A rolling speed of 0.05 gives the standing 408 although the index is still 4.
  for (const Case& c : cases) {
    ball.speed = c.speed;
    ball.rollingSpeed = c.rolling;
    EXPECT_EQ(PST_TOOLS_GetBallAnimation(m), c.index) << c.what;
    m->currentAnim = 0;
    First(BALLWALKING);
    At(BALLWALKING, 0.5f);
    EXPECT_EQ(m->currentAnim, c.anim) << c.what;
  }
}

TEST_F(Balls, TheHopLandsOnTheTopOfTheBallWhichTakesTheCreatureAndGivesItBackOnLeaving) {
  ASSERT_TRUE(PST_DoesLandBall(m));
  EXPECT_EQ(First(LANDBALL), LANDBALL);
  EXPECT_EQ(m->currentAnim, 426);
  EXPECT_EQ(ball.companion, NodeOf("C")->GetNodeHdl());
  EXPECT_EQ(At(LANDBALL, m->linkDuration + 0.01f), LANDBALLEND);
  ExpectVecNear(m->GetPos(0), Vec3f(0, 2, 0), "on the top of the resting ball");
  EXPECT_EQ(First(LANDBALLEND), LANDBALLEND);
  EXPECT_EQ(m->currentAnim, 427);
  EXPECT_EQ(At(LANDBALLEND, 0.01f), BALLWALKING);
  EXPECT_EQ(ball.rider, m);
  EXPECT_FALSE(NodeOf("C")->GetFlag() & Node_K::NF_COLLIDABLE);
  // Leaving gives the ball back: one unset follows the one set, the tilt returns to 0 and the link
  // to the ball's node is dropped.
  Leave(LANDBALLEND);
  EXPECT_EQ(ball.calls, std::vector<std::string>({"set", "unset"}));
  EXPECT_EQ(m->tiltToGround, 0.0f);
  EXPECT_TRUE(m->GetInteractionNode().IsNull());

  // DASH boosts the ball.
  First(BALLWALKING);
  command.buttons[PCommand_K::DASH].pressed = 1;
  At(BALLWALKING, 0.1f);
  EXPECT_EQ(ball.calls.back(), "turbo");
}

TEST_F(Balls, WithMorePlayersTheRiderStaysOnAndAVanishedBallSendsItToWaitWithoutTheCleanUp) {
  GameWithPlayers players;
  // The fixture's set of players is handed over to the new answers; otherwise the creature would
  // no longer count as a player in them.
  players.players = services.players;
  ASSERT_TRUE(PST_DoesLandBall(m));
  First(BALLWALKING);
  command.buttons[PCommand_K::JUMP].pressed = 1;
  command.buttons[PCommand_K::JUMP].held = 1;
  // Only the count changes between the two calls: the same JUMP, pressed and held, is refused with
  // two players and taken with one.
  players.playerCount = 2;
  EXPECT_EQ(At(BALLWALKING, 0.5f), BALLWALKING) << "two players: no jump off";
  players.playerCount = 1;
  EXPECT_EQ(At(BALLWALKING, 0.5f), JUMP);

  // The ball goes: WAIT the next frame; leaving, nothing is asked of it.
  command = PCommand_K();
  First(BALLWALKING);
  ball.calls.clear();
  objects.balls = {nullptr};
  EXPECT_EQ(At(BALLWALKING, 0.5f), WAIT);
  // WAIT is undone by hand so that leaving can be played as from the ride. It must drop the link
  // to the node without a call on the ball that is gone.
  m->currentState = BALLWALKING;
  m->SetInteractionNode(ball.node);
  Leave(BALLWALKING);
  EXPECT_EQ(m->currentState, BALLWALKING) << "the leaving call changes no state";
  EXPECT_TRUE(m->GetInteractionNode().IsNull());
  EXPECT_TRUE(ball.calls.empty());
}

}  // namespace

}  // namespace supportstatestest
