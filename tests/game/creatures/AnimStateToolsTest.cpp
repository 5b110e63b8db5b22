// The creatures' animation state tools: how they start, restart and blend
// the state animations, keep a gait's step phase, hold start times inside
// the animation, answer for creatures without skeleton, and read the hit and
// lock windows of an animation's messages; and which ground effects a
// state's bits and the ground want.
#include "game/creatures/AnimStateTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/AnimScope.h"
#include "tests/support/ToyAgents.h"

namespace animstatetoolstest {

namespace {

// Runs the animation state tools on an animated agent whose sequence player only records. SetUp
// loads three animations, the creature's list and a one-bone skeleton, and ties them to an agent
// and a mover. The tests call a tool on the mover, then read the last request, the player's slot 0
// and the mover's own fields. Since recorded requests never reach the player, a test that needs an
// animation under way puts it in the slot by hand. The effect table's test uses none of this and
// only matches masks.
uint32_t Id(const char* s) { return Name_K(s).id; }

// A sequence player that keeps the requests it is given.
class RecordingSequence : public SequenceAnim_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<RecordingSequence>(); }
  // None of these overrides calls its base, so requests are kept but start nothing. The text form
  // keeps the order of different kinds of call, which the request list alone would lose.
  void ResetSeqMan(long slot, bool stop) override { calls.push_back("Reset " + std::to_string(slot) + (stop ? " stop" : "")); }
  void SetSeq(const SeqAnim_K& r, long slot) override { Note("Set", r, slot); }
  void AddSeq(const SeqAnim_K& r, long slot) override { Note("Add", r, slot); }

  std::vector<std::string> calls;
  std::vector<SeqAnim_K> requests;

 private:
  void Note(const char* what, const SeqAnim_K& r, long slot) {
    requests.push_back(r);
    calls.push_back(std::string(what) + " slot " + std::to_string(slot) + " msg " + std::to_string(r.endMessage) +
                    " param " + std::to_string(static_cast<int>(r.endParam)));
  }
};

// Makes a key holding a single message, which is all the window tests need.
MessageKeyRecord MsgKey(float time, int32_t id) {
  MessageKeyRecord k;
  k.time = time;
  MessageRecord m;
  m.id = id;
  k.messages.push_back(m);
  return k;
}

class AnimStateTools : public testing::Test {
 protected:
  void SetUp() override {
    ClassManager_K& cm = anims.cm();
    cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    cm.RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
    // The recorder is registered under the real player's class name, so the agent receives it when
    // it has its sequence player made. The cast of GetSequence below fails if that stops being so.
    cm.RegisterClass("SequenceAnim_K", "BaseObject_K", RecordingSequence::NewObject);
    cm.RegisterClass("AnimatedAgent_K", "Agent_K", AnimatedAgent_K::NewObject);
    cm.RegisterClass("CreaturesMove_G", "Manipulator_K", CreaturesMove_G::NewObject);

    // The first record keeps its default duration, which the tests count on being 1 s; against the
    // 2 s of the second, a phase and a time in seconds give different numbers.
    AnimationRecord one, two, msgs;
    two.duration = 2.0f;
    // The root's track: lock on at 0.1, hit window 0.2 to 0.5, lock off at
    // 0.7; a bone the skeleton lacks locks at 0.3.
    msgs.node.messages = {MsgKey(0.1f, 208), MsgKey(0.2f, 213), MsgKey(0.5f, 214), MsgKey(0.7f, 209),
                          MsgKey(0.3f, 208)};
    NodeTrackRecord root, ghost;
    root.name = Id("ROOT");
    // The pair is the first key and the number of keys: ROOT has keys 0 to 3, and GHOST the one
    // key at index 4. Keys added to the list above must keep these ranges right.
    root.messages = {0, 4};
    ghost.name = Id("GHOST");
    ghost.messages = {4, 1};
    msgs.nodeTracks = {root, ghost};
    a1 = anims.LoadAnimation("A1", one);
    a2 = anims.LoadAnimation("A2", two);
    a3 = anims.LoadAnimation("MSGS", msgs);
    ASSERT_TRUE(a1 && a2 && a3);
    // The creature's animation list: 1, 2 and 3.
    ASSERT_TRUE(anims.LoadAnimClass("HERO", {{1, "A1"}, {2, "A2"}, {3, "MSGS"}}));
    SkelRecord r;
    r.AddBone(Id("ROOT"), -1);
    Skel_K* skel = anims.Load("HERO_SKEL", r);
    ASSERT_NE(skel, nullptr);

    Node_K* n = anims.scene().NewNode("HERO_NODE");
    n->SetObject(anims.scene().NewObject("HERO", OBJ_TYPE_SKIN));
    n->SetObjectDatas(skel->GetHandle());
    n->EnableFlag(AnimatedAgent_K::kAnimatedNode);
    agent = dynamic_cast<AnimatedAgent_K*>(agents.sm().NewAgent("AnimatedAgent_K").GetPtr());
    ASSERT_NE(agent, nullptr);
    Node_KHdl h = n->GetNodeHdl();
    // The node has its skin, skeleton and animated flag before the agent takes it, and the
    // sequence and play animation are fetched only afterwards.
    agent->UseNode(h);
    seq = dynamic_cast<RecordingSequence*>(agent->GetSequence().GetPtr());
    player = agent->GetPlayAnim().GetPtr();
    ASSERT_TRUE(seq && player);
    m = dynamic_cast<CreaturesMove_G*>(cm.GetPtr(cm.NewObject("CreaturesMove_G")));
    ASSERT_NE(m, nullptr);
    m->agentPtr = agent;
    m->nodePtr = n;
    // Both fields are set by hand, so a test can turn this into a creature without skeleton by
    // clearing isSkel alone.
    m->isSkelKnown = 1;
    m->isSkel = 1;
  }
  // Stands the player's state slot in the animation at time t.
  void Playing(Animation_K* a, float t) {
    // Writes the slot directly, as no request gets this far. The speed is left as it was, so a
    // test that changed it still has that speed after this call.
    MixAnim_K& s = player->GetSlot(0);
    s.animation = Animation_KHdl(a->GetHandle());
    s.flags &= ~MixAnim_K::IN_BLEND;
    s.time = t;
  }
  // The reference holds only until the next request, as adding to the vector may move its
  // elements. There must have been at least one request.
  const SeqAnim_K& Last() const { return seq->requests.back(); }

  AnimScope anims;
  AgentScope agents;
  Animation_K *a1 = nullptr, *a2 = nullptr, *a3 = nullptr;
  AnimatedAgent_K* agent = nullptr;
  RecordingSequence* seq = nullptr;
  PlayAnim_K* player = nullptr;
  CreaturesMove_G* m = nullptr;
};

// Follows one mover through many calls, so each step depends on the currentAnim left by the one
// before.
TEST_F(AnimStateTools, SetAnimRestartsTheCurrentAnimationWhereSwitchAnimLeavesIt) {
  PST_TOOLS_SetAnim(m, 1);
  ASSERT_EQ(seq->requests.size(), 1u);
  EXPECT_EQ(Last().animation.GetPtr(), a1);
  EXPECT_FLOAT_EQ(Last().blendTime, 0.2f);
  EXPECT_FLOAT_EQ(Last().startTime, 0.0f);
  EXPECT_EQ(Last().blend, 1);
  EXPECT_EQ(m->currentAnim, 1);

  // The number equals currentAnim, so the switch returns false and sends no request.
  EXPECT_FALSE(PST_TOOLS_SwitchAnim(m, 1));
  EXPECT_EQ(seq->requests.size(), 1u) << "an unchanged animation is left playing";
  PST_TOOLS_SetAnim(m, 1);
  EXPECT_EQ(seq->requests.size(), 2u) << "restarted";
  EXPECT_FLOAT_EQ(Last().startTime, 0.0f);

  // A speed set before SetAnim lasts for that one call.
  m->nextAnimSpeed = 2.0f;
  PST_TOOLS_SetAnim(m, 2);
  // The speed is written to the player's slot, not carried in the request, so it shows even though
  // the recorder plays nothing.
  EXPECT_FLOAT_EQ(player->GetSlot(0).speed, 2.0f);
  EXPECT_FLOAT_EQ(m->nextAnimSpeed, 1.0f);
  PST_TOOLS_SetAnim(m, 1);
  EXPECT_FLOAT_EQ(player->GetSlot(0).speed, 1.0f);

  // No animation, or a number the creature's list lacks, plays nothing.
  const size_t before = seq->requests.size();
  EXPECT_FALSE(PST_TOOLS_SwitchAnim(m, 0));
  PST_TOOLS_SetAnim(m, 0);
  // The answer tells that the number changed, not that something plays: 9 is not in the list, yet
  // the switch returns true and sends no request.
  EXPECT_TRUE(PST_TOOLS_SwitchAnim(m, 9));
  EXPECT_EQ(seq->requests.size(), before);
  EXPECT_FLOAT_EQ(PST_GETANIMDURATION(m, 9), 0.0f);
  EXPECT_FLOAT_EQ(PST_TOOLS_GetAnimLength(m, 9, 0.5f), 0.0f);

  // The blend variants.
  m->currentAnim = 0;
  // With currentAnim cleared just before, this counts as a change. The variant without smoothing
  // turns the blend off as well as giving it no time.
  PST_TOOLS_SwitchAnimNoSmooth(m, 2);
  EXPECT_FLOAT_EQ(Last().blendTime, 0.0f);
  EXPECT_EQ(Last().blend, 0);
  EXPECT_TRUE(PST_TOOLS_SwitchAnimSmooth(m, 1, 0.4f));
  EXPECT_FLOAT_EQ(Last().blendTime, 0.4f);
  EXPECT_TRUE(PST_TOOLS_SwitchAnimSmoothNoLag(m, 2, 0.3f));
  EXPECT_FLOAT_EQ(Last().blendTime, 0.3f);
  // The variant without lag starts the animation as far in as the blend lasts, here 0.3 s.
  EXPECT_FLOAT_EQ(Last().startTime, 0.3f);

  // Queued with its number, and everything stopped.
  PST_TOOLS_AddAnim(m, 1);
  EXPECT_EQ(seq->calls.back(), "Add slot 0 msg 199 param 1");
  PST_TOOLS_StopAllAnims(m);
  EXPECT_EQ(seq->calls.back(), "Reset -1 stop");
  // -1 differs from the 0 that stands for no animation, and it matches none of the list's numbers.
  EXPECT_EQ(m->currentAnim, -1);
}

// The phase is carried over as a fraction of the length: 0.4 s of the 1 s animation is 40 %, and
// 40 % of 2 s is 0.8 s. It is carried only if the animation being left was itself started as a
// gait.
TEST_F(AnimStateTools, AGaitChangeKeepsTheStepPhaseOnlyAfterAnotherGaitChange) {
  // A: started by SetWalkAnim; B: by SetAnim. Both at 40 % of animation 1.
  for (bool walkStarted : {true, false}) {
    m->currentAnim = 0;
    if (walkStarted)
      PST_TOOLS_SetWalkAnim(m, 1);
    else
      PST_TOOLS_SetAnim(m, 1);
    Playing(a1, 0.4f);
    PST_TOOLS_SetWalkAnim(m, 2);
    EXPECT_FLOAT_EQ(Last().startTime, walkStarted ? 0.8f : 0.0f) << "40 % of the 2 s gait, or its start";
    // The flag is set in both cases: a gait that began at its start still lets the next gait
    // change keep the phase.
    EXPECT_EQ(m->walkPhaseSync, 1);
    EXPECT_EQ(m->currentAnim, 2);
  }
  // The same time in seconds, whoever started it.
  m->currentAnim = 0;
  PST_TOOLS_SetAnim(m, 2);
  Playing(a2, 0.6f);
  PST_TOOLS_SetSameTimeAnim(m, 1, 0.1f);
  // Seconds are kept here, not the phase: 0.6 s into the 2 s animation is 30 %, which would have
  // given 0.3 s in the 1 s one.
  EXPECT_FLOAT_EQ(Last().startTime, 0.6f);
  EXPECT_FLOAT_EQ(Last().blendTime, 0.1f);
  // Any start other than a gait change clears the flag, so a gait following this one would begin
  // at its start.
  EXPECT_EQ(m->walkPhaseSync, 0);
}

TEST_F(AnimStateTools, StartTimesWrapOnceAndAreHeldAtTheEnd) {
  struct Case {
    bool seconds;
    float start;
    float want;
  } cases[] = {
      {false, 0.5f, 0.5f},
      {false, 1.5f, 0.5f},
      {false, 2.5f, 1.0f},
      {true, 0.25f, 0.25f},
      {true, 1.25f, 0.25f},
      // Held like a phase: one subtraction alone would start 1.5 s into a
      // 1 s animation.
      {true, 2.5f, 1.0f},
  };
  for (const Case& c : cases) {
    // SetAnimEx2 takes seconds and SetAnimEx a fraction of the length. Animation 1 lasts 1 s, so
    // both give the same numbers here.
    if (c.seconds)
      PST_TOOLS_SetAnimEx2(m, 1, c.start, 0.2f, true, false);
    else
      PST_TOOLS_SetAnimEx(m, 1, c.start, 0.2f, true, false);
    EXPECT_FLOAT_EQ(Last().startTime, c.want) << c.start << (c.seconds ? " s" : "");
  }
  EXPECT_EQ(m->currentAnim, 0) << "the common calls leave currentAnim";
}

// SetAnim and SetWalkAnim return before touching currentAnim, while SwitchAnim records the new
// number although nothing can play. Code that reads currentAnim cannot take it as proof that an
// animation is running.
TEST_F(AnimStateTools, WithoutSkeletonNothingPlaysButTheSwitchesRecord) {
  m->isSkel = 0;
  PST_TOOLS_SetAnim(m, 1);
  PST_TOOLS_SetWalkAnim(m, 1);
  PST_TOOLS_AddAnim(m, 1);
  PST_TOOLS_StopAllAnims(m);
  EXPECT_EQ(m->currentAnim, 0);
  EXPECT_TRUE(PST_TOOLS_SwitchAnim(m, 2));
  EXPECT_EQ(m->currentAnim, 2);
  EXPECT_TRUE(seq->calls.empty());
  Playing(a1, 0.2f);
  // The slot does hold an animation here; the missing skeleton alone makes the duration 0.
  EXPECT_FLOAT_EQ(PST_GETCURANIMDURATION(m), 0.0f);
  EXPECT_FLOAT_EQ(PST_GETANIMDURATION(m, 1), 0.0f);
}

TEST_F(AnimStateTools, DurationsAndPlayingLengths) {
  Playing(a2, 0.0f);
  EXPECT_FLOAT_EQ(PST_GETCURANIMDURATION(m), 2.0f);
  EXPECT_FLOAT_EQ(PST_GETANIMDURATION(m, 1), 1.0f);
  player->GetSlot(0).speed = 4.0f;
  // The playing animation's length is divided by its speed: 2 s at speed 4 takes 0.5 s.
  EXPECT_FLOAT_EQ(PST_TOOLS_GetAnimLength(m, 2, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(PST_TOOLS_GetAnimLength(m, 2, 0.8f), 0.8f) << "raised to the minimum";
  // Neither the speed nor the minimum of 5 applies to an animation that is not the one in the
  // slot.
  EXPECT_FLOAT_EQ(PST_TOOLS_GetAnimLength(m, 1, 5.0f), 1.0f) << "not playing: the plain duration";
  player->GetSlot(0).speed = 0.0f;
  // A speed of 0 is not divided by; the plain duration is returned.
  EXPECT_FLOAT_EQ(PST_TOOLS_GetAnimLength(m, 2, 0.0f), 2.0f);
}

TEST_F(AnimStateTools, TheMessageWindowsOfThePlayingAnimation) {
  // The lock is reported as a node index, so the expected value is looked up by name instead of
  // being written as a number.
  const long root = agent->GetPlayAnim().GetPtr()->GetSkel().GetPtr()->GetNodeIndex(
      agent->GetPlayAnim().GetPtr()->GetSkel().GetPtr()->FindNodeByName(Name_K("ROOT")));
  ASSERT_GE(root, 0);
  struct Case {
    float t;
    bool canHit, afterClose;
    long lock;
  } cases[] = {
      {0.05f, false, false, -1}, {0.15f, false, false, root}, {0.2f, true, false, root},
      // The bone at 0.3 is not in the skeleton: no lock.
      {0.35f, true, false, -1},  {0.5f, true, false, -1},    {0.55f, false, true, -1},
      {0.75f, false, true, -1},
  };
  // The hit window includes both ends, as 0.2 and 0.5 can hit, while being after a message begins
  // only past its time: 0.5 is not yet after message 214, 0.55 is. The latest lock message decides
  // the bone, so GHOST's at 0.3 ends ROOT's lock before the lock off at 0.7.
  for (const Case& c : cases) {
    Playing(a3, c.t);
    EXPECT_EQ(PST_TOOLS_CanHitFromAnim(m), c.canHit) << c.t;
    EXPECT_EQ(PST_TOOLS_IsAfterMsgInAnim(m, 214), c.afterClose) << c.t;
    EXPECT_FALSE(PST_TOOLS_IsRollingFromAnim(m)) << c.t;
    // Starts at a value that is no expected answer, so a call that leaves it unwritten is noticed.
    long bone = 99;
    PST_TOOLS_GetAnimLockNode(m, bone);
    EXPECT_EQ(bone, c.lock) << c.t;
  }
  // Without an animation playing, no window.
  player->GetSlot(0).animation.SetNull();
  EXPECT_FALSE(PST_TOOLS_IsAfterMsgInAnim(m, 208));
  long bone = 5;
  PST_TOOLS_GetAnimLockNode(m, bone);
  EXPECT_EQ(bone, -1);
}

TEST(CreatureEffectTable, TheStatesBitsAndTheGroundChooseTheEffects) {
  // The grass mask contains the mouse ground's bit too, which is why the effects wanted on mouse
  // ground are also wanted on grass.
  constexpr uint64_t grass = 0x40000 | 0x80000, mouse = 0x80000, slide = 0x400000;
  struct Case {
    const char* what;
    uint64_t mask;
    bool far;
    const char* wanted;  // the effects wanted, in table order
  } cases[] = {
      {"walk on grass", EFFECT_WALK | EFFECT_ON_GROUND | grass, false, "FX_RunGrass FX_RunEarth"},
      {"run on grass", EFFECT_RUN | EFFECT_ON_GROUND | grass, false, "FX_RunGrass FX_RunEarth FX_RunEarthMouse"},
      {"run on mouse ground", EFFECT_RUN | EFFECT_ON_GROUND | mouse, false, "FX_RunEarth FX_RunEarthMouse"},
      {"walk on mouse ground", EFFECT_WALK | EFFECT_ON_GROUND | mouse, false, "FX_RunEarth"},
      {"run in the air", EFFECT_RUN | grass, false, ""},
      {"far from the camera", EFFECT_WALK | EFFECT_ON_GROUND | grass, true, ""},
      {"slow on grass", EFFECT_SLOW | EFFECT_WALK | EFFECT_ON_GROUND | grass, false, ""},
      {"run with bit 0x01000000", EFFECT_RUN | 0x0100000000000000ull | EFFECT_ON_GROUND | mouse, false,
       "FX_RunEarthMouse"},
      {"slide on slide ground", EFFECT_SLIDE | EFFECT_ON_GROUND | slide, false, "FX_Slide"},
      {"slide while running", EFFECT_SLIDE | EFFECT_RUN | EFFECT_ON_GROUND | slide, false, "FX_RunEarth"},
  };
  for (const Case& c : cases) {
    std::string got;
    // The table ends at the entry without a name. Names are joined in table order, so reordering
    // the table changes the expected strings.
    for (const CreatureEffect_G* e = g_CreatureEffects; e->name; ++e)
      if (PST_TOOLS_IsEffectWanted(*e, c.mask, c.far)) got += (got.empty() ? "" : " ") + std::string(e->name);
    EXPECT_EQ(got, c.wanted) << c.what;
  }
}

}  // namespace

}  // namespace animstatetoolstest
