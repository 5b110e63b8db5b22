/*
 * Tests keyframed animation fragments, from loading a record to posing a node. Each test builds an
 * AnimFrameRecord, loads it through an in-memory big file, links it with EndLoad, and then starts
 * it and steps it by hand. A frame has two halves: UpdateMessage advances the clock and runs
 * start/stop keys and notes, then Update poses the node. Raised notes gather in the animation
 * manager's message array, which tests read back. Most fragments use a straight ramp with x equal
 * to 5 times the time, so a position tells which time was posed.
 */
#include "engine/animation/AnimFrame_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/platform/Sound_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/scene/Light_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/Spline_K.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/SkelScope.h"
#include "tests/support/ToyAgents.h"
#include "tools/bigfile/AnimFrameRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"

namespace animframe_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// x runs 0 -> 5 * length over the timeline (a straight Hermite ramp).
void Ramp(AnimFrameRecord& r, float length) {
  // With both tangents equal to the difference of the two values, the Hermite curve becomes a
  // straight line. For length 2, x goes from 0 to 10, and time 0.3 gives 1.5.
  KeyVec3fRecord a, b;
  a.time = 0;
  b.time = length;
  b.value[0] = 5 * length;
  a.in[0] = a.out[0] = b.in[0] = b.out[0] = 5 * length;
  r.translation = {a, b};
}

// Makes a key with a single message. What param, param2 and value mean depends on the id: for 33
// they are the sound, its flags and its volume.
MessageKeyRecord Note(float time, int32_t id, uint32_t param = 0, uint32_t param2 = 0, float value = 0) {
  MessageKeyRecord k;
  k.time = time;
  MessageRecord m;
  m.id = id;
  m.param = param;
  m.param2 = param2;
  m.value = value;
  k.messages.push_back(m);
  return k;
}

// Owns the object system and the node "N" that most fragments drive. The classes are registered in
// the constructor because creating nodes and loading records both look them up by name.
class AnimFrameTest : public ::testing::Test {
 protected:
  AnimFrameTest() {
    s.cm().RegisterClass("AnimFrame_K", "ResourceObject_K", AnimFrame_K::NewObject);
    s.cm().RegisterClass("Spline_K", "Object_K", Spline_K::NewObject);
    s.cm().RegisterClass("Omni_K", "Object_K", Omni_K::NewObject);
    s.cm().RegisterClass("Light_K", "Object_K", Light_K::NewObject);
    s.cm().RegisterClass("MaterialAnim_K", "ResourceObject_K", MaterialAnim_K::NewObject);
    s.cm().RegisterClass("Sound_K", "ResourceObject_K", Sound_K::NewObject);
    node = NewNode("N");
  }

  // A node that links by name, as a loaded one does.
  Node_K* NewNode(const char* name) {
    const BaseObject_KHdl h = s.cm().NewResource(Name_K("Node_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    return Node_KHdl(h).GetPtr();
  }
  AnimFrame_K* Load(const char* name, const AnimFrameRecord& r) { return Load(name, WriteAnimFrameRecord(r)); }
  // Wraps the bytes in a one-record big file and loads that record, returning null if the load
  // fails. The fragment is not linked yet: targets are found by id in EndLoad, so fragments that
  // refer to each other must be loaded first.
  AnimFrame_K* Load(const char* name, const std::vector<uint8_t>& data) {
    BigFileWriter w;
    w.AddRecord("AnimFrame_K", name, {}, data);
    BigFileWriter::Layout layout;
    files_.push_back(w.Build(&layout));
    const std::vector<uint8_t>& file = files_.back();
    BigFileRsc_K rsc;
    rsc.header = file.data() + layout.blocks[0].records[0];
    // The end of the buffer lets the loader notice counts and fields that run past the data.
    rsc.end = file.data() + file.size();
    rsc.fileName = "FRAGS.DRV";
    if (!s.cm().LoadResource(rsc) || !rsc.object) return nullptr;
    ObjectSystemScope::Roots().push_back(rsc.object->GetHandle());
    return dynamic_cast<AnimFrame_K*>(rsc.object);
  }
  // Loaded, then linked once every fragment of the test is there.
  static void Link(std::initializer_list<AnimFrame_K*> frags) {
    for (AnimFrame_K* f : frags) f->EndLoad();
  }
  // Flags 0 give a looping fragment, kOnce one that stops at its end. As long as the ramp is kept,
  // x is 5 times the time.
  AnimFrameRecord Base(float length, uint16_t flags = 0) {
    AnimFrameRecord r;
    r.node = Id("N");
    r.length = length;
    r.flags = flags;
    Ramp(r, length);
    return r;
  }
  // The ids of the raised messages of the frame so far, and their key times.
  std::vector<std::pair<int, float>> Raised() {
    // Reads the manager's shared array, which keeps filling until its count is set back to zero,
    // so the result covers more than the last step.
    std::vector<std::pair<int, float>> out;
    for (long i = 0; i < *s.anim().GetRegMessageNb(); ++i)
      out.emplace_back(s.anim().GetRegMessage()[i].message.id, s.anim().GetRegMessage()[i].time);
    return out;
  }
  void Play(AnimFrame_K* f, float at) {
    // The arguments are delay, start time and previous time. With -1 as previous time, notes
    // before the start are not caught up: a start at 1.8 does not raise a note at 1.7.
    f->DoStart(0, at, -1);
  }
  // The order matters: the message step moves the clock, and the pose step shows that time and
  // makes the fragment ready for the next message step.
  static void Frame(AnimFrame_K* f, float dt) {
    f->UpdateMessage(dt);
    f->Update();
  }

  SkelScope s;
  Node_K* node = nullptr;
  // Keeps the file bytes alive for the whole test, since the resource descriptor points into them.
  // Growing the outer vector moves the inner ones, and their bytes stay where they are.
  std::vector<std::vector<uint8_t>> files_;
};

constexpr uint16_t kOnce = AnimFrame_K::AF_PLAY_ONCE;

// ------------------------------------------------------------- the clock

TEST_F(AnimFrameTest, AStepClampsAPlayOnceTimelineAndWrapsALoopingOne) {
  struct Case {
    uint16_t flags;
    // Both start at 1.8 and step by 0.5 to 2.3. Play-once is held at the length 2.0, while the
    // loop carries on at 2.3 - 2.0 = 0.3.
    float time;
    bool ended;
  } cases[] = {{kOnce, 2.0f, true}, {0, 0.3f, false}};
  for (const Case& c : cases) {
    AnimFrame_K* f = Load(c.flags ? "ONCE" : "LOOP", Base(2.0f, c.flags));
    Link({f});
    Play(f, 1.8f);
    f->UpdateMessage(0.5f);
    EXPECT_NEAR(f->GetTime(), c.time, 1e-5) << c.flags;
    EXPECT_EQ((f->GetFlags() & AnimFrame_K::AF_ENDED) != 0, c.ended);
    f->Update();
    EXPECT_NEAR(node->GetTranslation().x, 5 * c.time, 1e-3);
    EXPECT_EQ((f->GetFlags() & AnimFrame_K::AF_ENABLED) == 0, c.ended) << "the last pose disables";
    if (c.ended) {
      // The ramp gives no negative x, so -1 works as a marker: it survives only if nothing poses
      // the node. Later tests use it the same way.
      node->SetTranslation(Vec3f(-1, 0, 0));
      Frame(f, 0.5f);
      EXPECT_FLOAT_EQ(f->GetTime(), 2.0f);
      EXPECT_FLOAT_EQ(node->GetTranslation().x, -1) << "an ended fragment neither steps nor poses";
    }
  }
}

TEST_F(AnimFrameTest, AWrappingStepRunsTheKeysAndNotesOfBothStretchesInOrder) {
  AnimFrameRecord a = Base(2.0f);
  // The step from 1.8 by 0.5 covers 1.8 to 2.0 and then 0 to 0.3. It therefore raises 53, 54 and
  // 50 in that order, and leaves out 51 at 0.5 and 52 at 1.7.
  a.notes = {Note(0.1f, 50), Note(0.5f, 51), Note(1.7f, 52), Note(1.9f, 53), Note(2.0f, 54)};
  a.startStop = {{1.9f, {{Id("B"), 1}}}, {0.1f, {{Id("C"), 1}}}};
  std::swap(a.startStop[0], a.startStop[1]);  // keys are stored in time order
  AnimFrameRecord b = Base(4.0f), c = Base(4.0f);
  b.node = c.node = Id("N");
  AnimFrame_K* fa = Load("A", a);
  AnimFrame_K* fb = Load("B", b);
  AnimFrame_K* fc = Load("C", c);
  Link({fa, fb, fc});
  Play(fa, 1.8f);
  fa->UpdateMessage(0.5f);
  EXPECT_NEAR(fa->GetTime(), 0.3f, 1e-5);
  // Each started fragment has played exactly the time since its key.
  EXPECT_TRUE(fb->IsPlaying());
  // B has 2.0 - 1.9 = 0.1, the rest of the first stretch, without the 0.3 of the second. C was
  // started after the wrap and has 0.3 - 0.1 = 0.2.
  EXPECT_NEAR(fb->GetTime(), 0.1f, 1e-5);
  EXPECT_TRUE(fc->IsPlaying());
  EXPECT_NEAR(fc->GetTime(), 0.2f, 1e-5);
  std::vector<std::pair<int, float>> expected = {{53, 1.9f}, {54, 2.0f}, {50, 0.1f}};
  EXPECT_EQ(Raised(), expected);
}

TEST_F(AnimFrameTest, AStopAimedAtItselfEndsAtTheKeyPosedOnceWithTheNotesUpToThere) {
  AnimFrameRecord r = Base(2.0f);
  r.notes = {Note(0.95f, 60), Note(1.0005f, 61), Note(1.1f, 62)};
  // The number beside a target is the action: 0 stops it, 1 starts it and 2 pauses it.
  r.startStop = {{1.0f, {{Id("SELF"), 0}}}};
  AnimFrame_K* f = Load("SELF", r);
  Link({f});
  Play(f, 0.9f);
  f->UpdateMessage(0.3f);
  // The full step would reach 1.2, but the stop ends it 0.001 past the key. That is why note 61 at
  // 1.0005 is still raised and note 62 at 1.1 is not.
  EXPECT_NEAR(f->GetTime(), 1.001f, 1e-6);
  // Update has not been called yet, so this pose comes from the stop itself.
  EXPECT_NEAR(node->GetTranslation().x, 5 * 1.001f, 1e-3) << "posed at the stop time";
  EXPECT_FALSE(f->IsPlaying());
  EXPECT_TRUE(f->GetFlags() & AnimFrame_K::AF_ENDED);
  std::vector<std::pair<int, float>> expected = {{60, 0.95f}, {61, 1.0005f}};
  EXPECT_EQ(Raised(), expected);
  node->SetTranslation(Vec3f(-1, 0, 0));
  Frame(f, 0.1f);
  EXPECT_FLOAT_EQ(node->GetTranslation().x, -1);
}

TEST_F(AnimFrameTest, APausedTargetResumesFromItsTimeWhateverTimePassed) {
  AnimFrameRecord a = Base(4.0f);
  a.startStop = {{1.0f, {{Id("T"), 2}}}};
  AnimFrameRecord t = Base(4.0f);
  AnimFrame_K* fa = Load("A", a);
  AnimFrame_K* ft = Load("T", t);
  Link({fa, ft});
  Play(fa, 0.5f);
  Play(ft, 2.0f);
  fa->UpdateMessage(1.0f);  // 0.5 -> 1.5 passes the pause key at 1.0
  EXPECT_FALSE(ft->IsPlaying());
  EXPECT_TRUE(ft->GetFlags() & AnimFrame_K::AF_PAUSED);
  const float pausedAt = ft->GetTime();
  // A needs 0.5 to get from 0.5 to its key at 1.0, and T is advanced by the same 0.5, from 2.0 to
  // 2.5, before the pause takes hold.
  EXPECT_NEAR(pausedAt, 2.5f, 1e-4) << "stepped to the key, then paused";
  EXPECT_NEAR(node->GetTranslation().x, 5 * pausedAt, 1e-3);
  ft->Update();
  Frame(ft, 3.0f);
  EXPECT_FLOAT_EQ(ft->GetTime(), pausedAt);
  // The start time 0 passed here is ignored, because a paused fragment goes on from where it
  // stood.
  ft->DoStart(0, 0, 0);
  EXPECT_TRUE(ft->IsPlaying());
  EXPECT_FLOAT_EQ(ft->GetTime(), pausedAt);
  EXPECT_FALSE(ft->GetFlags() & AnimFrame_K::AF_PAUSED);
}

TEST_F(AnimFrameTest, TheRestartRuleDecidesWhetherAStartTakes) {
  using A = AnimFrame_K;
  struct Case {
    uint16_t flags;
    bool starts;
  } cases[] = {
      {0, true},                                             // idle
      {A::AF_PLAYING | A::AF_ENABLED, false},                 // playing, not ended
      {A::AF_ENDED, true},                                    // a stopped loop
      {A::AF_PLAYING | A::AF_ENDED | kOnce, true},           // ended play-once
      {A::AF_ENDED | kOnce | A::AF_NO_RESTART, false},        // ended, no restart
      {A::AF_PLAYING | A::AF_ENDED | kOnce | A::AF_NO_RESTART, false},
  };
  AnimFrame_K* f = Load("F", Base(2.0f));
  Link({f});
  for (const Case& c : cases) {
    f->SetFlags(c.flags);
    // A time other than the requested 0.25 shows whether the start took: a refused one leaves 1.5
    // in place.
    f->SetTime(1.5f);
    f->DoStart(0, 0.25f, 0.25f);
    EXPECT_EQ(f->GetTime() == 0.25f, c.starts) << std::hex << c.flags;
    if (c.starts) {
      // A start that takes also clears AF_ENDED, so an ended play-once fragment can run to its end
      // again.
      EXPECT_EQ(f->GetFlags() & (A::AF_PLAYING | A::AF_ENABLED | A::AF_STARTSTOP | A::AF_ENDED),
                A::AF_PLAYING | A::AF_ENABLED | A::AF_STARTSTOP);
      EXPECT_FLOAT_EQ(f->GetPreviousTime(), 0.25f);
    }
  }
}

TEST_F(AnimFrameTest, ASecondMessageStepInAFrameWaitsForThePoseStep) {
  AnimFrame_K* f = Load("F", Base(4.0f));
  Link({f});
  Play(f, 0);
  f->UpdateMessage(0.5f);
  // Ignored, because the first step has not been posed yet. Without this rule the clock would
  // stand at 1.0 here instead of 0.5.
  f->UpdateMessage(0.5f);
  EXPECT_FLOAT_EQ(f->GetTime(), 0.5f);
  f->Update();
  f->UpdateMessage(0.5f);
  EXPECT_FLOAT_EQ(f->GetTime(), 1.0f);
}

TEST_F(AnimFrameTest, ADelayedStartCountsDownThenPlaysTheOvershoot) {
  AnimFrame_K* f = Load("F", Base(4.0f, kOnce));
  Link({f});
  node->SetTranslation(Vec3f(-1, 0, 0));
  f->DoStart(0.5f, 0, -1);
  Frame(f, 0.3f);
  EXPECT_FLOAT_EQ(node->GetTranslation().x, -1) << "nothing moves while the delay runs";
  // The first frame leaves 0.2 of the delay. This one uses that up and plays the remaining 0.1,
  // which puts x at 0.5.
  Frame(f, 0.3f);
  EXPECT_NEAR(f->GetTime(), 0.1f, 1e-5);
  EXPECT_FLOAT_EQ(f->GetStartDelay(), 0.0f);
  EXPECT_NEAR(node->GetTranslation().x, 0.5f, 1e-3);
  // A delay longer than the timeline still runs out.
  f->ResetAnim();
  f->DoStart(6.0f, 0, -1);
  // Thirteen frames of 0.5 make 6.5, so 0.5 is left to play after the delay of 6.0, which is
  // longer than the timeline of 4.0.
  for (int i = 0; i < 13; ++i) Frame(f, 0.5f);
  EXPECT_TRUE(f->IsPlaying());
  EXPECT_NEAR(f->GetTime(), 0.5f, 1e-4);
}

TEST_F(AnimFrameTest, AJumpOrAStopDuringTheDelayCallsTheDelayedStartOff) {
  // A starts B with its start/stop key at 1.0.
  AnimFrameRecord a = Base(2.0f, kOnce);
  a.startStop = {{1.0f, {{Id("B"), 1}}}};
  AnimFrame_K* fa = Load("A", a);
  AnimFrameRecord b = Base(2.0f);
  // B drives another node, so that it could not overwrite the pose of A checked below.
  b.node = Id("OTHER");
  NewNode("OTHER");
  AnimFrame_K* fb = Load("B", b);
  Link({fa, fb});
  // Sent to its end while the delay counts down: it stands there, posed,
  // and its start/stop key has started nothing.
  fa->DoStart(0.5f, 0, -1);
  Frame(fa, 0.1f);
  // The jump passes B's key at 1.0 without running it, drops the rest of the delay and poses at
  // once, with no Update needed.
  fa->SetAnimOnTime(2.0f);
  EXPECT_FLOAT_EQ(fa->GetStartDelay(), 0.0f);
  EXPECT_FLOAT_EQ(fa->GetTime(), 2.0f);
  EXPECT_NEAR(node->GetTranslation().x, 10, 1e-3);
  EXPECT_FALSE(fb->IsPlaying());
  // Stopped during the delay, it never starts.
  fa->ResetAnim();
  fa->DoStart(0.5f, 0, -1);
  Frame(fa, 0.1f);
  fa->Stop(0.1f);
  EXPECT_FLOAT_EQ(fa->GetStartDelay(), 0.0f);
  EXPECT_FALSE(fa->IsPlaying());
  node->SetTranslation(Vec3f(-1, 0, 0));
  // Had the stop left a delay pending, this jump could not be told from a late start. With the
  // delay at 0 it poses x = 5 * 0.5 = 2.5.
  fa->SetAnimOnTime(0.5f);
  EXPECT_NEAR(node->GetTranslation().x, 2.5f, 1e-3) << "a later jump poses at once";
}

// ---------------------------------------------------------- reset and jump

TEST_F(AnimFrameTest, AResetPosesTheStartAndPlaysOnlyWhenStartingAtReset) {
  // The call below needs its leading colons: inside the fixture the plain name finds the static
  // Link that takes fragments.
  Node_K* son = NewNode("SON");
  ::Link(node, son);
  for (uint16_t flags : {uint16_t(0), uint16_t(AnimFrame_K::AF_START_AT_RESET)}) {
    AnimFrame_K* f = Load(flags ? "AUTO" : "IDLE", Base(2.0f, flags | AnimFrame_K::AF_NEVER_POSED));
    Link({f});
    node->DisableFlag(Node_K::NF_WORLD_ANIMATED, true);
    // Set beforehand, so finding it cleared further down shows that the reset releases the node.
    node->EnableFlag(AnimFrame_K::kNodeHeld);
    node->SetTranslation(Vec3f(-1, 0, 0));
    Play(f, 1.0f);
    f->ResetAnim();
    EXPECT_FLOAT_EQ(f->GetTime(), 0.0f);
    EXPECT_NEAR(node->GetTranslation().x, 0.0f, 1e-4) << "posed even when never posed by the steps";
    EXPECT_TRUE(son->GetFlag() & Node_K::NF_WORLD_ANIMATED);
    EXPECT_FALSE(node->GetFlag() & AnimFrame_K::kNodeHeld);
    EXPECT_EQ(f->IsPlaying(), flags != 0);
    // Tells a fragment that plays again after the reset from one that merely stands at 0: the
    // clock moves to 0.5 for the first and stays at 0 for the second.
    f->UpdateMessage(0.5f);
    EXPECT_FLOAT_EQ(f->GetTime(), flags ? 0.5f : 0.0f);
  }
}

TEST_F(AnimFrameTest, SetAnimOnTimeRaisesEveryNonSoundNoteAndTheEndOnceMore) {
  AnimFrameRecord r = Base(2.0f, kOnce);
  // The notes sit at both ends and in between, so the list shows that a jump to 2.0 includes the
  // keys at exactly 0 and 2.0. Note 33 is the sound note, which is raised without reaching the
  // sound manager.
  r.notes = {Note(0, 70), Note(1.0f, 33, 0, 0, 1.0f), Note(1.5f, 71), Note(2.0f, 72)};
  AnimFrame_K* f = Load("F", r);
  Link({f});
  RecordingSoundManager sounds;
  f->SetAnimOnTime(2.0f);
  EXPECT_FLOAT_EQ(f->GetTime(), 2.0f);
  // The jump stands at the end without counting as ended. That is left to the next message step.
  EXPECT_TRUE(f->IsPlaying());
  EXPECT_FALSE(f->GetFlags() & AnimFrame_K::AF_ENDED);
  EXPECT_FALSE(f->GetFlags() & AnimFrame_K::AF_STARTSTOP);
  EXPECT_NEAR(node->GetTranslation().x, 10.0f, 1e-3);
  std::vector<std::pair<int, float>> expected = {{70, 0.0f}, {33, 1.0f}, {71, 1.5f}, {72, 2.0f}};
  EXPECT_EQ(Raised(), expected) << "raised, but the sound not played";
  EXPECT_TRUE(sounds.sounds.empty());
  EXPECT_EQ(s.anim().replayMode, 0u);
  *s.anim().GetRegMessageNb() = 0;
  // The count has just been zeroed, so what follows comes from this step alone. It stays clamped
  // at 2.0, marks the end and raises the note at 2.0 a second time.
  f->UpdateMessage(0.1f);
  EXPECT_TRUE(f->GetFlags() & AnimFrame_K::AF_ENDED);
  expected = {{72, 2.0f}};
  EXPECT_EQ(Raised(), expected);
}

// ----------------------------------------------------------- follow track

class AnimFrameFollowTest : public AnimFrameTest {
 protected:
  // Builds a straight spline from (0, 0, 0) to (10, 5, 0) and hangs it on the node "PATH". Follow
  // keys name that node, not the spline object, so the object has to be set before a fragment is
  // linked.
  AnimFrameFollowTest() {
    Node_K* path = NewNode("PATH");
    spline = static_cast<Spline_K*>(s.cm().GetPtr(s.cm().NewObject(Name_K("Spline_K"), Name_K("PATH_SPL"))));
    ObjectSystemScope::Roots().push_back(spline->GetHandle());
    SplinePointArray_K pts;
    pts.Add(Vec3f(0, 0, 0));
    pts.Add(Vec3f(10, 5, 0));
    spline->BuildSpline(pts);
    path->SetObject(spline);
    path->InitNode(false);
  }
  // Leaves out the ramp, so whatever moves the node here is the follow track. A lockY of 1 levels
  // the look direction, and 0 leaves it on the slope.
  AnimFrameRecord Follow(float lockY) {
    AnimFrameRecord r;
    r.node = Id("N");
    r.length = 2.0f;
    FollowKeyRecord k;
    k.spline = Id("PATH");
    k.lock[1] = lockY;
    k.lookAhead = 0.2f;
    k.orient = 1;
    r.follow = {k};
    return r;
  }
  Spline_K* spline = nullptr;
};

TEST_F(AnimFrameFollowTest, WithoutProgressTheNodeStandsAtTheEndAndAResetPutsItAtTheStart) {
  AnimFrame_K* f = Load("F", Follow(0));
  Link({f});
  Play(f, 0.5f);
  Frame(f, 0.1f);
  // With no progress track, time does not matter: at 0.6 of 2.0 the node already stands at the far
  // end of the spline.
  EXPECT_NEAR(node->GetTranslation().x, 10.0f, 1e-3);
  EXPECT_NEAR(node->GetTranslation().y, 5.0f, 1e-3);
  f->ResetAnim();
  EXPECT_NEAR(node->GetTranslation().x, 0.0f, 1e-3);
  EXPECT_NEAR(node->GetTranslation().y, 0.0f, 1e-3);
}

TEST_F(AnimFrameFollowTest, TheNodeLooksAlongTheSplineAndALockedYLevelsTheLook) {
  for (float lockY : {0.0f, 1.0f}) {
    AnimFrameRecord r = Follow(lockY);
    KeyFloatCompRecord p0, p1;
    p0.time = 0;
    p1.time = 2.0f;
    // Equal tangents again make a straight rise from 0 to 4096 over 2.0 seconds. At time 1.0
    // progress is half of that, and the node is expected near x 5, half of the spline's 10.
    p1.value = 4096;
    p0.in = p0.out = p1.in = p1.out = 4096;
    r.progress = {p0, p1};
    AnimFrame_K* f = Load(lockY ? "LEVEL" : "SLOPE", r);
    Link({f});
    Play(f, 0.9f);
    Frame(f, 0.1f);
    EXPECT_NEAR(node->GetTranslation().x, 5.0f, 0.2f);
    // The node looks along its local z axis, so rotating that axis gives the direction to compare.
    const Vec3f look = node->GetRotation() * Vec3f(0, 0, 1);
    // The height of a unit vector along (10, 5): 5 / sqrt(125) is about 0.447. Its x part is about
    // 0.894 on the slope and 1 when levelled, hence the common bound of 0.85.
    const float slope = 5.0f / std::sqrt(125.0f);
    EXPECT_NEAR(look.y, lockY ? 0.0f : slope, 1e-2) << lockY;
    EXPECT_GT(look.x, 0.85f);
  }
}

// ------------------------------------------------------------- note track

TEST_F(AnimFrameTest, NotesActOnTheNodeAndReachItsAgentSoundsAndMaterials) {
  AgentScope agents;
  RecordingSoundManager sounds;
  ToyAgent_K* toy = agents.NewToy();
  node->SetAgent(toy->GetHandle());
  Node_K* other = NewNode("OTHER");
  ToyAgent_K* otherToy = agents.NewToy();
  other->SetAgent(otherToy->GetHandle());
  auto* omni = static_cast<Omni_K*>(s.cm().GetPtr(s.cm().NewObject(Name_K("Omni_K"), Name_K("OMNI"))));
  ObjectSystemScope::Roots().push_back(omni->GetHandle());
  node->SetObject(omni);
  auto* sound = static_cast<Sound_K*>(s.cm().GetPtr(s.cm().NewResource(Name_K("Sound_K"), Name_K("CREAK"))));
  ObjectSystemScope::Roots().push_back(sound->GetHandle());
  // Makes the stop note fade the sound, which shows up below as a stop value of 1.
  sound->SetSoundFlag(Sound_K::SF_FADE_ON_STOP);
  auto* mat = static_cast<MaterialAnim_K*>(s.cm().GetPtr(s.cm().NewResource(Name_K("MaterialAnim_K"), Name_K("GLOW"))));
  ObjectSystemScope::Roots().push_back(mat->GetHandle());

  AnimFrameRecord r = Base(4.0f);
  // On the node, 19 hides, 20 shows again and 18 switches its omni off. 33 plays and 34 stops the
  // named sound, 35 hides the named node and 38 starts the named material animation. 99 has no
  // checked effect of its own but is still delivered.
  r.notes = {Note(0.1f, 19),           Note(0.2f, 20),          Note(0.3f, 18),
             Note(0.4f, 33, Id("CREAK"), 5, 0.75f),         Note(0.5f, 34, Id("CREAK")),
             Note(0.6f, 35, Id("OTHER")), Note(0.7f, 38, Id("GLOW")), Note(0.8f, 99)};
  AnimFrame_K* f = Load("F", r);
  Link({f});
  omni->EnableFlags(0x100000);
  Play(f, 0);
  // Stops between the notes at 0.1 and 0.2, so the hidden state can be seen before note 20 undoes
  // it. The pose step after it is needed for the second message step to run.
  f->UpdateMessage(0.15f);
  EXPECT_TRUE(node->GetFlag() & Node_K::NF_HIDDEN);
  f->Update();
  f->UpdateMessage(1.0f);

  EXPECT_FALSE(node->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_FALSE(omni->GetFlags() & 0x100000) << "switched off";
  // Three calls from two notes: 33 gives a play and then a volume, 34 gives the stop.
  ASSERT_EQ(sounds.sounds.size(), 3u);
  EXPECT_EQ(sounds.sounds[0].op, "play");
  EXPECT_EQ(sounds.sounds[0].sound, sound->GetHandle().GetWord());
  EXPECT_EQ(sounds.sounds[0].flags, 5u);
  EXPECT_EQ(sounds.sounds[0].node, node);
  EXPECT_EQ(sounds.sounds[1].op, "volume");
  EXPECT_FLOAT_EQ(sounds.sounds[1].value, 0.75f);
  EXPECT_EQ(sounds.sounds[1].last, -1);
  EXPECT_EQ(sounds.sounds[2].op, "stop");
  EXPECT_FLOAT_EQ(sounds.sounds[2].value, 1.0f) << "a fading sound fades over 1 s";
  EXPECT_TRUE(other->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_TRUE(mat->IsPlaying());

  // Every record reaches the node's agent with its index in the array.
  std::vector<std::pair<int, float>> got;
  for (const ABC_Message* m = toy->GetIncomingMessages(); m; m = m->next) got.emplace_back(m->id, m->param);
  // The second number is the record's place in the manager's message array, not the note's own
  // param. Both lists are sorted, so the order of delivery does not matter.
  std::vector<std::pair<int, float>> want = {{19, 0}, {20, 1}, {18, 2}, {33, 3}, {34, 4}, {35, 5}, {38, 6}, {99, 7}};
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  ASSERT_NE(otherToy->GetIncomingMessages(), nullptr);
  // Note 35 is delivered twice, to the agent of the animated node and to that of the node it
  // names.
  EXPECT_EQ(otherToy->GetIncomingMessages()->id, 35);
  for (long i = 0; i < *s.anim().GetRegMessageNb(); ++i) EXPECT_EQ(s.anim().GetRegMessage()[i].node, node);
}

TEST_F(AnimFrameTest, TheNoteStepWritesOnlyIntoTheRoomLeft) {
  AnimFrameRecord r = Base(4.0f);
  for (int i = 0; i < 6; ++i) r.notes.push_back(Note(0.1f * (i + 1), 80 + i));
  AnimFrame_K* f = Load("F", r);
  Link({f});
  // The count is then set to two below the limit. Of the six notes 80 to 85 the first two fit, so
  // the last slot holds 81 and the count stops at the maximum.
  const long max = s.anim().GetMaxRegMessage();
  *s.anim().GetRegMessageNb() = static_cast<int32_t>(max - 2);
  Play(f, 0);
  f->UpdateMessage(1.0f);
  EXPECT_EQ(*s.anim().GetRegMessageNb(), max);
  EXPECT_EQ(s.anim().GetRegMessage()[max - 1].message.id, 81);
  EXPECT_TRUE(s.ConsoleSaid("dropped"));
}

TEST_F(AnimFrameTest, AResetAppliesTheStateNotesAtZeroAndReportsMoreThanItsArray) {
  Node_K* other = NewNode("OTHER");
  AnimFrameRecord r = Base(4.0f);
  MessageKeyRecord zero = Note(0, 19);
  MessageRecord hideOther;
  hideOther.id = 35;
  hideOther.param = Id("OTHER");
  zero.messages.push_back(hideOther);
  // Note 20 at 1.0 would show the node again, so finding it hidden means that the reset applied
  // the notes at zero and no later ones.
  r.notes = {zero, Note(1.0f, 20)};
  AnimFrame_K* f = Load("F", r);
  Link({f});
  f->ResetAnim();
  EXPECT_TRUE(node->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_TRUE(other->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_EQ(*s.anim().GetRegMessageNb(), 0) << "a reset raises nothing";

  AnimFrameRecord many = Base(4.0f);
  MessageKeyRecord crowd;
  // The 70 messages that show the node already exceed the 64 the array holds. The hiding one comes
  // after them, so it would only have an effect if it were applied past the limit.
  for (int i = 0; i < 70; ++i) crowd.messages.push_back(MessageRecord{20, 0, 0, 0, 0});
  crowd.messages.push_back(MessageRecord{19, 0, 0, 0, 0});  // the 71st, beyond the array
  many.notes = {crowd};
  AnimFrame_K* g = Load("G", many);
  Link({g});
  ExceptionLog_K::Clear();
  // The first half of the test left the node hidden, so it is shown again here. Otherwise the last
  // check could not tell who hid it.
  node->UnHide(false);
  g->ResetAnim();
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "TempNbMsg<=ANIMFRAME_MAX_MSG_ARRAY_SIZE");
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Increase ANIMFRAME_MAX_MSG_ARRAY_SIZE");
  EXPECT_FALSE(node->GetFlag() & Node_K::NF_HIDDEN) << "only the first 64 are applied";
}

// ------------------------------------------------------ objects and colour

TEST_F(AnimFrameTest, ColourTracksDriveTheOmniAndTheLightAndAmbientIsClamped) {
  auto* omni = static_cast<Omni_K*>(s.cm().GetPtr(s.cm().NewObject(Name_K("Omni_K"), Name_K("OMNI"))));
  ObjectSystemScope::Roots().push_back(omni->GetHandle());
  omni->intensity = 0.5f;
  node->SetObject(omni);
  Node_K* lit = NewNode("LIT");
  auto* light = static_cast<Light_K*>(s.cm().GetPtr(s.cm().NewObject(Name_K("Light_K"), Name_K("SUN"))));
  ObjectSystemScope::Roots().push_back(light->GetHandle());
  lit->SetObject(light);

  AnimFrameRecord r = Base(2.0f);
  r.color = {{0, {0, 0, 0}}, {2.0f, {1, 0.5f, 0}}};
  r.ambient = {{0, {0, 0, 0}}, {2.0f, {4, 1, 0}}};
  AnimFrame_K* f = Load("F", r);
  // The first fragment was already written out from this record, so changing the node now affects
  // just the second one.
  r.node = Id("LIT");
  AnimFrame_K* g = Load("G", r);
  Link({f, g});
  for (AnimFrame_K* a : {f, g}) {
    Play(a, 0);
    Frame(a, 1.0f);
  }
  // Time 1.0 is halfway, so the colour is (0.5, 0.25, 0), and the omni's intensity of 0.5 brings
  // its effective x down to 0.25.
  EXPECT_NEAR(omni->color.x, 0.5f, 1e-5);
  EXPECT_NEAR(omni->effective.x, 0.25f, 1e-5) << "the effective colour follows";
  EXPECT_NEAR(node->GetTranslation().x, 5.0f, 1e-3) << "an omni's node moves itself";
  EXPECT_NEAR(light->color.y, 0.25f, 1e-5);
  // Halfway to 4 would be 2, which is clamped to 1.
  EXPECT_NEAR(light->ambient.x, 1.0f, 1e-5);
  EXPECT_NEAR(light->position.x, 5.0f, 1e-3) << "a light's position, not its node";
  EXPECT_FLOAT_EQ(lit->GetTranslation().x, 0.0f);
  EXPECT_TRUE(lit->GetFlag() & Node_K::NF_UPDATE_OBJECT);
}

// ---------------------------------------------------------------- loading

TEST_F(AnimFrameTest, ARecordReadsBackFieldByField) {
  AnimFrameRecord r = Base(3.0f, kOnce | AnimFrame_K::AF_NO_RESTART);
  r.rotation = {KeyRotRecord{}};
  r.follow = {{Id("N"), {1, 0, 2}, 0.5f, 7}};
  // Names the fragment itself and one that does not exist, which covers both outcomes of looking a
  // target up by id.
  r.startStop = {{0.5f, {{Id("F"), 2}, {Id("MISSING"), 1}}}};
  // Length, time, delay and previous time all differ, so a field read from the wrong place would
  // show.
  r.time = 1.25f;
  r.delay = 0.5f;
  r.previous = 1.0f;
  AnimFrame_K* f = Load("F", r);
  Link({f});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetNode().GetPtr(), node);
  EXPECT_FLOAT_EQ(f->GetLength(), 3.0f);
  EXPECT_EQ(f->GetTranslationTrack().GetNbKeys(), 2);
  EXPECT_EQ(f->GetRotationTrack().GetNbKeys(), 1);
  ASSERT_EQ(f->GetFollowTrack().GetSize(), 1);
  const KeyFollow_K& k = f->GetFollowTrack()[0];
  EXPECT_FLOAT_EQ(k.lock[2], 2.0f);
  EXPECT_FLOAT_EQ(k.lookAhead, 0.5f);
  EXPECT_EQ(k.orient, 7u);
  ASSERT_EQ(f->GetStartStopTrack().GetSize(), 1);
  EXPECT_EQ(f->GetStartStopTrack()[0].entries[0].target.GetPtr(), f);
  EXPECT_TRUE(f->GetStartStopTrack()[0].entries[1].target.IsNull()) << "an unknown target is null";
  EXPECT_FLOAT_EQ(f->GetTime(), 1.25f);
  EXPECT_FLOAT_EQ(f->GetStartDelay(), 0.5f);
  EXPECT_FLOAT_EQ(f->GetPreviousTime(), 1.0f);
  EXPECT_EQ(f->GetFlags(), kOnce | AnimFrame_K::AF_NO_RESTART);
}

TEST_F(AnimFrameTest, ABadRecordIsReportedAndLeftInert) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  AnimFrameRecord follow = Base(2.0f);
  // The count claims far more keys than the record has bytes for. The next two cases do the same
  // for the start/stop keys and for the entries of one key.
  follow.followCountOverride = 100000;
  AnimFrameRecord keys = Base(2.0f);
  keys.startStopCountOverride = 1000;
  AnimFrameRecord entries = Base(2.0f);
  entries.startStop = {{0.5f, {{0, 1}}, 5000}};
  AnimFrameRecord clock = Base(2.0f);
  // Writes the intact record once to learn its size, then cuts its last three bytes, so the data
  // ends within the clock fields.
  clock.truncate = static_cast<int64_t>(WriteAnimFrameRecord(clock).size()) - 3;
  const Case cases[] = {{"follow keys", WriteAnimFrameRecord(follow)},
                        {"start/stop keys", WriteAnimFrameRecord(keys)},
                        {"start/stop entries", WriteAnimFrameRecord(entries)},
                        {"clock", WriteAnimFrameRecord(clock)}};
  int i = 0;
  for (const Case& c : cases) {
    AnimFrame_K* f = Load(("BAD" + std::to_string(i++)).c_str(), c.data);
    ASSERT_NE(f, nullptr) << c.what;
    Link({f});
    EXPECT_TRUE(s.ConsoleSaid(c.what)) << c.what;
    EXPECT_TRUE(s.ConsoleSaid("FRAGS.DRV")) << c.what;
    EXPECT_TRUE(f->GetNode().IsNull());
    // An inert fragment must accept the usual calls without effect, so its clock remains at 0
    // through a reset, a start and a frame.
    f->ResetAnim();
    Play(f, 0);
    Frame(f, 0.5f);
    EXPECT_FLOAT_EQ(f->GetTime(), 0.0f) << c.what;
  }
}

TEST_F(AnimFrameTest, ALoopWithoutPositiveLengthIsReportedAndNeverSteps) {
  // Flags 0 make it a loop, and a length of 0 leaves no timeline to wrap into. Linking reports
  // this, and the clock then stays at 0.
  AnimFrame_K* f = Load("ZERO", Base(0.0f));
  Link({f});
  EXPECT_TRUE(s.ConsoleSaid("never plays"));
  Play(f, 0);
  Frame(f, 0.5f);
  EXPECT_FLOAT_EQ(f->GetTime(), 0.0f);
}

TEST_F(AnimFrameTest, AFragmentWithoutItsNodeOrSplineDoesNothing) {
  AnimFrameRecord r = Base(2.0f);
  r.node = Id("NOWHERE");
  AnimFrame_K* f = Load("F", r);
  AnimFrameRecord g = Base(2.0f);
  // Takes away the ramp, which would otherwise move the node and hide what a missing spline does.
  g.translation.clear();
  g.follow = {{Id("NOWHERE"), {0, 0, 0}, 0.1f, 1}};
  AnimFrame_K* h = Load("G", g);
  Link({f, h});
  node->SetTranslation(Vec3f(-1, 0, 0));
  for (AnimFrame_K* a : {f, h}) {
    a->ResetAnim();
    Play(a, 0);
    Frame(a, 0.5f);
  }
  // Without its node the fragment does not even advance its clock. With a node but no spline the
  // clock runs to 0.5 as usual, and just the pose is left out.
  EXPECT_FLOAT_EQ(f->GetTime(), 0.0f);
  EXPECT_FLOAT_EQ(h->GetTime(), 0.5f);
  EXPECT_FLOAT_EQ(node->GetTranslation().x, -1.0f);
}

}  // namespace

}  // namespace animframe_ktest
