// The creature behaviours that answer animation and volume messages: the
// animation change, footsteps by state and ground (each with its own
// variant and pitch, silent at the start of a walk), footprints fading off
// their source ground, the weapon trail's two bones, and the teleport zones
// (the player's checkpoint, the carried object told, computers never sent
// by the executing zone).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/Node_K.h"
#include "game/characters/FootPrints_G.h"
#include "game/characters/Player_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "tests/support/CreatureStateKit.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/RecordingSoundManager.h"

namespace creaturebehaviorstest {

namespace {

// The param Get sends when a test gives none. The carried-object test compares the relayed
// message's param with it exactly, so sender and check must share this one constant.
constexpr float kNoValue = -1612.0f;

// Compares by component within 1e-4, since positions that pass through node matrices need not come
// back bit for bit.
void ExpectNear(const Vec3f& got, const Vec3f& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// The helpers read c and m at each call, so a test can point both at another creature, as the
// player tests do, and the same Get, Do and Pending then act on that one.
class CreatureBehaviors : public StartedGameLayerFixture {
 protected:
  // The base set-up runs first because everything below is made through the started layer's
  // managers. The mover is the one the creature already owns, not a second object.
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    c = Make<Creatures_G>("Creatures_G");
    ASSERT_NE(c, nullptr);
    m = dynamic_cast<CreaturesMove_G*>(c->GetObjectMove().GetPtr());
    ASSERT_NE(m, nullptr);
    skel = dynamic_cast<Skel_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("Skel_K")));
    ASSERT_NE(skel, nullptr);
    bones = std::make_unique<BoneNode_K[]>(4);
    sounds.emplace();
  }
  // Undoes SetUp in reverse: the recorder and the bones go while the game layer still stands, and
  // the layer stops last.
  void TearDown() override {
    sounds.reset();
    bones.reset();
    StartedGameLayerFixture::TearDown();
  }
  // Makes an agent of the named class on a fresh node of its own. It returns null when the class
  // does not yield a T, so callers assert the result before using it.
  template <class T>
  T* Make(const char* cls) {
    auto* a = dynamic_cast<T*>(Sm()->NewAgent(cls).GetPtr());
    if (!a) return nullptr;
    Node_KHdl node(gData.ClassMgr->NewObject("Node_K"));
    a->UseNode(node);
    return a;
  }
  // An animation message of the previous frame, raised with a bone and
  // skeleton (when `bone` is set); its index.
  float Registered(int id, bool bone = true, uint32_t param2 = 0) {
    // Fills the next free slot of the array being written. Tests follow a fixed order: Registered,
    // then Raise, then Get with the returned index.
    AnimationManager_K* anims = gData.AnimationMgr;
    RegMessage_K& r = anims->GetRegMessage()[*anims->GetRegMessageNb()];
    // The slot may still hold an earlier message, so it is cleared first; otherwise a message
    // registered without a bone could keep an old one.
    r = RegMessage_K();
    r.message.id = id;
    r.message.param2 = param2;
    r.node = c->GetNode().GetPtr();
    if (bone) {
      // The slot number picks the bone, so two feet registered in a row get different bones, and
      // the modulo keeps the index inside the array of four.
      r.bone = &bones[*anims->GetRegMessageNb() % 4];
      r.skel = skel;
    }
    // The count goes up after it is read, so the result is the slot just filled. It is a float
    // because the message param that carries it is one.
    return static_cast<float>((*anims->GetRegMessageNb())++);
  }
  // Makes the registered messages those of the frame played.
  void Raise() { gData.AnimationMgr->SwapMsgArray(); }
  // The creature gets the message now.
  void Get(int id, float param = kNoValue, Agent_K* from = nullptr) {
    c->Receive(id, from ? BaseObject_KHdl(from->GetHandle()) : BaseObject_KHdl(), param);
  }
  // Runs the behaviour's do-step when its wait test holds; false when not.
  bool Do(long (Creatures_G::*b)(behavior_state_type, ABC_Behavior*)) {
    // Takes the behaviour through one pass as a runtime would. Swapping first turns the messages
    // received by Get into the current ones, which the wait test reads and Pending counts
    // afterwards.
    c->SwapMessageList();
    // Zero from the wait step means the behaviour was not triggered. The do-step must not run
    // then, and tests see it as a failed ASSERT_TRUE.
    if ((c->*b)(BS_STEP_WAIT, Record(b)) == 0) return false;
    (c->*b)(BS_STEP_DO, Record(b));
    return true;
  }
  // Finds the creature's own record for this method, so both steps work on the same record.
  ABC_Behavior* Record(long (Creatures_G::*b)(behavior_state_type, ABC_Behavior*)) {
    return c->GetBehavior(Behavior_K(b));
  }
  // Counts what is left in the current list. After Do, 0 means the behaviour consumed the message
  // and 1 means it left it there.
  long Pending(int id) const {
    long n = 0;
    for (const ABC_Message* msg = c->GetCurrentMessages(); msg; msg = msg->next) n += msg->id == id;
    return n;
  }
  // Keeps the play calls alone, since the recorder also logs others such as pitch. The copy stays
  // valid when the log is cleared.
  std::vector<RecordingSoundManager::Call> Plays() const {
    std::vector<RecordingSoundManager::Call> out;
    for (const auto& call : sounds->calls)
      if (call.op == "play") out.push_back(call);
    return out;
  }

  std::optional<RecordingSoundManager> sounds;
  Creatures_G* c = nullptr;
  CreaturesMove_G* m = nullptr;
  Skel_K* skel = nullptr;
  std::unique_ptr<BoneNode_K[]> bones;
};

// Truncation goes toward zero, so -3.7 gives -3 where rounding down would give -4. NaN and 3e10,
// which is beyond an int32, change nothing: they expect the -3 left by the row before, so the
// order of the rows matters.
TEST_F(CreatureBehaviors, AnAnimationChangeTakesTheTruncatedValueAndKeepsTheMessage) {
  struct Case {
    float value;
    int32_t anim;
  } cases[] = {{12.9f, 12}, {-3.7f, -3}, {std::numeric_limits<float>::quiet_NaN(), -3}, {3e10f, -3}};
  m->currentAnim = 5;
  for (const Case& k : cases) {
    Get(199, k.value);
    ASSERT_TRUE(Do(&Creatures_G::AnimChange));
    EXPECT_EQ(m->currentAnim, k.anim) << k.value;
    EXPECT_EQ(Pending(199), 1) << "left to the runtime";
    // The behaviour keeps its message, so without this flush the next row would count two.
    c->FlushEveryMessage(199);
  }
}

// Each row gives the lowest sound id and the number of variants. The wall climb, ball and raft
// rows stand on material 1, which is water for a runner, to show that these states win over the
// ground.
TEST_F(CreatureBehaviors, EachFootstepPlaysItsStatesOrGroundsSoundWithItsOwnVariantAndPitch) {
  struct Case {
    const char* what;
    MOVE_STATES state;
    uint32_t material, kind;
    long first, count;
  } cases[] = {
      {"plain ground", WAIT, 0, 0, 49, 3},       {"water", RUN, 1, 0, 61, 3},
      {"material 2", RUN, 2, 0, 55, 3},          {"material 10 as 2", RUN, 10, 0, 55, 3},
      {"material 3", RUN, 3, 0, 64, 3},          {"material 4", RUN, 4, 0, 52, 3},
      {"material 5", RUN, 5, 0, 58, 3},          {"material 6", RUN, 6, 0, 70, 3},
      {"material 7", RUN, 7, 0, 67, 3},          {"material 8", RUN, 8, 0, 73, 3},
      {"sticky ground", RUN, 0, 6, 78, 1},       {"skid ground", RUN, 9, 5, 79, 1},
      {"a wall climb", WALLCLIMBMOVE, 1, 0, 80, 3}, {"a ball", BALLWALKING, 1, 0, 83, 3},
      {"the raft", RAFT, 1, 0, 97, 1},
  };
  for (const Case& k : cases) {
    m->currentState = k.state;
    // Well past the short silence at the start of a walk, so that no step is dropped for its
    // timing.
    m->timeInState = 1.0f;
    // The material sits from bit 18 and the kind from bit 22, which leaves the material four bits.
    // Skid ground, material 9 and kind 5, gives 0x240000 | 0x1400000 = 0x1640000.
    m->groundFlags = (k.material << 18) | (k.kind << 22);
    sounds->calls.clear();
    std::set<long> ids;
    std::set<float> pitches;
    for (int i = 0; i < 12; ++i) {
      // Two feet in one frame: two sounds.
      const float left = Registered(196), right = Registered(196);
      // Both feet are registered before this single swap, so they belong to the same frame.
      Raise();
      Get(196, left);
      Get(196, right);
      ASSERT_TRUE(Do(&Creatures_G::CheckFootOnGround));
      EXPECT_EQ(Pending(196), 0) << k.what;
    }
    const auto plays = Plays();
    // Twelve rounds of two feet make 24 plays, enough for each of three variants to turn up.
    ASSERT_EQ(plays.size(), 24u) << k.what;
    for (const auto& call : sounds->calls) {
      if (call.op == "play") {
        ids.insert(call.soundId);
        EXPECT_EQ(call.flags, 15u);
        EXPECT_NE(call.bone, nullptr) << "at the foot's bone";
      } else if (call.op == "pitch") {
        EXPECT_GE(call.value, 0.8f);
        EXPECT_LE(call.value, 1.0f);
        pitches.insert(call.value);
      }
    }
    EXPECT_EQ(static_cast<long>(ids.size()), k.count) << k.what;
    // The set is ordered, so its first element is the lowest id played.
    EXPECT_EQ(*ids.begin(), k.first) << k.what;
    // One pitch per round would give at most 12 different values in 24 plays, so more than 12
    // shows that the two feet of a frame do not share one.
    EXPECT_GT(pitches.size(), 12u) << k.what << ": a pitch for each";
  }
}

TEST_F(CreatureBehaviors, AStepAtTheStartOfAWalkIsSilentButConsumedAndAStepMessagePlaysOnTheNode) {
  m->currentState = WALK;
  m->groundFlags = 0;
  // Silent at 0.1 s and audible at 0.2 s below: the two halves of the test bracket the limit
  // without fixing its exact value.
  m->timeInState = 0.1f;
  Raise();
  Get(196, Registered(196));
  Raise();
  Get(235);
  ASSERT_TRUE(Do(&Creatures_G::CheckFootOnGround));
  EXPECT_TRUE(Plays().empty());
  // Silent steps must still be consumed, or they would sound late once the walk has gone on long
  // enough.
  EXPECT_EQ(Pending(196) + Pending(235), 0);

  m->timeInState = 0.2f;
  Get(235);
  // A foot message without a bone plays nothing.
  const float bare = Registered(196, false);
  Raise();
  Get(196, bare);
  ASSERT_TRUE(Do(&Creatures_G::CheckFootOnGround));
  const auto plays = Plays();
  // Two messages were sent but one sound is expected. Its null bone shows that it came from 235,
  // and its id lies among the plain ground's 49 to 51.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].bone, nullptr);
  EXPECT_GE(plays[0].soundId, 49);
  EXPECT_LE(plays[0].soundId, 51);
}

TEST_F(CreatureBehaviors, AFootOnARopeTakesTheRopesStepSound) {
  // A rope that finds no position, there only to supply its step sound.
  struct Rope : CreatureRope_G {
    bool GetNearestRopeInfos(const Vec3f&, ColRopeInfo_G&, bool, Vec3f*, float) override { return false; }
    bool GetRopePos(float, ColRopeInfo_G&, float) override { return false; }
  } rope;
  rope.stepSound = 44;
  m->currentRope = &rope;
  // This state alone would play a sound from 80 on, so hearing 44 shows that the rope goes before
  // the state.
  m->currentState = WALLCLIMBMOVE;
  const float foot = Registered(196);
  Raise();
  Get(196, foot);
  ASSERT_TRUE(Do(&Creatures_G::CheckFootOnGround));
  // The rope is a local, so the mover lets go of it before any assertion can leave the test.
  m->currentRope = nullptr;
  ASSERT_EQ(Plays().size(), 1u);
  EXPECT_EQ(Plays()[0].soundId, 44);
}

TEST_F(CreatureBehaviors, FootprintsFadeOffTheirSourceGroundAndAlwaysTakeOnPrintingGround) {
  auto* prints = dynamic_cast<FootPrints_G*>(ResolveHandle_K(Sm()->GetSingleton(ScriptManager_G::kFootPrints)));
  ASSERT_NE(prints, nullptr);
  struct Case {
    const char* what;
    float since;
    uint32_t printClass;
    bool bone;
    bool prints;
    float alpha;
  } cases[] = {
      {"2.5 s off the source ground", 2.5f, 0, true, true, 0.5f},
      {"just off it", 0.5f, 0, true, true, 0.9f},
      {"5 s off it", 5.0f, 0, true, false, 0},
      {"never on it (a computer creature)", -1.0f, 0, true, false, 0},
      {"never on it, printing ground", -1.0f, 1, true, true, 1.0f},
      {"5 s off it, printing ground", 5.0f, 1, true, true, 1.0f},
      {"standing on the source ground", 0.0f, 2, true, false, 0},
      {"a message without its bone", 2.5f, 1, false, false, 0},
  };
  for (const Case& k : cases) {
    // Empties the earlier rows' prints, so the size below counts this row's alone and parts[0] is
    // its own.
    prints->parts.Flush();
    m->footprintTime = k.since;
    m->groundFlags = static_cast<uint64_t>(k.printClass) << 28;
    const float msg = Registered(197, k.bone);
    Raise();
    Get(197, msg);
    ASSERT_TRUE(Do(&Creatures_G::CheckFootPrintOnGround)) << k.what;
    EXPECT_EQ(Pending(197), 0) << k.what;
    ASSERT_EQ(prints->parts.GetSize(), k.prints ? 1 : 0) << k.what;
    if (!k.prints) continue;
    EXPECT_NEAR(prints->parts[0].startAlpha, k.alpha, 1e-5f) << k.what;
    EXPECT_FLOAT_EQ(prints->parts[0].size, 0.016f);
    EXPECT_FLOAT_EQ(prints->parts[0].lifetime, 4.0f);
  }
}

// Message 182 sets the first bone and 184 the second, while 183 and 185 clear them. Losing one
// bone is enough to turn the trail off.
TEST_F(CreatureBehaviors, TheWeaponTrailShowsOnlyWithBothBonesInEitherOrder) {
  const auto send = [&](int id) {
    const float msg = Registered(id, true, 7);
    Raise();
    Get(id, msg);
    ASSERT_TRUE(Do(&Creatures_G::FX_WeaponBlur));
    c->FlushEveryMessage(id);
  };
  // Each round ends with both bones cleared. Otherwise the second round's first message would find
  // the other bone still set and show the trail too early.
  for (bool firstFirst : {true, false}) {
    send(firstFirst ? 182 : 184);
    EXPECT_EQ(c->WeaponTrail.on, 0) << firstFirst;
    send(firstFirst ? 184 : 182);
    EXPECT_EQ(c->WeaponTrail.on, 1) << firstFirst;
    EXPECT_EQ(c->WeaponTrail.extra, 7u);
    send(183);
    EXPECT_EQ(c->WeaponTrail.on, 0);
    EXPECT_EQ(c->WeaponTrail.firstBone, nullptr);
    send(185);
    EXPECT_EQ(c->WeaponTrail.secondBone, nullptr);
  }
  EXPECT_NE(c->WeaponBlurData.GetPtr(), nullptr) << "the trail's display made once";
}

class TeleportZones : public CreatureBehaviors {
 protected:
  // The zone's destination is the volume's child node. The volume's own node is never moved, so
  // the child's translation is also the world position the tests expect.
  void SetUp() override {
    CreatureBehaviors::SetUp();
    volume = Make<Agent_K>("Agent_K");
    ASSERT_NE(volume, nullptr);
    Node_KHdl target(gData.ClassMgr->NewObject("Node_K"));
    target.GetPtr()->SetTranslation(Vec3f(5, 1, -2));
    target.GetPtr()->Changed();
    volume->GetNode().GetPtr()->AddSon(target, false, true);
    volume->GetNode().GetPtr()->InitNode(false);
  }
  Agent_K* volume = nullptr;
};

TEST_F(TeleportZones, APlayerEnteringAVolumeTakesItsChildAsCheckpointAndGoesThere) {
  auto* player = Make<Player_G>("Player_G");
  ASSERT_NE(player, nullptr);
  // From here the helpers send to and run the player instead of the creature made in SetUp.
  c = player;
  m = dynamic_cast<CreaturesMove_G*>(player->GetObjectMove().GetPtr());
  ASSERT_NE(m, nullptr);
  Get(165, kNoValue, volume);
  ASSERT_TRUE(Do(&Creatures_G::EnterTeleportZone));
  ExpectNear(player->CheckPointPos, Vec3f(5, 1, -2));
  EXPECT_EQ(player->CheckPointPending, 1);
  EXPECT_EQ(m->currentState, CHECKPOINT);
  EXPECT_EQ(Pending(165), 0);
}

TEST_F(TeleportZones, ACarriedObjectIsToldOfTheZoneWithoutThePlayerBeingMoved) {
  RecordingObjectServices objects;
  auto* player = Make<Player_G>("Player_G");
  auto* carried = Make<Creatures_G>("Creatures_G");
  ASSERT_TRUE(player && carried);
  c = player;
  m = dynamic_cast<CreaturesMove_G*>(player->GetObjectMove().GetPtr());
  m->SetCarrying(ObjectThrow_KHdl(carried->GetObjectMove().GetPtr()->GetHandle()));
  const MOVE_STATES before = m->currentState;
  Get(166, kNoValue, volume);
  ASSERT_TRUE(Do(&Creatures_G::EnterTeleportZone));
  long told = 0;
  // Reads the incoming list, not the current one, because the carried creature never swaps its
  // lists here.
  for (const ABC_Message* msg = carried->GetIncomingMessages(); msg; msg = msg->next)
    told += msg->id == 166 && msg->param == kNoValue;
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(objects.drops.empty()) << "it stays carried";
  EXPECT_EQ(m->currentState, before);
  EXPECT_EQ(Pending(166), 1) << "166 is not consumed here";
  // With the volume's placing too, the player lets it go instead.
  c->FlushEveryMessage(166);
  // The flushed 166 is sent again together with 165, so a single pass sees both messages.
  Get(165, kNoValue, volume);
  Get(166, kNoValue, volume);
  ASSERT_TRUE(Do(&Creatures_G::EnterTeleportZone));
  EXPECT_EQ(objects.drops.size(), 1u);
}

TEST_F(TeleportZones, AComputerCreatureIsPlacedByTheEnteringZoneButNeverByTheExecutingOne) {
  Get(167, kNoValue, volume);
  ASSERT_TRUE(Do(&Creatures_G::ExecuteTeleportZone));
  EXPECT_EQ(Pending(167), 0);
  // The creature is still at the origin, away from the target at (5, 1, -2), so the placing
  // checked below can only come from message 165.
  ExpectNear(c->GetNode().GetPtr()->GetWorldTranslation(), Vec3f(0, 0, 0));
  Get(165, kNoValue, volume);
  ASSERT_TRUE(Do(&Creatures_G::EnterTeleportZone));
  ExpectNear(c->TeleportPos, Vec3f(5, 1, -2));
  ExpectNear(m->GetPos(0), Vec3f(5, 1, -2));
}

}  // namespace

}  // namespace creaturebehaviorstest
