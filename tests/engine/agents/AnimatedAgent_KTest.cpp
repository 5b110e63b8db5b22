// Animated agents: the players they make when they take a node, how their
// animation requests reach the sequence player or the animation player, the
// default animation, suspension, material colours and the animation
// messages they read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/render/Material_K.h"
#include "tests/support/AnimScope.h"
#include "tests/support/ToyAgents.h"

namespace animatedagent_ktest {

namespace {

// Bones are given to the skeleton record by the number of their name, not by the text.
uint32_t Id(const char* s) { return Name_K(s).id; }

// A sequence player that records the requests it is given.
class RecordingSequence_K : public SequenceAnim_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<RecordingSequence_K>(); }
  // The base class is not called, so nothing is really stopped. The call leaves a line such as
  // "Reset -1 stop", where -1 stands for all slots.
  void ResetSeqMan(long slot, bool stop) override {
    calls.push_back("Reset " + std::to_string(slot) + (stop ? " stop" : ""));
  }
  // The three requests are only written down and go no further, so the animation player's slots
  // stay untouched while a recorder is in place.
  void SetSeq(const SeqAnim_K& r, long slot) override { Note("Set", r, slot); }
  void SetNextSeq(const SeqAnim_K& r, long slot) override { Note("Next", r, slot); }
  void AddSeq(const SeqAnim_K& r, long slot) override { Note("Add", r, slot); }

  std::vector<std::string> calls;
  // The whole of the latest request, for the fields that the text lines leave out: endParam,
  // blendTime and speed.
  SeqAnim_K last;

 private:
  // Turns a request into one line, for example "Set WAVE msg 40 slot 1 blend"; the last word is
  // there only when the request blends.
  void Note(const char* what, const SeqAnim_K& r, long slot) {
    last = r;
    const BaseObject_K* anim = r.animation.GetPtr();
    // Any animation not called IDLE is written as WAVE, which holds as long as the fixture loads
    // just these two.
    const char* name = !anim ? "none" : anim->GetName() == Name_K("IDLE") ? "IDLE" : "WAVE";
    calls.push_back(std::string(what) + " " + name + " msg " +
                    std::to_string(r.endMessage) + " slot " + std::to_string(slot) + (r.blend ? " blend" : ""));
  }
};

// Adds nothing but a type of its own, by which a test sees that the agent asked for the mixing
// class.
class RecordingMixSequence_K : public RecordingSequence_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<RecordingMixSequence_K>(); }
};

using Calls = std::vector<std::string>;

// Replaces the sequence players by recorders and keeps the real animation player. A test therefore
// checks requests in the recorder's lines, and checks slots only on an agent made without a
// sequence player.
class AnimatedAgentTest : public testing::Test {
 protected:
  void SetUp() override {
    ClassManager_K& cm = anims.cm();
    cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    cm.RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
    // The recorders take the engine's class names, so an agent that creates its sequence player by
    // name receives one without knowing it.
    cm.RegisterClass("SequenceAnim_K", "BaseObject_K", RecordingSequence_K::NewObject);
    cm.RegisterClass("SequenceMixAnim_K", "SequenceAnim_K", RecordingMixSequence_K::NewObject);
    cm.RegisterClass("AnimatedAgent_K", "Agent_K", AnimatedAgent_K::NewObject);
    cm.RegisterClass("Game_K", "Object_K", Game_K::NewObject);
    // The registration test reads the player and node lists of the game's ObjectsGame_K, hence
    // these classes next to Game_K.
    cm.RegisterClass("ObjectsGame_K", "Manipulator_K", ObjectsGame_K::NewObject);
    cm.RegisterClass("ObjectsGameClip_K", "Manipulator_K", ObjectsGameClip_K::NewObject);
    idle = anims.LoadAnimation("IDLE", AnimationRecord{});
    wave = anims.LoadAnimation("WAVE", AnimationRecord{});
    ASSERT_TRUE(idle && wave);
    // The class table of the object "HERO": 0 idle, 1 wave.
    ASSERT_TRUE(anims.LoadAnimClass("HERO", {{0, "IDLE"}, {1, "WAVE"}}));
    // One bone is enough; the parent index -1 makes it the root.
    SkelRecord r;
    r.AddBone(Id("ROOT"), -1);
    skel = anims.Load("HERO_SKEL", r);
    ASSERT_NE(skel, nullptr);
    // The material a skinned copy holds.
    skel->GetMaterials().Add(anims.Resource("Material_K", "HERO_SKIN")->GetHandle());
  }

  // A skinned node of the object "HERO" (animated unless told), taken by a
  // new agent whose class flags are changed first.
  AnimatedAgent_K* Take(uint32_t set = 0, uint32_t clear = 0, bool animatedNode = true) {
    // A new node for each call, so agents taken earlier in the same test keep theirs.
    Node_K* n = anims.scene().NewNode("HERO_NODE");
    // The object has to be called HERO, the name the animation class was loaded under, or the
    // agent would find no class.
    n->SetObject(anims.scene().NewObject("HERO", OBJ_TYPE_SKIN));
    n->SetObjectDatas(skel->GetHandle());
    if (animatedNode) n->EnableFlag(AnimatedAgent_K::kAnimatedNode);
    auto* a = dynamic_cast<AnimatedAgent_K*>(agents.sm().NewAgent("AnimatedAgent_K").GetPtr());
    // Here clear has the last word: a bit given in both arguments ends up off. This comes before
    // UseNode, where the flags decide which players are made.
    a->classFlags = (a->classFlags | set) & ~clear;
    Node_KHdl h = n->GetNodeHdl();
    a->UseNode(h);
    // Remembers the node of the latest call only, for tests that compare it with what the player
    // or the game holds.
    node = n;
    return a;
  }
  // Null when the agent has no sequence player, since a dynamic_cast of a null pointer is null
  // again.
  static RecordingSequence_K* Seq(const AnimatedAgent_K* a) {
    return dynamic_cast<RecordingSequence_K*>(a->GetSequence().GetPtr());
  }

  AnimScope anims;
  AgentScope agents;
  Animation_K* idle = nullptr;
  Animation_K* wave = nullptr;
  Skel_K* skel = nullptr;
  Node_K* node = nullptr;
};

// 0x100 asks for the mixing player, 0x200 for a sequence player at all and 0x80 for animations.
// Clearing 0x80 takes the sequence player away too, though 0x200 is still set.
TEST_F(AnimatedAgentTest, TakingANodeMakesThePlayersItsClassAndTheNodeAskFor) {
  struct Case {
    const char* what;
    uint32_t set, clear;
    bool animatedNode;
    bool player;
    const char* sequence;  // "", "single" or "mix"
  } cases[] = {
      {"default", 0, 0, true, true, "single"},
      {"mixed layers", 0x100, 0, true, true, "mix"},
      {"no sequence", 0, 0x200, true, true, ""},
      {"no animations", 0, 0x80, true, false, ""},
      {"node not animated", 0, 0, false, false, ""},
  };
  for (const Case& c : cases) {
    AnimatedAgent_K* a = Take(c.set, c.clear, c.animatedNode);
    PlayAnim_K* p = a->GetPlayAnim().GetPtr();
    EXPECT_EQ(p != nullptr, c.player) << c.what;
    RecordingSequence_K* s = Seq(a);
    // The mixing recorder is tried first because it is a RecordingSequence_K as well; the other
    // way round every row with a player would read "single".
    const std::string kind = !s ? "" : dynamic_cast<RecordingMixSequence_K*>(s) ? "mix" : "single";
    EXPECT_EQ(kind, c.sequence) << c.what;
    if (p) {
      EXPECT_EQ(p->GetNode().GetPtr(), node) << c.what;
      EXPECT_EQ(p->GetSkel(), skel->GetHandle()) << c.what;
      EXPECT_NE(a->GetAnimClass(), -1) << c.what;
    }
    if (s) {
      EXPECT_EQ(s->GetAgent(), a->GetHandle()) << c.what;
      EXPECT_EQ(s->GetResourceManipulator().GetPtr(), p) << c.what;
    }
  }
}

// The recorder's list is compared as a whole at the end, so the order, the slots and the absence
// of further calls are checked in one go.
TEST_F(AnimatedAgentTest, RequestsGoToTheSequencePlayerWithTheirSlotAndMessage) {
  AnimatedAgent_K* a = Take();
  RecordingSequence_K* s = Seq(a);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(a->GetAnimation(1).GetPtr(), wave);
  a->SetAnim(1, 2);
  // Differs from SetAnim by the blend alone: its line lacks the word "blend".
  a->SetAnimNoSmooth(0, 1);
  EXPECT_EQ(a->SetAnimAndMsg(1, 40, 1, 2.5f), 1);
  // The end parameter is the caller's. The blend time of 0.1 and the speed of 1 are filled in by
  // the agent, as no argument gives them.
  EXPECT_FLOAT_EQ(s->last.endParam, 2.5f);
  EXPECT_FLOAT_EQ(s->last.blendTime, 0.1f);
  EXPECT_FLOAT_EQ(s->last.speed, 1.0f);
  a->AddAnim(0, 0);
  EXPECT_EQ(a->AddAnimAndMsg(1, 41, 2, 0.0f), 1);
  EXPECT_EQ(a->SetNextAnim(0, 1), 1);
  a->ClearAnim(1, true);
  // Clearing everything is a single reset with slot -1, not one call per slot. The flag is handed
  // on, so false leaves "stop" out of the line.
  a->ClearAllAnims(false);
  // An animation the class does not have asks for nothing.
  a->SetAnim(9, 0);
  // Id 9 is not in the class table. The answer is 0 and no line is added, which leaves eight lines
  // for the eight calls above.
  EXPECT_EQ(a->SetAnimAndMsg(9, 40, 0, 0.0f), 0);
  EXPECT_EQ(s->calls, (Calls{"Set WAVE msg 0 slot 2 blend", "Set IDLE msg 0 slot 1", "Set WAVE msg 40 slot 1 blend",
                             "Add IDLE msg 0 slot 0 blend", "Add WAVE msg 41 slot 2 blend",
                             "Next IDLE msg 0 slot 1 blend", "Reset 1 stop", "Reset -1"}));
}

// Clearing 0x200 removes the sequence player. SetAnim then ignores the slot it is given: WAVE
// asked for slot 2 lands in slot 0.
TEST_F(AnimatedAgentTest, WithoutASequencePlayerAnimationsPlayOnTheBaseSlotAndMessagesAreRefused) {
  AnimatedAgent_K* a = Take(0, 0x200);
  PlayAnim_K* p = a->GetPlayAnim().GetPtr();
  ASSERT_NE(p, nullptr);
  a->SetAnim(1, 2);
  EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), wave);
  EXPECT_TRUE(p->GetSlot(2).animation.IsNull());
  // IDLE does exist, so the 0 comes from the lack of a sequence player. The request is dropped
  // whole, and WAVE keeps playing.
  EXPECT_EQ(a->SetAnimAndMsg(0, 40, 0, 1.0f), 0);
  EXPECT_EQ(a->AddAnimAndMsg(0, 40, 0, 1.0f), 0);
  EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), wave);
}

TEST_F(AnimatedAgentTest, ResetAndRegistrationStartTheDefaultAnimationUnlessTheClassIsNone) {
  AnimatedAgent_K* a = Take();
  RecordingSequence_K* s = Seq(a);
  a->SetCollisionMessageAction(12);
  a->Reset();
  int action = 0;
  EXPECT_FALSE(a->GetCollisionMessageAction(action));
  // The order matters: all slots are stopped first, then animation 0 is asked for; a stop coming
  // second would wipe out the new request.
  EXPECT_EQ(s->calls, (Calls{"Reset -1 stop", "Set IDLE msg 0 slot 0 blend"}));

  auto* game = dynamic_cast<Game_K*>(anims.Resource("Game_K", "G"));
  ASSERT_NE(game, nullptr);
  Game_KHdl g(game->GetHandle());
  // Emptied so that the next comparison shows what the registration alone asks for: animation 0,
  // without a reset before it.
  s->calls.clear();
  a->RegisterWithGame(g);
  EXPECT_EQ(s->calls, (Calls{"Set IDLE msg 0 slot 0 blend"}));
  ObjectsGame_K* registry = game->GetObjectsGame().GetPtr();
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->GetNbPlayAnims(), 1);
  EXPECT_EQ(registry->GetPlayAnim(0), a->GetPlayAnim().GetPtr());
  ASSERT_EQ(registry->GetNbNodes(), 1);
  EXPECT_EQ(registry->GetGameNode(0), node);
  // Leaving undoes both entries in the game's lists and also drops the agent's own handles to its
  // players.
  a->UnRegisterFromGame(g);
  EXPECT_EQ(registry->GetNbPlayAnims(), 0);
  EXPECT_EQ(registry->GetNbNodes(), 0);
  EXPECT_TRUE(a->GetPlayAnim().IsNull());
  EXPECT_TRUE(a->GetSequence().IsNull());

  // Made without a sequence player, so that slot 0 of the animation player shows directly whether
  // Reset started something. Class -1 has no animation 0, and the slot stays empty.
  AnimatedAgent_K* none = Take(0, 0x200);
  none->SetAnimClass(-1);
  EXPECT_TRUE(none->GetAnimation(0).IsNull());
  none->Reset();
  EXPECT_TRUE(none->GetPlayAnim().GetPtr()->GetSlot(0).animation.IsNull());
}

// Each bit is tried alone. With 0x20000 the player is never stopped, so it still runs after
// Restore; with 0x40000 Suspend stops it and Restore leaves it so.
TEST_F(AnimatedAgentTest, SuspensionStopsTheAnimationPlayerUnlessTheClassForbidsIt) {
  struct Case {
    uint32_t flags;
    bool afterSuspend, afterRestore;
  } cases[] = {{0, false, true}, {0x20000, true, true}, {0x40000, false, false}};
  for (const Case& c : cases) {
    AnimatedAgent_K* a = Take(c.flags);
    PlayAnim_K* p = a->GetPlayAnim().GetPtr();
    p->Activate();
    a->Suspend();
    EXPECT_EQ(p->IsActive(), c.afterSuspend) << std::hex << c.flags;
    a->Restore();
    EXPECT_EQ(p->IsActive(), c.afterRestore) << std::hex << c.flags;
  }
}

TEST_F(AnimatedAgentTest, TheMaterialColourIsSetOnTheSkeletonsMaterialOfThatIndexOnly) {
  AnimatedAgent_K* a = Take();
  // The index of the last material; last + 1 is therefore the first one out of range.
  const long last = skel->GetMaterials().GetSize() - 1;
  auto* m = dynamic_cast<Material_K*>(anims.cm().GetPtr(skel->GetMaterials()[last]));
  ASSERT_NE(m, nullptr);
  a->SetMaterialDefColor(Vec3f(1, 0.5f, 0), last);
  EXPECT_FLOAT_EQ(m->GetDiffuse().y, 0.5f);
  a->SetMaterialDefColor(Vec3f(0, 0, 1), last + 1);
  a->SetMaterialDefColor(Vec3f(0, 0, 1), -1);
  // The index is valid here, but with 0x80 cleared the agent has no animation player, and the
  // colour goes nowhere.
  Take(0, 0x80)->SetMaterialDefColor(Vec3f(0, 0, 1), last);
  // The first colour had blue 0 and the three later ones blue 1, so a single one getting through
  // would show.
  EXPECT_FLOAT_EQ(m->GetDiffuse().z, 0.0f);
}

TEST_F(AnimatedAgentTest, TheMessageReadIsTheRegisteredOneOfTheValueWrappedIntoTheArray) {
  AnimatedAgent_K* a = Take();
  AnimationManager_K& mgr = anims.anim();
  RegMessage_K* cur = mgr.GetRegMessage();
  // The time of a record is set to its own index, so the time read back names the record chosen.
  // The count of 437 is one more than the highest index filled.
  for (long i : {1L, 3L, 436L}) cur[i].time = static_cast<float>(i);
  *mgr.GetRegMessageNb() = 437;
  mgr.SwapMsgArray();
  // The value is truncated, then wrapped by 512: 513.7 gives 513 - 512 = 1, 3.2 gives 3, and -1612
  // + 4 * 512 = 436. 1e30 is too large for an integer and ends at record 0, whose time was left at
  // 0.
  for (const auto& [param, want] : {std::pair{513.7f, 1.0f}, {3.2f, 3.0f}, {-1612.0f, 436.0f}, {1e30f, 0.0f}}) {
    // Empties the agent's lists, so that the message found below is this round's and not an
    // earlier one.
    a->FlushAllMessages(true);
    a->Send(kPing, a, param);
    a->SwapMessageList();
    ASSERT_TRUE(a->Message(kPing));
    EXPECT_FLOAT_EQ(a->GetMessage().time, want) << param;
  }
}

}  // namespace

}  // namespace animatedagent_ktest
