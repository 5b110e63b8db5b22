/*
 * Steps an animation player by chosen amounts of time and checks the slot times, poses, messages
 * and sounds that result. Apart from the binding test, a test puts an animation into a slot with
 * SetAnim and calls Update, so its expected values follow from adding up the steps. Poses are read
 * from the bones of the scope's skeleton, which the player and the reference evaluation both
 * write, so the order of reading matters. Messages are read back from an agent set on the skinned
 * node, and sound calls from a recording manager that must exist before the step that raises them.
 */
#include "engine/animation/PlayAnim_K.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random_K.h"
#include "engine/platform/Sound_K.h"
#include "engine/render/Material_K.h"
#include "tests/support/PlayerScope.h"
#include "tests/support/RecordingSoundManager.h"

namespace playanim_ktest {

namespace {

// Records and message keys refer to bones, materials and sounds by this number, not by the string.
uint32_t Id(const char* s) { return Name_K(s).id; }

// HIPS keys every quarter second over one second, its height the time, so
// that the pose tells the time the slot was evaluated at.
Animation_K* Ramp(PlayerScope& s, const char* name, uint16_t flags = 0) {
  AnimationRecord r;
  r.duration = 1.0f;
  r.flags = flags;
  std::vector<AnimationRecord::BoneKey> keys;
  // Five keys from 0 to 1.0, each as high as its time. Times such as 0.37 fall inside an interval,
  // so evaluating from the wrong pair of keys shows up as a wrong height.
  for (int i = 0; i <= 4; ++i) keys.push_back({0.25f * i, {0, 0.25f * i, 0}, {0, 0, 0, 1}});
  r.AddBoneTrack(Id("HIPS"), keys);
  return s.LoadAnimation(name, r);
}

float HipsY(PlayerScope& s) { return s.skel->FindNodeByName(Name_K("HIPS"))->GetTranslation().y; }

// The height the animation itself gives the hips at time t (the skeleton is
// posed there, so read the player's pose first).
float HipsAt(PlayerScope& s, Animation_K* a, float t) {
  // Starts from the bind pose with default modifiers, so nothing the player's slot holds enters
  // the reference height.
  a->GetNodeCct(Vec3f(0, t, a->GetDuration()), s.BindPose(s.skel), s.skel->GetBones(), Animation_K::Modifiers());
  return HipsY(s);
}

// Leaves the slot's reset state with a request of no transition.
void Prime(PlayAnim_K* p, Animation_K* a, long slot = 0) { p->SetAnim(Animation_KHdl(a->GetHandle()), slot, false, 0); }

}  // namespace

TEST(PlayAnim_KTest, BindsToTheSkeletonOfItsSkinnedNode) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSkel().GetPtr(), s.skel);
  EXPECT_EQ(p->GetGroup(), 5);
  EXPECT_FALSE(p->SetNode(Node_KHdl())) << "a node that does not resolve";
  EXPECT_FALSE(p->GetSkel().IsValid());
  // The failed call above has already dropped the skeleton, so for the bare node just the return
  // value tells anything.
  Node_K* bare = s.scene().NewNode("BARE");
  EXPECT_FALSE(p->SetNode(bare->GetNodeHdl())) << "a node without a skin";
}

TEST(PlayAnim_KTest, StartsWithATransitionOnlyOutsideTheResetState) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  Animation_K* a = s.Anim("A", 1.0f);
  const Animation_KHdl h(a->GetHandle());
  // The third argument asks for a transition. The slot holds nothing yet to blend from, so the
  // request is granted without one; the same call repeated below does start one.
  p->SetAnim(h, 0, true, 0);
  EXPECT_FALSE(p->GetSlot(0).flags & MixAnim_K::IN_BLEND) << "the reset state never blends";
  p->SetAnim(h, 0, true, 0);
  EXPECT_TRUE(p->GetSlot(0).flags & MixAnim_K::IN_BLEND);
  // Asking for no transition does not cut off one that is running: the flag set by the previous
  // call has to survive this one.
  p->SetAnim(h, 0, false, 0);
  EXPECT_TRUE(p->GetSlot(0).flags & MixAnim_K::IN_BLEND) << "a request without one made during a transition";
  // A step of 0.2 s outlasts the transition, so the next request without one takes effect at once.
  p->Update(0.2f);
  p->SetAnim(h, 0, false, 0);
  EXPECT_FALSE(p->GetSlot(0).flags & MixAnim_K::IN_BLEND) << "once the transition is over";

  Animation_K* two = s.Anim("TWO", 2.0f);
  // The start time equals the 2 s duration, which leaves nothing to play. The same request at 1.0
  // does fill the slot.
  p->SetAnim(Animation_KHdl(two->GetHandle()), 0, false, 2.0f);
  EXPECT_FALSE(p->GetSlot(0).animation.IsValid()) << "started at its end, the slot stays idle";
  p->SetAnim(Animation_KHdl(two->GetHandle()), 0, false, 1.0f);
  EXPECT_TRUE(p->GetSlot(0).animation.IsValid());
}

TEST(PlayAnim_KTest, ATransitionEndsCarryingTheStepsRemainder) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  Animation_K* a = Ramp(s, "RAMP");
  Prime(p, a);
  // The blend member is left at its default here, which yields the 0.1 s transition asserted
  // below.
  SeqAnim_K r;
  r.animation = Animation_KHdl(a->GetHandle());
  r.startTime = 0.25f;
  p->SetAnim(r, 0);
  ASSERT_FLOAT_EQ(p->GetSlot(0).blendDuration, 0.1f);
  // While the transition runs, GetCurTime gives the time spent in it: 0.04, then 0.08. The third
  // step brings that to 0.12, past 0.1, and the slot goes over to the animation's own time: the
  // start time 0.25 plus the full 0.12, which is 0.37.
  const float expected[] = {0.04f, 0.08f, 0.25f + 0.12f};
  for (float e : expected) {
    p->Update(0.04f);
    EXPECT_NEAR(p->GetCurTime(0), e, 1e-6f);
  }
  EXPECT_FALSE(p->GetSlot(0).flags & MixAnim_K::IN_BLEND);
  // Read before HipsAt is called, because HipsAt poses the same skeleton and would overwrite the
  // player's result.
  const float posed = HipsY(s);
  EXPECT_NEAR(posed, HipsAt(s, a, 0.37f), 1e-4f) << "posed at the animation's time";
}

TEST(PlayAnim_KTest, LoopsWithFreshCursorsAndAPlayOnceRequestStopsAtTheEnd) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  Animation_K* loop = Ramp(s, "LOOP", Animation_K::AF_LOOP);
  const struct {
    const char* what;
    bool playOnce;
    float time;  // after the step
    bool playing;
  } cases[] = {
      {"looping", false, 0.15f, true},
      {"play once", true, 1.0f, false},
  };
  // Both cases use the same player and slot, so the second request replaces a looping animation
  // that is still playing.
  for (const auto& c : cases) {
    SeqAnim_K r;
    r.animation = Animation_KHdl(loop->GetHandle());
    // With no blend the slot starts directly at startTime, so the steps below count from 0.85.
    r.blend = 0;
    r.startTime = 0.85f;
    // The animation carries the loop flag in both cases; playOnce in the request overrides it.
    r.playOnce = c.playOnce;
    p->SetAnim(r, 0);
    p->Update(0.05f);  // at 0.9, the cursors on the last interval
    // 0.9 + 0.25 = 1.15. Looping wraps this to 0.15, back in the first key interval, so cursors
    // left on the last interval would give a wrong height. Playing once holds the time at 1.0 and
    // empties the slot.
    p->Update(0.25f);
    EXPECT_NEAR(p->GetSlot(0).time, c.time, 1e-5f) << c.what;
    const float posed = HipsY(s);
    EXPECT_NEAR(posed, HipsAt(s, loop, c.time), 1e-4f) << c.what;
    EXPECT_EQ(p->GetSlot(0).animation.IsValid(), c.playing) << c.what;
  }
}

TEST(PlayAnim_KTest, ARepeatSectionPlaysOnceMoreThanItsCount) {
  // A count of 0 plays the section once (not 65,536 times more).
  for (uint32_t count : {0u, 1u, 2u}) {
    PlayerScope s;
    PlayAnim_K* p = s.NewPlayer();
    // Message 12 marks the start of the section at 0.5 and message 13 its end at 1.0, with the
    // count as its parameter. Steps of 0.125 are exact in binary, so the times compare without
    // drift.
    Animation_K* a = s.Anim("REPEAT", 2.0f, 0, {MsgKey(0.5f, 12), MsgKey(1.0f, 13, count)});
    Prime(p, a);
    long jumps = 0;
    float last = 0;
    // The limit of 80 steps stops a section that would repeat without end. Even a count of 2 needs
    // just 24: 2 s of animation and two extra passes of 0.5 s.
    for (int i = 0; i < 80 && p->GetSlot(0).animation.IsValid(); ++i) {
      p->Update(0.125f);
      const float t = p->GetSlot(0).time;
      // Time runs backwards just at a jump. A step that ends exactly on 1.0 does not jump yet; the
      // next one reaches 1.125 and lands on 0.5 + 0.125 = 0.625.
      if (t < last) {
        ++jumps;
        EXPECT_FLOAT_EQ(t, 0.625f) << "back to the section's start plus the step's overshoot";
      }
      last = t;
    }
    EXPECT_EQ(jumps, static_cast<long>(count)) << "the section plays count + 1 times, count " << count;
    EXPECT_FALSE(p->GetSlot(0).animation.IsValid()) << "the animation went on to its end";
  }
}

TEST(PlayAnim_KTest, ReplacingAnOverlayAppliesTheBaseSlotsConstantTracksAgain) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  AnimationRecord base;
  base.duration = 1.0f;
  // A single key makes this a constant track, which is not applied afresh on each step. Its x of 0
  // differs from the overlay's 1, so the bone shows which slot wrote it last.
  base.AddBoneTrack(Id("MILDOS"), {{0, {0, 0.4f, 0}, {0, 0, 0, 1}}});
  base.AddBoneTrack(Id("HIPS"), {{0, {0, 1, 0}, {0, 0, 0, 1}}, {1, {0, 1.5f, 0}, {0, 0, 0, 1}}});
  AnimationRecord overlay;
  overlay.duration = 1.0f;
  // Two equal keys hold the bone at x = 1 while keeping this from being a single-key track like
  // the base's.
  overlay.AddBoneTrack(Id("MILDOS"), {{0, {1, 0, 0}, {0, 0, 0, 1}}, {1, {1, 0, 0}, {0, 0, 0, 1}}});
  Animation_K* a = s.LoadAnimation("BASE", base);
  Animation_K* o = s.LoadAnimation("OVERLAY", overlay);
  Animation_K* other = s.Anim("OTHER", 1.0f);
  BoneNode_K* back = s.skel->FindNodeByName(Name_K("MILDOS"));
  Prime(p, a, 0);
  p->Update(0.1f);
  Prime(p, o, 1);
  p->Update(0.1f);
  ASSERT_NEAR(back->GetTranslation().x, 1.0f, 1e-3f) << "the overlay drives the bone";
  Prime(p, other, 1);
  // Replacing the overlay asks the base slot for one full evaluation. Without it the bone would
  // keep the overlay's x = 1, since the new animation is not what brings it back. The next Update
  // uses up the request and clears the flag.
  EXPECT_TRUE(p->GetSlot(0).flags & MixAnim_K::EVAL_FULL_ONCE);
  p->Update(0.1f);
  EXPECT_NEAR(back->GetTranslation().x, 0.0f, 1e-3f) << "the base's constant track took the bone back";
  EXPECT_FALSE(p->GetSlot(0).flags & MixAnim_K::EVAL_FULL_ONCE);
}

TEST(PlayAnim_KTest, RaisedMessagesRunTheirActionsAndReachTheNodesAgent) {
  PlayerScope s;
  ToyAgent_K* toy = s.agents().NewToy();
  s.node->SetAgent(Agent_KHdl(toy->GetHandle()));
  RecordingSoundManager sounds;
  auto* step = dynamic_cast<Sound_K*>(s.Resource("Sound_K", "STEP"));
  auto* hum = dynamic_cast<Sound_K*>(s.Resource("Sound_K", "HUM"));
  hum->SetSoundFlag(Sound_K::SF_FADE_ON_STOP);
  auto* mat = dynamic_cast<Material_K*>(s.Resource("Material_K", "SKIN"));
  ASSERT_TRUE(step && hum && mat);
  const long skinId = s.anim().GetMaterialByName(Name_K("SKIN"));
  // The skeleton's material list is indexed by the number registered for the name, so it has to
  // reach at least that far before the handle is stored.
  s.skel->GetMaterials().SetSize(skinId + 1);
  s.skel->GetMaterials()[skinId] = mat->GetHandle();
  mat->SetEmissive(Vec3f(0.25f, 0.5f, 0.75f));

  PlayAnim_K* p = s.NewPlayer();
  Animation_K* a = s.Anim("MSGS", 2.0f, 0,
                          {MsgKey(0.1f, 5), MsgKey(0.2f, 16, 0xFF8000, 0, 0, Id("SKIN")),
                           MsgKey(0.3f, 33, Id("STEP"), 0x3, 0.5f), MsgKey(0.4f, 34, Id("HUM")),
                           MsgKey(0.5f, 6), MsgKey(0.6f, 34, Id("STEP"))});
  Prime(p, a);
  BoneNode_K* hips = s.skel->FindNodeByName(Name_K("HIPS"));
  *s.anim().GetRegMessageNb() = 3;  // three records raised before this player's
  // Passes just the key at 0.1, whose message 5 sets the bone flag.
  p->Update(0.15f);
  EXPECT_TRUE(hips->GetBoneFlag() & 0x80);
  // Goes from 0.15 to 0.65 and passes the other five keys in one step; message 6 at 0.5 clears the
  // bone flag again.
  p->Update(0.5f);
  EXPECT_FALSE(hips->GetBoneFlag() & 0x80);

  // The parameter 0xFF8000 is split into bytes: FF gives red 255/255, 80 gives green 128/255 and
  // 00 gives blue 0.
  const Vec3f c = mat->GetDiffuse();
  EXPECT_FLOAT_EQ(c.x, 1.0f);
  EXPECT_FLOAT_EQ(c.y, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.z, 0.0f);
  EXPECT_FLOAT_EQ(mat->GetEmissive().y, 0.5f) << "the rest of the material unchanged";

  // Three sound messages make four calls, because message 33 both plays the sound and sets its
  // volume from the key's 0.5.
  ASSERT_EQ(sounds.sounds.size(), 4u);
  EXPECT_EQ(sounds.sounds[0].op, "play");
  EXPECT_EQ(sounds.sounds[0].sound, step->GetHandle().GetWord());
  EXPECT_EQ(sounds.sounds[0].flags, 0x3u);
  EXPECT_EQ(sounds.sounds[0].node, s.node);
  EXPECT_EQ(sounds.sounds[0].bone, hips);
  EXPECT_EQ(sounds.sounds[1].op, "volume");
  EXPECT_FLOAT_EQ(sounds.sounds[1].value, 0.5f);
  EXPECT_EQ(sounds.sounds[1].last, -1);
  EXPECT_EQ(sounds.sounds[2].op, "stop");
  EXPECT_FLOAT_EQ(sounds.sounds[2].value, 1.0f) << "a sound of flag 2 fades";
  EXPECT_EQ(sounds.sounds[3].op, "stop");
  EXPECT_FLOAT_EQ(sounds.sounds[3].value, -1.0f) << "the others stop at once";

  // Every message, each with its record's index after the three before it.
  const auto got = PlayerScope::Incoming(toy);
  const std::vector<std::pair<int, float>> want = {{5, 3}, {16, 4}, {33, 5}, {34, 6}, {6, 7}, {34, 8}};
  EXPECT_EQ(got, want);
  // Index 4 is the second record raised here, as the count started at 3. One animation is playing,
  // so just the first entry of anims is filled.
  const RegMessage_K& r = s.anim().GetRegMessage()[4];
  EXPECT_EQ(r.message.id, 16);
  EXPECT_EQ(r.skel, s.skel);
  EXPECT_EQ(r.bone, hips);
  EXPECT_EQ(r.node, s.node);
  EXPECT_EQ(r.anims[0], a);
  EXPECT_EQ(r.anims[1], nullptr);
}

TEST(PlayAnim_KTest, ARandomSoundIsSkippedWhenRandomSaysSoAndThenNotSent) {
  PlayerScope s;
  ToyAgent_K* toy = s.agents().NewToy();
  s.node->SetAgent(Agent_KHdl(toy->GetHandle()));
  RecordingSoundManager sounds;
  s.Resource("Sound_K", "STEP");
  std::vector<MessageKeyRecord> keys;
  // The keys lie at 0.05, 0.15 and so on up to 1.95, in the middle of the 0.1 s steps, so each
  // Update passes one key and makes one draw.
  for (int i = 0; i < 20; ++i) keys.push_back(MsgKey(0.05f + 0.1f * i, 33, Id("STEP"), 0x80));
  PlayAnim_K* p = s.NewPlayer();
  Animation_K* a = s.Anim("RANDOM", 2.0f, 0, keys);
  // Replays the draws in advance: the same seed gives the same sequence, and a draw above 0.5
  // means the sound is skipped. This holds as long as nothing else draws a number between the
  // second seeding and the last step.
  InitRandom(7);
  long expected = 0;
  for (int i = 0; i < 20; ++i)
    if (!(Random() > 0.5f)) ++expected;
  // Both outcomes have to occur, otherwise a player that ignored the draw could pass.
  ASSERT_GT(expected, 0);
  ASSERT_LT(expected, 20);
  InitRandom(7);
  Prime(p, a);
  for (int i = 0; i < 20; ++i) p->Update(0.1f);
  long plays = 0;
  for (const auto& c : sounds.sounds) plays += c.op == "play";
  EXPECT_EQ(plays, expected);
  // As many messages as plays: a skipped sound does not reach the agent either.
  EXPECT_EQ(static_cast<long>(PlayerScope::Incoming(toy).size()), expected);
}

TEST(PlayAnim_KTest, ALoopRaisesItsEndMessageOncePerPassAlsoWhenAFrameEndsOnTheEnd) {
  PlayerScope s;
  ToyAgent_K* toy = s.agents().NewToy();
  s.node->SetAgent(Agent_KHdl(toy->GetHandle()));
  PlayAnim_K* p = s.NewPlayer();
  Animation_K* a = s.Anim("LOOP", 1.0f, Animation_K::AF_LOOP, {MsgKey(0.0f, 41), MsgKey(1.0f, 42)});
  Prime(p, a);
  // Two passes: the first frame's end stands exactly on the end.
  for (int i = 0; i < 3; ++i) p->Update(0.5f);
  // The steps cover 0 to 0.5, 0.5 to 1.0, and 1.0 wrapped round to 0.5. The key at 0 is therefore
  // met twice, and the key at 1.0 must count once although one step ends on it and the next leaves
  // from it.
  long start = 0, end = 0;
  for (const auto& m : PlayerScope::Incoming(toy)) {
    start += m.first == 41;
    end += m.first == 42;
  }
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 1);
}

TEST(PlayAnim_KTest, AnAnimationCutShortSendsItsRemainingMessagesWithoutPlayingSounds) {
  PlayerScope s;
  ToyAgent_K* toy = s.agents().NewToy();
  s.node->SetAgent(Agent_KHdl(toy->GetHandle()));
  RecordingSoundManager sounds;
  s.Resource("Sound_K", "STEP");
  auto* hum = dynamic_cast<Sound_K*>(s.Resource("Sound_K", "HUM"));
  hum->SetSoundFlag(Sound_K::SF_FADE_ON_STOP);
  PlayAnim_K* p = s.NewPlayer();
  Animation_K* a = s.Anim("CUT", 2.0f, 0,
                          {MsgKey(0.1f, 40), MsgKey(0.5f, 5), MsgKey(0.6f, 33, Id("STEP")),
                           MsgKey(0.7f, 34, Id("STEP")), MsgKey(0.8f, 34, Id("HUM"))});
  Animation_K* next = s.Anim("NEXT", 1.0f);
  Prime(p, a);
  p->Update(0.2f);
  // The slot stands at 0.2, so four keys are still ahead. Replacing the animation raises them
  // right away, without another Update.
  Prime(p, next);
  // The second number is the record's index; messages raised by the replacement have 512 added to
  // it, so index 1 arrives as 513.
  const std::vector<std::pair<int, float>> want = {{40, 0}, {5, 513}, {33, 514}, {34, 515}, {34, 516}};
  EXPECT_EQ(PlayerScope::Incoming(toy), want);
  // The bone action of message 5 is carried out even though its key was not reached in time.
  EXPECT_TRUE(s.skel->FindNodeByName(Name_K("HIPS"))->GetBoneFlag() & 0x80);
  ASSERT_EQ(sounds.sounds.size(), 1u) << "no sound played, only the fading one stopped";
  EXPECT_EQ(sounds.sounds[0].op, "stop");
  EXPECT_EQ(sounds.sounds[0].sound, hum->GetHandle().GetWord());
  EXPECT_FLOAT_EQ(sounds.sounds[0].value, 1.0f);
}

TEST(PlayAnim_KTest, SetCurTimeDrivesEverySlotAndLeavesRepeatSectionsAlone) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  Animation_K* a = s.Anim("DRIVEN", 2.0f, 0, {MsgKey(0.5f, 12), MsgKey(1.0f, 13, 2)});
  Prime(p, a);
  // Idle slots take the time as well, and each slot is marked as driven from outside.
  p->SetCurTime(0.9f);
  for (long i = 0; i < PlayAnim_K::kNbSlots; ++i) {
    EXPECT_FLOAT_EQ(p->GetCurTime(i), 0.9f);
    EXPECT_TRUE(p->GetSlot(i).flags & MixAnim_K::TIME_DRIVEN);
  }
  // From 0.9 this step passes the section's end at 1.0. Slots driven from outside ignore the count
  // of 2, which would otherwise take the time back to 0.6.
  p->Update(0.2f);
  EXPECT_NEAR(p->GetCurTime(0), 1.1f, 1e-5f) << "past the repeat end without jumping back";
}

TEST(PlayAnim_KTest, SetCurTimeBackwardsPosesFromTheEarlierKeys) {
  // A cut-scene loop: the hips ramp over two seconds, the time is set back
  // from 1.5 to 0.3 and steps on.
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  AnimationRecord r;
  r.duration = 2.0f;
  std::vector<AnimationRecord::BoneKey> keys;
  for (int i = 0; i <= 8; ++i) keys.push_back({0.25f * i, {0, 0.25f * i, 0}, {0, 0, 0, 1}});
  r.AddBoneTrack(Id("HIPS"), keys);
  Animation_K* a = s.LoadAnimation("LOOPED", r);
  Prime(p, a);
  // Moves the slot to 1.5 in ordinary steps, so the key cursors stand well beyond the time set
  // next.
  for (int i = 0; i < 3; ++i) p->Update(0.5f);
  ASSERT_NEAR(HipsY(s), 1.5f, 1e-4f);
  p->SetCurTime(0.3f);
  for (int i = 0; i < 3; ++i) {
    p->Update(0.1f);
    const float t = p->GetCurTime(0);
    // Read ahead of HipsAt in each round; the next Update poses the skeleton afresh, so the
    // reference pose does no harm to later rounds.
    const float y = HipsY(s);
    EXPECT_LT(y, 1.0f) << "not the last key's height at " << t;
    EXPECT_NEAR(y, HipsAt(s, a, t), 1e-4f) << "at " << t;
  }
  // Set forwards the pose follows too.
  p->SetCurTime(1.2f);
  // 1.2 + 0.1 gives the 1.3 compared below.
  p->Update(0.1f);
  const float y = HipsY(s);
  EXPECT_NEAR(y, HipsAt(s, a, 1.3f), 1e-4f);
}

}  // namespace playanim_ktest
