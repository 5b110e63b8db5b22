/*
 * Checks how a bone's translation, rotation, scale and messages are evaluated from packed keys.
 * The fixture loads one data block that several tracks share, and a test describes a track by
 * ranges into it. A frame ties together the track, the data, the bind-pose bone, the hints and the
 * output. The full evaluation also applies single keys and bind-pose fallbacks, while the
 * incremental one writes just the channels that move and carries search hints from call to call.
 */
#include "engine/animation/AnimationNode_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/AnimationTrackWriter.h"

namespace animationnode_ktest {

namespace {

constexpr float kPi = 3.14159265f;

int16_t Fix(float v) { return static_cast<int16_t>(std::lround(v * 4096.0f)); }
// Rotation components use steps of 1/2000 in place of 1/4096: cos 45 degrees, 0.7071, is stored as
// 1414.
int16_t Rot(float c) { return static_cast<int16_t>(std::lround(c * 2000.0f)); }
KeyVec3fCompRecord Vec(float t, float x, float y, float z) { return {t, {Fix(x), Fix(y), Fix(z)}, {}, {}}; }
// A rotation of the angle about the axis (0 x, 1 y, 2 z).
KeyRotRecord Turn(float t, int axis, float angle) {
  // A quaternion holds the half angle, so a quarter turn about y is stored as (0, 1414, 0, 1414).
  KeyRotRecord k{t, {0, 0, 0, Rot(std::cos(angle / 2))}};
  k.q[axis] = Rot(std::sin(angle / 2));
  return k;
}

// Rotations to two decimals (their keys are stored to 1/2000 and turned with
// table sines), the rest to three.
std::string Str(const BoneTRS_K& b) {
  // Values that would print as zero are made exactly zero, because a tiny negative one would print
  // as "-0.00" and break the string comparison.
  auto z = [](float v) { return std::fabs(v) < 0.005f ? 0.0f : v; };
  char s[160];
  std::snprintf(s, sizeof s, "R %.2f %.2f %.2f %.2f S %.3f %.3f %.3f T %.3f %.3f %.3f", z(b.rotation.x),
                z(b.rotation.y), z(b.rotation.z), z(b.rotation.w), b.scale.x, b.scale.y, b.scale.z, b.translation.x,
                b.translation.y, b.translation.z);
  return s;
}

// Keys of a few node tracks, written in the stream form and loaded:
// translation 0: one key (1, 2, 3); 1..2: (0, 0, 0) to (2, 0, 0) over 0..1.
// rotation 0: a quarter turn about y; 1..2: none to a quarter turn about x.
// Euler 0..1: (0, 0, 0) to (0, 0, pi/2). scale 0..1: 1 to 2.
// messages 0..1 at 0.1 (id 1) and 0.6 (id 2); 2 at 0.3 (id 3).
class AnimationNode_KTest : public ::testing::Test {
 protected:
  AnimationNode_KTest() {
    NodeTrackData d;
    // A recognisable value, so the refusal test can tell a word left over from a failed load from
    // one that was reset.
    d.word = 0xBEEF;
    // The key times run 0, 0, 1: they are in order within a track's range but not across the
    // array, so a search must stay between the range's first key and its last.
    d.translation = {1, {Vec(0, 1, 2, 3), Vec(0, 0, 0, 0), Vec(1, 2, 0, 0)}};
    d.rotation = {Turn(0, 1, kPi / 2), Turn(0, 0, 0), Turn(1, 0, kPi / 2)};
    d.euler = {{0, {0, 0, 0}, {}, {}}, {1, {0, 0, kPi / 2}, {}, {}}};
    d.scale = {1, {Vec(0, 1, 1, 1), Vec(1, 2, 2, 2)}};
    d.messages = {{0.1f, {{1, 0, 0, 0, 0}}}, {0.6f, {{2, 0, 0, 0, 0}}}, {0.3f, {{3, 0, 0, 0, 0}}}};
    AppendNodeTrackData(bytes, d);
    void* cursor = bytes.data();
    objects.cm().SetLoadLimit(bytes.data() + bytes.size());
    loaded = AnimationNode_K::Load(data, &cursor, "RUN.TANM");
    objects.cm().SetLoadLimit(nullptr);
    consumed = static_cast<uint8_t*>(cursor) - bytes.data();

    // The bind pose differs from both the keys and Start, so a result tells where it came from.
    // (0, 0.6, 0, 0.8) has length 1, as 0.36 + 0.64 = 1.
    reference.SetRotation(Quat(0, 0.6f, 0, 0.8f));
    reference.SetScale(Vec3f(3, 3, 3));
    reference.SetTranslation(Vec3f(7, 7, 7));
  }
  // A bone transform that no track value equals.
  static BoneTRS_K Start() {
    BoneTRS_K b{};
    b.rotation = Quat(0.6f, 0, 0, 0.8f);
    b.scale = Vec3f(5, 5, 5);
    b.translation = Vec3f(9, 9, 9);
    return b;
  }
  // The frame holds pointers, so the track and the output must outlive it. No message array and no
  // modifier are set here; a test adds them when it needs them.
  AnimationCctNodeFrame_K Frame(const AnimationConcatNode_K& track, BoneTRS_K& out) {
    AnimationCctNodeFrame_K f;
    f.out = &out;
    f.reference = &reference;
    f.track = &track;
    f.data = &data;
    f.hints = &hints;
    return f;
  }

  ObjectSystemScope objects;
  std::vector<uint8_t> bytes;
  AnimationNodeData_K data;
  bool loaded = false;
  long consumed = 0;
  BoneNode_K reference;
  AnimationNodeKeyId_K hints;
};

TEST_F(AnimationNode_KTest, TheDataIsReadInItsStreamOrder) {
  ASSERT_TRUE(loaded);
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  EXPECT_EQ(data.word, 0xBEEF);
  EXPECT_EQ(data.translation.GetNbKeys(), 3);
  EXPECT_EQ(data.rotation.GetNbKeys(), 3);
  EXPECT_EQ(data.euler.GetNbKeys(), 2);
  EXPECT_EQ(data.scale.GetNbKeys(), 2);
  EXPECT_EQ(data.messages.GetNbKeys(), 3);

  // Cut anywhere, the data is refused whole.
  for (size_t cut : {size_t{1}, size_t{40}, bytes.size() - 3}) {
    AnimationNodeData_K d;
    void* cursor = bytes.data();
    objects.cm().SetLoadLimit(bytes.data() + cut);
    EXPECT_FALSE(AnimationNode_K::Load(d, &cursor, "CUT.TANM")) << cut;
    objects.cm().SetLoadLimit(nullptr);
    EXPECT_EQ(d.word, 0) << cut;
    EXPECT_EQ(d.translation.GetNbKeys() + d.rotation.GetNbKeys() + d.euler.GetNbKeys() + d.scale.GetNbKeys() +
                  d.messages.GetNbKeys(),
              0)
        << cut;
  }
  EXPECT_TRUE(objects.ConsoleSaid("CUT.TANM"));
}

TEST_F(AnimationNode_KTest, FullAndIncrementalEvaluationsSetWhatTheirRulesAllow) {
  using R = AnimationKeyRange_K;
  using C = AnimationConcatNode_K;
  // The four ranges are translation, rotation, Euler and scale, as first key and count. The
  // strings are the bone after a full and after an incremental evaluation, both begun from Start.
  struct Case {
    const char* what;
    int16_t fallback;
    R t, r, e, s;
    bool modifier;
    const char* full;
    const char* incremental;
  };
  const char* start = "R 0.60 0.00 0.00 0.80 S 5.000 5.000 5.000 T 9.000 9.000 9.000";
  // At time 0.5 a quarter turn is half done: sin 22.5 degrees = 0.38 and cos = 0.92. Scale x is
  // 1.5 from the keys plus 0.5 from the modifier. A modifier is added just to channels that get a
  // value, so translation stays 9 in the scale row. Range {2, 5} would end at key 7 of 3, and {3,
  // 1} starts past the last rotation key.
  const Case cases[] = {
      {"one translation key", 0, {0, 1}, {}, {}, {}, false,
       "R 0.60 0.00 0.00 0.80 S 5.000 5.000 5.000 T 1.000 2.000 3.000", start},
      {"translation keys", 0, {1, 2}, {}, {}, {}, false,
       "R 0.60 0.00 0.00 0.80 S 5.000 5.000 5.000 T 1.000 0.000 0.000",
       "R 0.60 0.00 0.00 0.80 S 5.000 5.000 5.000 T 1.000 0.000 0.000"},
      {"the bind rotation as fallback", C::FALLBACK_ROTATION, {}, {}, {}, {}, false,
       "R 0.00 0.60 0.00 0.80 S 5.000 5.000 5.000 T 9.000 9.000 9.000", start},
      {"quaternion keys before Euler keys", 0, {}, {1, 2}, {0, 2}, {}, false,
       "R 0.38 0.00 0.00 0.92 S 5.000 5.000 5.000 T 9.000 9.000 9.000",
       "R 0.38 0.00 0.00 0.92 S 5.000 5.000 5.000 T 9.000 9.000 9.000"},
      {"Euler keys alone", 0, {}, {}, {0, 2}, {}, false,
       "R 0.00 0.00 0.38 0.92 S 5.000 5.000 5.000 T 9.000 9.000 9.000",
       "R 0.00 0.00 0.38 0.92 S 5.000 5.000 5.000 T 9.000 9.000 9.000"},
      {"scale keys and a modifier", 0, {}, {}, {}, {0, 2}, true,
       "R 0.60 0.00 0.00 0.80 S 2.000 1.500 1.500 T 9.000 9.000 9.000",
       "R 0.60 0.00 0.00 0.80 S 2.000 1.500 1.500 T 9.000 9.000 9.000"},
      {"bind scale and translation with a modifier", C::FALLBACK_SCALE | C::FALLBACK_TRANSLATION, {}, {}, {}, {},
       true, "R 0.60 0.00 0.00 0.80 S 3.500 3.000 3.000 T 7.000 8.000 7.000", start},
      {"a range past its keys counts as none", C::FALLBACK_TRANSLATION, {2, 5}, {3, 1}, {}, {}, false,
       "R 0.60 0.00 0.00 0.80 S 5.000 5.000 5.000 T 7.000 7.000 7.000", start},
      {"nothing", 0, {}, {}, {}, {}, false, start, start},
  };
  for (const Case& c : cases) {
    AnimationConcatNode_K track;
    track.fallback = c.fallback;
    track.translation = c.t;
    track.rotation = c.r;
    track.euler = c.e;
    track.scale = c.s;
    AnimationNodeModifier_K mod;
    mod.scale = Vec3f(0.5f, 0, 0);
    mod.translation = Vec3f(0, 1, 0);
    long count = 0;
    BoneTRS_K full = Start();
    AnimationCctNodeFrame_K f = Frame(track, full);
    f.modifier = c.modifier ? &mod : nullptr;
    // The vector holds the previous time, the current time and the length. The pose is taken at
    // the middle value, and messages are gathered between the first two.
    AnimationNode_K::GetCct(Vec3f(0, 0.5f, 1), f, count);
    EXPECT_EQ(Str(full), c.full) << c.what;
    BoneTRS_K inc = Start();
    f.out = &inc;
    // Hints are cleared for each case, since those left by another range would not fit this one.
    hints = AnimationNodeKeyId_K();
    AnimationNode_K::UpdateCct(Vec3f(0, 0.5f, 1), f, count);
    EXPECT_EQ(Str(inc), c.incremental) << c.what;
    EXPECT_EQ(count, 0) << c.what;
  }
}

TEST_F(AnimationNode_KTest, TheIncrementalEvaluationCarriesItsHints) {
  AnimationConcatNode_K track;
  track.translation = {1, 2};
  track.euler = {0, 2};
  track.scale = {0, 2};
  long count = 0;
  // The hints are kept over the four steps, and the full evaluation supplies the expected pose.
  // The last time lies beyond the keys and must hold their final value.
  for (float t : {0.0f, 0.25f, 0.75f, 1.5f}) {
    BoneTRS_K full = Start(), inc = Start();
    AnimationCctNodeFrame_K f = Frame(track, full);
    AnimationNode_K::GetCct(Vec3f(0, t, 2), f, count);
    f.out = &inc;
    AnimationNode_K::UpdateCct(Vec3f(0, t, 2), f, count);
    EXPECT_EQ(Str(inc), Str(full)) << t;
  }
  EXPECT_EQ(hints.translation, 2);
  EXPECT_EQ(hints.rotation, 2) << "the Euler range's";
  EXPECT_EQ(hints.scale, 2);
}

TEST_F(AnimationNode_KTest, MessagesOfTheTracksRangeAreGatheredOverTheStretch) {
  AnimationConcatNode_K track;
  track.messages = {0, 2};
  track.translation = {1, 2};
  RegMessage_K out[8];
  BoneTRS_K b = Start();
  AnimationCctNodeFrame_K f = Frame(track, b);
  auto ids = [&](long n) {
    std::string s;
    for (long i = 0; i < n; ++i) s += std::to_string(out[i].message.id) + " ";
    return s;
  };

  long count = 0;
  AnimationNode_K::GetCct(Vec3f(0, 0.5f, 1), f, count);
  EXPECT_EQ(count, 0) << "no output array, no messages";
  f.messages = out;
  f.messageRoom = 8;
  // The stretch from 0 to 0.5 holds the key at 0.1 but not the one at 0.6.
  AnimationNode_K::GetCct(Vec3f(0, 0.5f, 1), f, count);
  EXPECT_EQ(ids(count), "1 ");
  // A current time below the previous one means the animation looped: 0.5 to 1 yields id 2, then 0
  // to 0.2 yields id 1. The count carries on, so both land behind the message already there.
  AnimationNode_K::UpdateCct(Vec3f(0.5f, 0.2f, 1), f, count);
  EXPECT_EQ(ids(count), "1 2 1 ") << "wrapping past the end, the key at 0.3 outside the range";

  // Messages only: the transform stays.
  count = 0;
  BoneTRS_K untouched = Start();
  f.out = &untouched;
  AnimationNode_K::CctMessage(Vec3f(0.5f, 1, 1), f, count);
  EXPECT_EQ(ids(count), "2 ");
  EXPECT_EQ(Str(untouched), Str(Start()));
}

}  // namespace

}  // namespace animationnode_ktest
