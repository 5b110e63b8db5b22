/*
 * Puts animated agents on the node of a PlayerScope and reads the outcome off the animation
 * player's slots and the sequence queue. SetUp loads a two-entry animation class under the names
 * of the node's object, which has to exist before an agent takes the node, as that is when the
 * agent finds its class and its players. NewAgent then changes the class flags and hands over the
 * node. The agents of one test share that node, so a loop that depends on the node's flag sets it
 * afresh in each round.
 */
#include "engine/agents/AnimatedAgent_K.h"

#include <gtest/gtest.h>

#include "engine/animation/SequenceMixAnim_K.h"
#include "tests/support/PlayerScope.h"

namespace animatedagent_kplayertest {

namespace {

// Shifts by 24, 16, 8 and 0, so the highest byte goes first: 0x01020304 is stored as 01 02 03 04,
// whatever the byte order of the machine.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

class AnimatedAgent_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.cm().RegisterClass("AnimatedAgent_K", "AnimatedMsgAgent_K", AnimatedAgent_K::NewObject);
    s.node->EnableFlag(AnimatedAgent_K::kAnimatedNode);
    idle = s.Anim("IDLE", 1.0f, Animation_K::AF_LOOP);
    walk = s.Anim("WALK", 1.0f);
    // The animation class of the node's object: ids 0 and 1.
    const Object_K* skin = s.node->GetObject();
    // The table is a count followed by pairs of animation id and name id, all of 32 bits: 4 + 2 *
    // 8 = 20 bytes here.
    std::vector<uint8_t> table;
    PutU32(table, 2);
    for (auto [id, name] : {std::pair{0u, "IDLE"}, std::pair{1u, "WALK"}}) {
      PutU32(table, id);
      PutU32(table, Name_K(name).id);
    }
    const Name_K res = s.cm().GetRecName(skin->GetHandle());
    // Load takes the cursor by address, so it gets a variable of its own and the vector's pointer
    // stays out of its reach.
    void* cursor = table.data();
    const void* oldLimit = s.cm().GetLoadLimit();
    // The limit is one past the table's last byte. The former limit is put back after the load,
    // since this one points into a local vector that dies with SetUp.
    s.cm().SetLoadLimit(table.data() + table.size());
    ASSERT_TRUE(s.anim().Load(skin->GetName(), res, &cursor));
    s.cm().SetLoadLimit(oldLimit);
    s.anim().UpdateLinks(skin->GetName(), res);
  }
  // The bits of clear go first, so a bit given in both arguments ends up set. The flags must be
  // final before UseNode, which picks the players by them. Returns null when the class manager
  // yields no AnimatedAgent_K.
  AnimatedAgent_K* NewAgent(uint32_t clear = 0, uint32_t set = 0) {
    auto* a = dynamic_cast<AnimatedAgent_K*>(s.agents().sm().NewAgent("AnimatedAgent_K").GetPtr());
    if (!a) return nullptr;
    a->classFlags = (a->classFlags & ~clear) | set;
    Node_KHdl n = s.node->GetNodeHdl();
    a->UseNode(n);
    return a;
  }

  PlayerScope s;
  Animation_K* idle = nullptr;
  Animation_K* walk = nullptr;
};

}  // namespace

// A queue needs a player below it: the two rows without a player expect no queue either, although
// their AF_SEQUENCE bit is left alone.
TEST_F(AnimatedAgent_KTest, TakesItsPlayersByItsClassFlagsAndTheNodes) {
  const struct {
    const char* what;
    uint32_t clear, set;
    bool animatedNode;
    bool player;
    const char* queue;  // null: none
  } cases[] = {
      {"a queue for slot 0", 0, 0, true, true, "SequenceAnim_K"},
      {"a queue per slot", 0, AnimatedAgent_K::AF_MIX_SEQUENCE, true, true, "SequenceMixAnim_K"},
      {"no queue", AnimatedAgent_K::AF_SEQUENCE, 0, true, true, nullptr},
      {"a class that plays none", AnimatedAgent_K::AF_PLAYS_ANIMATIONS, 0, true, false, nullptr},
      {"a node not animated", 0, 0, false, false, nullptr},
  };
  for (const auto& c : cases) {
    // The node is the same in every round, so the flag is written both ways; otherwise a row would
    // inherit the state of the one before.
    if (c.animatedNode)
      s.node->EnableFlag(AnimatedAgent_K::kAnimatedNode);
    else
      s.node->DisableFlag(AnimatedAgent_K::kAnimatedNode);
    AnimatedAgent_K* a = NewAgent(c.clear, c.set);
    ASSERT_NE(a, nullptr) << c.what;
    PlayAnim_K* p = a->GetPlayAnim().GetPtr();
    EXPECT_EQ(p != nullptr, c.player) << c.what;
    SequenceAnim_K* q = a->GetSequence().GetPtr();
    EXPECT_EQ(q != nullptr, c.queue != nullptr) << c.what;
    if (q) {
      // The class name tells the two queues apart. The pointer's type cannot, because a
      // SequenceMixAnim_K also comes back as a SequenceAnim_K.
      EXPECT_EQ(s.cm().GetClassName(q->GetHandle()), Name_K(c.queue)) << c.what;
      EXPECT_EQ(q->GetAgent().GetPtr(), a) << c.what;
      EXPECT_EQ(p->GetSequenceManager().GetPtr(), q) << c.what;
    }
    if (p) {
      EXPECT_EQ(p->GetSkel().GetPtr(), s.skel) << c.what;
      EXPECT_NE(a->GetAnimClass(), -1) << c.what;
    }
  }
}

TEST_F(AnimatedAgent_KTest, StartsAnimationZeroWhenItRegistersAndPlaysByNumber) {
  const struct {
    const char* what;
    uint32_t clear, set;
    long slot;  // where SetAnim(1, 2) plays
  } cases[] = {
      {"a queue per slot", 0, AnimatedAgent_K::AF_MIX_SEQUENCE, 2},
      {"a queue of slot 0", 0, 0, 0},
      {"no queue: the slot asked is not used", AnimatedAgent_K::AF_SEQUENCE, 0, 0},
  };
  for (const auto& c : cases) {
    AnimatedAgent_K* a = NewAgent(c.clear, c.set);
    ASSERT_NE(a, nullptr);
    PlayAnim_K* p = a->GetPlayAnim().GetPtr();
    ASSERT_NE(p, nullptr);
    // Slot 0 is empty after UseNode, which proves that the idle animation seen below was started
    // by the registration.
    EXPECT_FALSE(p->GetSlot(0).animation.IsValid());
    // A null game handle will do: the default animation starts whether or not there is a game to
    // join.
    Game_KHdl none;
    a->RegisterWithGame(none);
    EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), idle) << c.what;
    EXPECT_FLOAT_EQ(p->GetSlot(0).time, 0.0f) << "from its first frame";
    EXPECT_FALSE(p->GetSlot(0).flags & MixAnim_K::IN_BLEND) << "no transition from the reset state";

    // Slot 2 is asked for in every row, but only the queue per slot plays there; the other two
    // rows find the walk in slot 0.
    a->SetAnim(1, 2);
    EXPECT_EQ(p->GetSlot(c.slot).animation.GetPtr(), walk) << c.what;
    // The class table holds ids 0 and 1, so 7 finds nothing and the walk goes on.
    a->SetAnim(7, 0);
    EXPECT_EQ(p->GetSlot(c.slot).animation.GetPtr(), walk) << "an id without an animation changes nothing";
  }
}

// The parameter is cut to a whole number and wrapped into the array of 512 records: 513.7 gives
// 513, and 513 - 512 = 1, the record filled here.
TEST_F(AnimatedAgent_KTest, GetMessageReadsTheRecordOfTheMatchedParameter) {
  auto* a = dynamic_cast<AnimatedMsgAgent_K*>(NewAgent());
  ASSERT_NE(a, nullptr);
  RegMessage_K* cur = s.anim().GetRegMessage();
  cur[1].message.id = 100;
  *s.anim().GetRegMessageNb() = 2;
  // The record is written to the current array, and GetMessage reads the array that was swapped
  // out, so the swap has to come after the writing.
  s.anim().SwapMsgArray();
  a->Receive(9, BaseObject_KHdl(), 513.7f);
  a->SwapMessageList();
  ASSERT_TRUE(a->Message(9));
  EXPECT_EQ(a->GetMessage().message.id, 100);
}

// With no flag, Restore starts the player and Suspend stops it. With both bits set neither call
// has an effect, so each expectation is the reverse of the other round's.
TEST_F(AnimatedAgent_KTest, SuspendAndRestoreRunThePlayerUnlessTheClassKeepsIt) {
  for (uint32_t flags : {0u, 0x20000u | 0x40000u}) {
    AnimatedAgent_K* a = NewAgent(0, flags);
    PlayAnim_K* p = a->GetPlayAnim().GetPtr();
    ASSERT_NE(p, nullptr);
    a->Restore();
    EXPECT_EQ(p->IsActive(), flags == 0);
    // Started by hand so that Suspend meets a running player in both rounds, also where Restore
    // was refused.
    p->Activate();
    a->Suspend();
    EXPECT_EQ(p->IsActive(), flags != 0);
  }
}

TEST_F(AnimatedAgent_KTest, ResetStopsTheQueueAndStartsAnimationZeroAgain) {
  AnimatedAgent_K* a = NewAgent();
  PlayAnim_K* p = a->GetPlayAnim().GetPtr();
  a->SetAnim(1, 0);
  a->SetCollisionMessageAction(29);
  a->Reset();
  EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), idle);
  int id = 0;
  EXPECT_FALSE(a->GetCollisionMessageAction(id));
  // One entry, not two: the walk was dropped from the queue before the idle animation was asked
  // for, rather than left with idle lined up behind it.
  EXPECT_EQ(a->GetSequence().GetPtr()->GetQueue().GetSize(), 1);
}

}  // namespace animatedagent_kplayertest
