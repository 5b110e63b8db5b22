// The creature mover's data and small operations: its start-up and reset,
// the placements, the speed and facing setters, the cut-scene hand-over,
// burning and the handles it keeps alive.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Object_K.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/CreatureStateKit.h"
#include "tests/support/ObjectSystemScope.h"

namespace creaturesmoveplace_gtest {

namespace {

// Drives one creature mover, C, in a small loaded scene and checks the direct effect of single
// calls, without running its frame update. Each test puts the mover's public fields into a known
// state, makes the call, then reads back the node's world transform, the mover's fields and what
// the `game` and object-service doubles recorded. The table tests run their cases on the same
// mover, so every loop first puts back the state that the case before may have changed. A second
// body, T, lends its node to the carried object and to the home node handle.
constexpr float kTol = 1e-5f;

// Each component is checked on its own and without stopping the test, so one run reports every
// axis that is off. The tolerance is absolute and the same for positions and directions.
void ExpectVec(const Vec3f& got, const Vec3f& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
  EXPECT_NEAR(got.z, want.z, kTol) << what;
}

Quat Yaw(float a) { return Quat(0.0f, std::sin(a / 2), 0.0f, std::cos(a / 2)); }

// Answers that a chase mission runs.
class ChaseRunning : public CreatureMissionServices_G {
 public:
  // Installing happens in the constructor, so merely having an instance in scope switches the
  // chase on for the code under test.
  ChaseRunning() { Install(this); }
  // Null is installed on the way out, not whatever was there before, so these objects must not be
  // nested. Without this the installed pointer would outlive the object.
  ~ChaseRunning() override { Install(nullptr); }
  // The object's own address is what gets installed; destroying a copy would uninstall the
  // original, so copying is ruled out.
  ChaseRunning(const ChaseRunning&) = delete;
  ChaseRunning& operator=(const ChaseRunning&) = delete;
  // The mission pointer is optional: a caller that passes one gets null even for the active kind,
  // so a true answer here does not come with a mission object.
  bool IsMissionActive(long kind, MissionTemplate_G** mission) const override {
    if (mission) *mission = nullptr;
    return kind == 8;
  }
};

class CreaturesMovePlace : public CreatureFixture {
 protected:
  // The base fixture goes first because loading and the creature lookup rely on it. The fatal
  // assertions matter: when one fails here, googletest skips the test body, which would otherwise
  // use null pointers.
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 1, 0, 2), MoverBody("T", 0, 0, 0)}), nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    node = NodeOf("C");
  }
  // The carried object's mover, linked to the creature.
  ObjectThrow_K* GiveCarried() {
    // The class is made by its registered name and used through ObjectThrow_K. It is tied to T's
    // node before the creature receives its handle, so the creature never holds a carried mover
    // without a node.
    auto* carried = Make<ObjectThrow_K>("LodMove_K");
    carried->SetNodeObject(NodeOf("T")->GetNodeHdl(), 0);
    m->SetCarrying(ObjectThrow_KHdl(carried->GetHandle()));
    return carried;
  }

  CreaturesMove_G* m = nullptr;
  Node_K* node = nullptr;
};

TEST_F(CreaturesMovePlace, InitSetsTheCreaturesGroupBonesRayOffsetAndCollisionOptions) {
  EXPECT_EQ(m->GetGroup(), 8);
  EXPECT_EQ(m->GetSpareBoneId(), 17);
  EXPECT_EQ(m->GetClingBoneA(), 80);
  EXPECT_EQ(m->GetClingBoneB(), 76);
  EXPECT_FLOAT_EQ(m->GetObject_Ray_Add_Down(), 0.02f);
  // Masking with the same bits asks that all of them are set (bits 10, 11, 12, 18 and 19) while
  // leaving any other option free.
  EXPECT_EQ(m->GetFlag(0) & MoverLow(0xC1C00), MoverLow(0xC1C00));
  EXPECT_EQ(m->agentPtr, nullptr) << "made before it had a node";
  // The cached agent and node pointers are filled by this call, not by the start-up, which ran
  // before the mover had a node. Anything reading them earlier finds null.
  m->UpdateFastPtrs();
  EXPECT_EQ(m->agentPtr, agent);
  EXPECT_EQ(m->nodePtr, node);
  EXPECT_EQ(m->currentState, INIT);
  // -1 stands for a state that has not been current yet; 0 would mean that it is current or has
  // only just been left.
  EXPECT_EQ(m->timeSinceState[WAIT], -1.0f);
  EXPECT_EQ(m->framePos.x, 10000.0f);
  EXPECT_EQ(m->teleported, 1);
  EXPECT_FLOAT_EQ(m->reflexLimitAngle, 0.707f);
  EXPECT_FLOAT_EQ(m->GetReflexLimitAngle(), 0.707f);
}

TEST_F(CreaturesMovePlace, ResetBringsTheCreatureBackButKeepsItsLastCommand) {
  auto* datas = Make<ObjectDatas_K>("RecordingDatas_K");
  ASSERT_NE(datas, nullptr);
  node->SetObjectDatas(ObjectDatas_KHdl(datas->GetHandle()));
  // Two bits are set so that the check can tell a selective clear from a full one: 0xA must come
  // back as 0x8.
  datas->SetFlags(0x2 | 0x8);
  // Green and alpha are the components checked afterwards, since they start below 1 here; red is 1
  // already and would prove nothing.
  datas->SetDfltColor(Color{1, 0, 0, 0.5f});
  node->Hide(false);
  agent->classFlags |= 0x20000 | 0x40000;
  m->Deactivate();
  m->currentState = DEATHEND;
  m->watchSpeed = Vec3f(1, 0, 0);
  // With every bit set beforehand, the zero expected later shows that a reset spares no event,
  // unlike the clear at the end of a frame, which keeps some.
  m->eventFlags = ~0ull;
  m->timeSinceState[WAIT] = 3.0f;
  m->lastCommand.moveDir = Vec3f(0, 0, 1);
  // Only a non-null value is wanted. It does not point to a rope, so it may be compared and
  // overwritten but never followed.
  m->currentRope = reinterpret_cast<CreatureRope_G*>(m);

  m->Reset();
  EXPECT_EQ(node->GetFlag() & Node_K::NF_HIDDEN, 0u);
  EXPECT_EQ(datas->GetFlags(), 0x8u);
  EXPECT_EQ(datas->GetDfltColor().g, 1.0f);
  EXPECT_EQ(datas->GetDfltColor().a, 1.0f);
  EXPECT_EQ(agent->classFlags & (0x20000u | 0x40000u), 0u);
  EXPECT_TRUE(m->IsActive()) << "the agent was restored";
  EXPECT_EQ(m->currentState, INIT);
  EXPECT_EQ(m->lastRunState, INVALIDSTATE);
  ExpectVec(m->watchSpeed, VEC3F_NULL, "watched direction");
  EXPECT_EQ(m->eventFlags, 0u);
  EXPECT_EQ(m->timeSinceState[WAIT], -1.0f);
  EXPECT_EQ(m->currentRope, nullptr);
  // The start-up values must hold after a reset too, so the reset may not leave these members at
  // zero.
  EXPECT_FLOAT_EQ(m->GetObject_Ray_Add_Down(), 0.02f);
  EXPECT_EQ(m->GetClingBoneA(), 80);
  ExpectVec(m->lastCommand.moveDir, Vec3f(0, 0, 1), "the last command is kept");
}

TEST_F(CreaturesMovePlace, MarkHandlesKeepsTheDialogueGroupsAndCommandNodesAlive) {
  ClassManager_K& cm = scope->cm();
  // These two objects serve only as something with a handle; the test is about the handle being
  // marked, not about the class behind it.
  const BaseObject_KHdl dialog = Make<ObjectDatas_K>("RecordingDatas_K")->GetHandle();
  const BaseObject_KHdl pending = Make<ObjectDatas_K>("RecordingDatas_K")->GetHandle();
  m->currentDialogGroup = dialog;
  m->pendingDialogGroup = pending;
  m->homeNode = NodeOf("T")->GetNodeHdl();
  // Marks are cleared after the handles are stored and just before the call, so that each mark
  // found below was made by MarkHandles.
  cm.ClearMark();
  ASSERT_TRUE(m->MarkHandles());
  EXPECT_TRUE(cm.IsMarked(m->GetHandle()));
  EXPECT_TRUE(cm.IsMarked(dialog));
  EXPECT_TRUE(cm.IsMarked(pending));
  EXPECT_TRUE(cm.IsMarked(m->homeNode));
}

// One placement from a creature at (1, 0, 2) facing +z.
struct PlaceCase {
  const char* what;
  // Takes the mover by reference, so that a case can make several calls in a row.
  std::function<void(CreaturesMove_G&)> place;
  Vec3f pos;
  Vec3f front;
  uint8_t teleported;
  // Tells that a position alone is pending; the next byte tells the same for a position with a
  // rotation. In the cases below a future position sets the first, and a future position and
  // rotation sets only the second.
  uint8_t futurePosValid;
  uint8_t futurePosRotValid;
  // How many times the linked objects are moved during the case, counted from zero.
  long linkedMoves;
};

TEST_F(CreaturesMovePlace, Placements) {
  // Component of a unit vector at 45 degrees: from (1, 0, 2) to the target (1, 1, 3) the
  // difference is (0, 1, 1), which normalises to (0, 0.7071, 0.7071).
  const float r = std::sqrt(0.5f);
  const PlaceCase cases[] = {
      {"a plain position keeps the rotation and moves nothing linked",
       [](CreaturesMove_G& c) { c.SetMyPos(Vec3f(3, 1, 4), false, false, false); }, Vec3f(3, 1, 4), VEC3F_FRONT,
       0, 0, 0, 0},
      {"a teleport with linked objects", [](CreaturesMove_G& c) { c.SetMyPos(Vec3f(3, 1, 4), true, false, true); },
       Vec3f(3, 1, 4), VEC3F_FRONT, 1, 0, 0, 1},
      {"position and rotation at once, the rotation normalised",
       [](CreaturesMove_G& c) {
         Quat q = Yaw(1.5707963f);
         // Stretches the unit quaternion to length 2 without changing the turn it stands for, so
         // the expected unit front shows the normalising.
         q.x *= 2; q.y *= 2; q.z *= 2; q.w *= 2;
         c.SetMyPosAndRot(Vec3f(0, 2, 0), q, false, false, false);
       },
       Vec3f(0, 2, 0), Vec3f(1, 0, 0), 0, 0, 0, 0},
      {"facing a target turns in three dimensions and keeps the position",
       [](CreaturesMove_G& c) { c.SetMyPositionToFaceNow(Vec3f(2, 0, 2), true, false); }, Vec3f(1, 0, 2),
       Vec3f(1, 0, 0), 0, 0, 0, 1},
      {"facing a target above", [](CreaturesMove_G& c) { c.SetMyPositionToFaceNow(Vec3f(1, 1, 3), false, false); },
       Vec3f(1, 0, 2), Vec3f(0, r, r), 0, 0, 0, 0},
      {"facing its own position leaves the rotation",
       [](CreaturesMove_G& c) { c.SetMyPositionToFaceNow(Vec3f(1, 0, 2), false, false); }, Vec3f(1, 0, 2),
       VEC3F_FRONT, 0, 0, 0, 0},
      {"a future position is kept for the collision pass",
       [](CreaturesMove_G& c) { c.SetMyFuturePos(Vec3f(5, 0, 5), false); }, Vec3f(5, 0, 5), VEC3F_FRONT, 0, 1,
       0, 1},
      {"a future position and rotation",
       [](CreaturesMove_G& c) { c.SetMyFuturePosAndRot(Vec3f(5, 0, 5), Yaw(-1.5707963f), true); },
       Vec3f(5, 0, 5), Vec3f(-1, 0, 0), 1, 0, 1, 1},
      {"a placement after a future one clears both future bytes",
       [](CreaturesMove_G& c) {
         // Both kinds of future placement come first, so that the plain one has something to
         // clear. They also account for the two linked moves expected: the last call passes false
         // and adds none.
         c.SetMyFuturePosAndRot(Vec3f(5, 0, 5), QUAT_NULL, false);
         c.SetMyFuturePos(Vec3f(5, 0, 5), false);
         c.SetMyPos(Vec3f(6, 0, 6), false, false, false);
       },
       Vec3f(6, 0, 6), VEC3F_FRONT, 0, 0, 0, 2},
      {"the base reset of position and rotation moves the linked objects",
       [](CreaturesMove_G& c) { c.ResetPosAndRot(Vec3f(0, 0, 7), QUAT_NULL); }, Vec3f(0, 0, 7), VEC3F_FRONT, 0, 0,
       0, 1},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same pose. This has to come before the resets below, because a
    // placement writes the very bytes and counters that are checked.
    m->SetMyPosAndRot(Vec3f(1, 0, 2), QUAT_NULL, false, false, false);
    m->teleported = 0;
    m->watchSpeed = Vec3f(0, 0, 1);
    game.linkedMoves = 0;
    c.place(*m);
    ExpectVec(node->GetWorldTranslation(), c.pos, "position");
    // Comparing the turned front vector instead of the quaternion avoids a false failure between q
    // and -q, which are the same rotation.
    ExpectVec(node->GetRotInWorld() * VEC3F_FRONT, c.front, "front");
    EXPECT_EQ(m->teleported, c.teleported);
    EXPECT_EQ(m->futurePosValid, c.futurePosValid);
    EXPECT_EQ(m->futurePosRotValid, c.futurePosRotValid);
    EXPECT_EQ(game.linkedMoves, c.linkedMoves);
  }
  // Set again to a non-zero direction, as the cases above may have cleared it and the check would
  // then pass without the call doing anything.
  m->watchSpeed = Vec3f(0, 0, 1);
  m->SetMyPositionToFaceNow(Vec3f(9, 0, 9), false, false);
  ExpectVec(m->watchSpeed, VEC3F_NULL, "facing at once forgets the watched direction");
}

TEST_F(CreaturesMovePlace, ACheckPointReturnPlacesThePlayerAndWatchesItsFront) {
  // For a creature that is not a player the call must leave no pending placement. It is made
  // before MakePlayer, while that still holds.
  m->SetMyFuturePosAndRotToCheckPoint();
  EXPECT_EQ(m->futurePosRotValid, 0) << "not a player";
  MakePlayer(m);
  game.hasCheckPoint = true;
  game.checkPointPos = Vec3f(4, 0, 4);
  game.checkPointRot = Yaw(1.5707963f);
  // Gives the return something to cancel: a run force left over from before would otherwise go on
  // pushing the player at the checkpoint.
  m->SetRunForce(Vec3f(1, 0, 0));
  m->SetMyFuturePosAndRotToCheckPoint();
  ExpectVec(node->GetWorldTranslation(), Vec3f(4, 0, 4), "position");
  EXPECT_EQ(m->futurePosRotValid, 1);
  EXPECT_EQ(m->teleported, 1);
  ExpectVec(m->smoothRunForce, VEC3F_NULL, "run force");
  // The checkpoint's quarter turn makes its front +x, and that becomes the watched direction.
  ExpectVec(m->watchSpeed, Vec3f(1, 0, 0), "watched direction");
}

TEST_F(CreaturesMovePlace, HorizontalFacing) {
  Vec3f out;
  m->SetMyPosAndRot(Vec3f(1, 0, 2), Quat(0.0f, 0.0f, 0.0f, 1.0f), false, false, false);
  EXPECT_TRUE(m->GetPersoHDir(out));
  ExpectVec(out, VEC3F_FRONT, "level");
  // Pitched up by 30 degrees: the horizontal part, normalised.
  m->SetMyPosAndRot(Vec3f(1, 0, 2), Quat(VEC3F_FRONT, Vec3f(0, 0.5f, std::sqrt(0.75f))), false, false, false);
  // The pitched front is (0, 0.5, 0.866). Dropping the height leaves (0, 0, 0.866), which is
  // scaled back to length 1.
  EXPECT_TRUE(m->GetPersoHDir(out));
  ExpectVec(out, VEC3F_FRONT, "pitched");
  m->SetMyPosAndRot(Vec3f(1, 0, 2), Quat(VEC3F_FRONT, VEC3F_UP), false, false, false);
  // A vertical front has no horizontal part to normalise, so callers must look at the return value
  // before using the vector as a horizontal direction.
  EXPECT_FALSE(m->GetPersoHDir(out));
  ExpectVec(out, VEC3F_UP, "straight up keeps the vertical vector");
}

TEST_F(CreaturesMovePlace, SpeedSettersKeepTheirCopies) {
  // Only the fall is limited: -10 becomes -4 while x and z pass unchanged. The limited value must
  // reach all three places, or the mover and its base would disagree on the speed.
  m->SetTotalSpeed(Vec3f(1, -10, 2));
  ExpectVec(m->totalSpeed, Vec3f(1, -4, 2), "total speed");
  ExpectVec(m->totalSpeedCopy, Vec3f(1, -4, 2), "its copy");
  ExpectVec(m->GetSpeed(), Vec3f(1, -4, 2), "the base mover's speed");
  m->SetTotalSpeed(Vec3f(0, 6, 0));
  ExpectVec(m->GetSpeed(), Vec3f(0, 6, 0), "rising is not limited");
  // The height is left out of the horizontal speed: the square root of 3*3 + 4*4 is 5, whatever
  // the 7.
  m->SetVerySmoothEffectiveSpeed(Vec3f(3, 7, 4));
  EXPECT_FLOAT_EQ(m->horizSpeed, 5.0f);
  // Setting the force writes the previous and the smoothed value as well, so no smoothing from an
  // older force remains.
  m->SetRunForce(Vec3f(1, 2, 3));
  ExpectVec(m->prevRunForce, Vec3f(1, 2, 3), "previous run force");
  ExpectVec(m->smoothRunForce, Vec3f(1, 2, 3), "smoothed run force");
  m->SetEffectiveSpeed(Vec3f(0, 1, 0));
  ExpectVec(m->effectiveSpeed2, Vec3f(0, 1, 0), "effective speed copy");
  m->SetPositionToFace(Vec3f(3, 3, 3));
  EXPECT_EQ(m->faceTargetValid, 1);
  ExpectVec(m->watchSpeed, VEC3F_NULL, "facing a position forgets the watched direction");
  m->ClearPositionToFace();
  EXPECT_EQ(m->faceTargetValid, 0);
}

// A small direction some time after a large one, the creature facing +z.
struct WatchCase {
  const char* what;
  Vec3f large;
  // Seconds since the large direction was taken, written straight into the timer instead of
  // running frames.
  float after;
  Vec3f expect;
  float timer;
};

TEST_F(CreaturesMovePlace, WatchedDirectionChangesOnlyWhenClearOrKeptLongEnough) {
  // Its length is about 0.014, too short to replace the watched direction by itself; the elapsed
  // time or the creature's facing has to allow it.
  const Vec3f faint(0.01f, 0, 0.01f);
  const WatchCase cases[] = {
      {"0.1 s after, not facing it: unchanged", Vec3f(2, 0, 0), 0.1f, Vec3f(2, 0, 0), 0.1f},
      {"0.1 s after, already facing it: taken without a new start", Vec3f(0, 0, 3), 0.1f, faint, 0.1f},
      {"0.3 s after: taken", Vec3f(2, 0, 0), 0.3f, faint, 0.0f},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A large direction is taken at once and restarts the timer, which gives each case the same
    // starting point.
    m->SetWatchTotalSpeed(c.large);
    EXPECT_EQ(m->watchTimer, 0.0f);
    m->watchTimer = c.after;
    m->SetWatchTotalSpeed(faint);
    ExpectVec(m->watchSpeed, c.expect, "watched direction");
    // The timer tells the two accepted cases apart: taken because the creature already faces the
    // watched direction it stays at 0.1, taken after 0.3 s it goes back to 0.
    EXPECT_FLOAT_EQ(m->watchTimer, c.timer);
  }
}

// From walking along +x with the smoothed direction at (0.5, 0, 0.5).
struct WalkCase {
  const char* what;
  Vec3f to;
  // Expected blend after the call: 0 is a blend just started, 1 a finished one, and 0.3 the
  // untouched starting value.
  float blend;
  Vec3f from;
  uint8_t set;
};

TEST_F(CreaturesMovePlace, WalkDirectionBlending) {
  const WalkCase cases[] = {
      {"the opposite direction blends from itself", Vec3f(-1, 0, 0), 1.0f, Vec3f(-1, 0, 0), 1},
      {"a direction continuing the old one blends from the smoothed one", Vec3f(1, 0, 1), 0.0f, Vec3f(0.5f, 0, 0.5f),
       1},
      {"a change below 0.01 starts no blend", Vec3f(1.005f, 0, 0), 0.3f, Vec3f(9, 9, 9), 1},
      {"a short direction does not mark the direction set", Vec3f(0, 0, 0.05f), 1.0f, Vec3f(0, 0, 0.05f), 0},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    m->walkDir = Vec3f(1, 0, 0);
    m->walkDirSmoothed = Vec3f(0.5f, 0, 0.5f);
    // A value that no case would produce, so finding it afterwards proves that the blend start was
    // not written. In the case of a 0.005 change the blend also stays at 0.3, yet the new
    // direction is still stored.
    m->walkDirFrom = Vec3f(9, 9, 9);
    m->walkDirBlend = 0.3f;
    // Cleared so that a 1 can only come from the call; the 0.05 long direction must leave it at 0
    // although it is stored as the walk direction.
    m->walkDirSet = 0;
    m->SetWalkDirection(c.to);
    EXPECT_FLOAT_EQ(m->walkDirBlend, c.blend);
    ExpectVec(m->walkDirFrom, c.from, "blend start");
    ExpectVec(m->walkDir, c.to, "new direction");
    EXPECT_EQ(m->walkDirSet, c.set);
  }
}

TEST_F(CreaturesMovePlace, CollisionOffUntilSwitchedOnAgain) {
  node->EnableFlag(Node_K::NF_COLLIDABLE);
  // This is the mover's own byte. Nothing else runs in between here, but a frame update would also
  // set it back to 1.
  m->CollisionOff();
  EXPECT_EQ(m->collisionOn, 0);
  m->CollisionOn();
  EXPECT_EQ(m->collisionOn, 1);
}

// A cut-scene taking the creature out of play and giving it back.
struct HandOverCase {
  const char* what;
  bool player;
  MOVE_STATES from;
  bool carrying;
  bool chase;
  // State expected once the cut-scene has taken over; `back` is the one expected after play
  // resumes. A player in a chase goes from WALK to WAITRTC and stays there, so what it keeps is
  // the waiting state, not the walk.
  MOVE_STATES out;
  size_t drops;
  MOVE_STATES back;
};

TEST_F(CreaturesMovePlace, CutSceneHandOver) {
  const HandOverCase cases[] = {
      {"a walking creature waits for the cut-scene and drops what it carries", false, WALK, true, false, WAITRTC, 1,
       INIT},
      {"on a rope it keeps its state and what it carries", false, WAITROPE, true, false, WAITROPE, 0, INIT},
      {"on a ball", false, BALLWALKING, false, false, BALLWALKING, 0, INIT},
      {"a dead creature stays dead", false, DEATHEND, false, false, DEATHEND, 0, INIT},
      {"a dead player goes back to its checkpoint", true, DEATHEND, false, false, DEATHEND, 0, CHECKPOINT},
      {"a player back in play starts again", true, WALK, false, false, WAITRTC, 0, INIT},
      {"a player keeps its state during a chase", true, WALK, false, true, WAITRTC, 0, WAITRTC},
      {"a player on a rope keeps its state", true, WAITROPE, false, false, WAITROPE, 0, WAITROPE},
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingObjectServices objects;
    // Made only for the chase case and destroyed at the end of each pass, so the answer that a
    // chase is running cannot leak into the next case.
    std::optional<ChaseRunning> chase;
    if (c.chase) chase.emplace();
    game.players.clear();
    if (c.player) MakePlayer(m);
    // The answer whether this is a player is cached. Without forgetting it, a case would go by the
    // player list of the case before.
    m->isPlayerKnown = 0;
    m->SetCarrying(ObjectThrow_KHdl());
    if (c.carrying) GiveCarried();
    m->ForceCurrentState(c.from);
    // Emptied after the state is forced, so that only drops made by the hand-over itself are
    // counted.
    objects.drops.clear();
    node->Hide(false);
    m->StartMissionNonInteractiveState(true, true, true, true);
    EXPECT_EQ(m->currentState, c.out);
    EXPECT_EQ(objects.drops.size(), c.drops);
    EXPECT_EQ(node->GetFlag() & Node_K::NF_HIDDEN, 0u);
    // Takes away whatever is still carried, as on the rope, so the return to play is checked with
    // empty hands.
    m->SetCarrying(ObjectThrow_KHdl());
    node->Hide(false);
    m->StartMissionInteractiveState(true);
    EXPECT_EQ(m->currentState, c.back);
    // Being shown again on the return is checked for players only; the table says nothing about it
    // for computer creatures.
    if (c.player) {
      EXPECT_EQ(node->GetFlag() & Node_K::NF_HIDDEN, 0u);
    }
  }
}

TEST_F(CreaturesMovePlace, StoppingTheFireOfABurningPlayerPlaysItsEndAtOnce) {
  m->SetFireRunTime(0.0f);
  m->SetFireRunTime(2.0f);
  EXPECT_TRUE(game.effects.empty()) << "a creature that is not burning only stores the time";
  m->SetFireRunTime(0.0f);
  EXPECT_TRUE(game.effects.empty()) << "a burning creature that is not a player";
  MakePlayer(m);
  m->SetFireRunTime(2.0f);
  m->SetFireRunTime(0.0f);
  // The whole list is compared, so order counts, and it also shows that setting the time to 2
  // starts no effect by itself. The end is triggered by going from a running time to zero.
  EXPECT_EQ(game.effects, (std::vector<std::string>{"stop FX_Burn", "play FX_Burn_Stop 95 restart"}));
  EXPECT_EQ(m->fireRunTime, 0.0f);
}

TEST_F(CreaturesMovePlace, DeathFetchesThePlayerCacheFirst) {
  MakePlayer(m);
  // No frame runs in this test, so the death flag and the cached player answers must be right as
  // soon as the call returns.
  m->SetDead(true);
  EXPECT_EQ(m->isDead, 1);
  EXPECT_EQ(m->isPlayerKnown, 1);
  EXPECT_EQ(m->isPlayer, 1);
  EXPECT_EQ(m->GetPlayerId(), 0);
  m->SetDead(false);
  EXPECT_EQ(m->isDead, 0);
}

}  // namespace

}  // namespace creaturesmoveplace_gtest
