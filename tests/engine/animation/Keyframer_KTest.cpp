// The keyframer kinds: what every kind shares (one key, the hold bit, the
// hint, empty keyframers), checked on all of them through a small table of
// traits, then each kind's stream form, interpolation against GLM, and the
// rules particular to some kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/animation/KeyframerBezierRot_K.h"
#include "engine/animation/KeyframerExtVec3f_K.h"
#include "engine/animation/KeyframerFlag_K.h"
#include "engine/animation/KeyframerFloatComp_K.h"
#include "engine/animation/KeyframerFloatLinearComp_K.h"
#include "engine/animation/KeyframerFloatLinear_K.h"
#include "engine/animation/KeyframerFloat_K.h"
#include "engine/animation/KeyframerHdl_K.h"
#include "engine/animation/KeyframerRot_K.h"
#include "engine/animation/KeyframerVec2fLinearComp_K.h"
#include "engine/animation/KeyframerVec2fLinear_K.h"
#include "engine/animation/KeyframerVec3fComp_K.h"
#include "engine/animation/KeyframerVec3fLinear_K.h"
#include "engine/animation/KeyframerVec3f_K.h"
#include "engine/animation/KeyframerVec4fLinearComp_K.h"
#include "engine/animation/KeyframerVec4fLinear_K.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/KeyframerWriter.h"

#include <glm/gtx/spline.hpp>

namespace keyframer_ktest {

namespace {

// Rounds to the nearest 1/4096, so 0.25 becomes 1024. Nothing is clamped here, so callers must
// keep v within -8 to about 7.9998, the range a 16-bit word covers at this scale.
int16_t Fix(float v) { return static_cast<int16_t>(std::lround(v * 4096.0f)); }
// Gives back the full angle of a turn about x: for x = sin(a/2) and w = cos(a/2), atan2 returns
// a/2, which is doubled. The y and z components are ignored, so it suits x rotations alone.
float Angle(const Quat& q) { return 2.0f * std::atan2(q.x, q.w); }

// Per kind: a key at time t whose first component stands for v, that
// component read back from a value, how the kind is evaluated, and the
// precision of its storage.
template <class KF>
struct Traits;

// Defaults for the specialisations below. Flagged false leaves out SetFlags and the hold test;
// Interpolates false makes a time between two keys expect the earlier key. A specialisation
// overrides kTol or Eval by declaring its own, which works because the tests name them through
// Traits<KF>.
template <class KF, class V, bool Flagged = true, bool Interpolates = true>
struct TraitsBase {
  using Value = V;
  static constexpr bool kFlagged = Flagged;
  static constexpr bool kInterpolates = Interpolates;
  // One step of the 16-bit fixed-point storage.
  static constexpr float kTol = 1.0f / 4096.0f;
  static long Eval(const KF& k, float t, V& out, long hint) { return k.GetValue(t, out, hint); }
};

template <>
struct Traits<KeyframerFloat_K> : TraitsBase<KeyframerFloat_K, float> {
  static KeyFloat_K Key(float t, float v) { return {{t}, v, 0, 0}; }
  static float First(float v) { return v; }
};
template <>
struct Traits<KeyframerFloatComp_K> : TraitsBase<KeyframerFloatComp_K, float> {
  static KeyFloatComp_K Key(float t, float v) { return {{t}, Fix(v), 0, 0}; }
  static float First(float v) { return v; }
};
template <>
struct Traits<KeyframerFloatLinear_K> : TraitsBase<KeyframerFloatLinear_K, float> {
  // This kind keeps its float in units of 1/4096 although it isn't compressed, so 0.25 is stored
  // as 1024.0 and GetValue gives 0.25 again.
  static KeyFloatLinear_K Key(float t, float v) { return {{t}, v * 4096.0f}; }
  static float First(float v) { return v; }
};
template <>
struct Traits<KeyframerFloatLinearComp_K> : TraitsBase<KeyframerFloatLinearComp_K, float> {
  static KeyFloatLinearComp_K Key(float t, float v) { return {{t}, Fix(v)}; }
  static float First(float v) { return v; }
};
template <>
struct Traits<KeyframerVec2fLinear_K> : TraitsBase<KeyframerVec2fLinear_K, Vec2f> {
  static KeyVec2fLinear_K Key(float t, float v) { return {{t}, Vec2f(v, -v)}; }
  static float First(const Vec2f& v) { return v.x; }
};
template <>
struct Traits<KeyframerVec2fLinearComp_K> : TraitsBase<KeyframerVec2fLinearComp_K, Vec2f> {
  static KeyVec2fLinearComp_K Key(float t, float v) { return {{t}, {Fix(v), Fix(-v)}}; }
  static float First(const Vec2f& v) { return v.x; }
};
template <>
struct Traits<KeyframerVec3f_K> : TraitsBase<KeyframerVec3f_K, Vec3f> {
  static KeyVec3f_K Key(float t, float v) { return {{t}, Vec3f(v, 2 * v, -v), {0, 0, 0}, {0, 0, 0}}; }
  static float First(const Vec3f& v) { return v.x; }
};
template <>
struct Traits<KeyframerVec3fComp_K> : TraitsBase<KeyframerVec3fComp_K, Vec3f> {
  static KeyVec3fComp_K Key(float t, float v) {
    KeyVec3fComp_K k;
    k.time = t;
    k.Set(Vec3f(v, 2 * v, -v), Vec3f(0, 0, 0), Vec3f(0, 0, 0));
    return k;
  }
  static float First(const Vec3f& v) { return v.x; }
};
template <>
struct Traits<KeyframerVec3fLinear_K> : TraitsBase<KeyframerVec3fLinear_K, Vec3f> {
  static KeyVec3fLinear_K Key(float t, float v) { return {{t}, Vec3f(v, 2 * v, -v)}; }
  static float First(const Vec3f& v) { return v.x; }
};
// Its flag word is not read: it is never held by it.
template <>
struct Traits<KeyframerExtVec3f_K> : TraitsBase<KeyframerExtVec3f_K, Vec3f, false> {
  static KeyExtVec3f_K Key(float t, float v) {
    KeyExtVec3f_K k;
    // Keys sit on whole frames, sixty a second: 0.25 becomes frame 15. Two times less than a frame
    // apart can round to the same frame.
    k.frame = static_cast<int16_t>(std::lround(t * 60.0f));
    k.value = Vec3f(v, 2 * v, -v);
    return k;
  }
  static float First(const Vec3f& v) { return v.x; }
};
template <>
struct Traits<KeyframerVec4fLinear_K> : TraitsBase<KeyframerVec4fLinear_K, Vec4f> {
  // The constant w of 0.5 takes no part in the shared checks, which read x; how this kind treats w
  // is tested with the linear kinds.
  static KeyVec4fLinear_K Key(float t, float v) { return {{t}, {v, v, v, 0.5f}}; }
  static float First(const Vec4f& v) { return v.x; }
};
template <>
struct Traits<KeyframerVec4fLinearComp_K> : TraitsBase<KeyframerVec4fLinearComp_K, Vec4f> {
  static KeyVec4fLinearComp_K Key(float t, float v) { return {{t}, {Fix(v), Fix(v), Fix(v), Fix(v)}}; }
  static float First(const Vec4f& v) { return v.x; }
};
template <>
struct Traits<KeyframerRot_K> : TraitsBase<KeyframerRot_K, Quat, false> {
  // Wider than the default, because the components are stored in steps of 1/2000 and Angle doubles
  // the error of the half angle.
  static constexpr float kTol = 2e-3f;
  static KeyRot_K Key(float t, float v) {
    KeyRot_K k;
    k.time = t;
    // A turn of v about x needs the half angle: v = 0.25 gives sin 0.125 and cos 0.125, from which
    // Angle recovers 0.25.
    k.Set(Quat(std::sin(v / 2), 0, 0, std::cos(v / 2)));
    return k;
  }
  static float First(const Quat& q) { return Angle(q); }
};
template <>
struct Traits<KeyframerBezierRot_K> : TraitsBase<KeyframerBezierRot_K, Quat, false> {
  static constexpr float kTol = 2e-3f;
  // The key holds Euler angles in radians, so v goes in directly as the turn about x.
  static KeyBezierRot_K Key(float t, float v) { return {{t}, Vec3f(v, 0, 0), {0, 0, 0}, {0, 0, 0}}; }
  static float First(const Quat& q) { return Angle(q); }
  // Evaluated over ranges only: here the whole array.
  static long Eval(const KeyframerBezierRot_K& k, float t, Quat& out, long hint) {
    // With the range starting at key 0, hints relative to the range equal hints into the whole
    // array, so the shared tests can expect the same numbers from this kind.
    return k.GetCctValue(0, k.GetNbKeys(), t, out, hint);
  }
};
// The tables hold negative values too: they become words by way of a signed
// integer, so they wrap as a stored word would rather than overflow.
template <>
struct Traits<KeyframerFlag_K> : TraitsBase<KeyframerFlag_K, unsigned long, false, false> {
  // Stored in thousandths, so 0.25 becomes the word 250 and First turns it back into 0.25.
  static KeyFlag_K Key(float t, float v) { return {{t}, static_cast<uint32_t>(static_cast<int32_t>(v * 1000))}; }
  static float First(unsigned long v) { return static_cast<float>(v) / 1000.0f; }
};
template <>
struct Traits<KeyframerHdl_K> : TraitsBase<KeyframerHdl_K, BaseObject_KHdl, false, false> {
  static KeyHdl_K Key(float t, float v) { return {{t}, static_cast<uint32_t>(static_cast<int32_t>(v * 1000))}; }
  static float First(const BaseObject_KHdl& h) { return static_cast<float>(h.GetWord()) / 1000.0f; }
};

// Runs the same tests on each kind through its Traits. A test speaks in plain floats: Make turns
// (time, value) pairs into keys, and At evaluates and reduces the result to its first component.
template <class KF>
class EveryKeyframer : public ::testing::Test {
 protected:
  using T = Traits<KF>;
  using V = typename T::Value;
  static KF Make(const std::vector<std::pair<float, float>>& keys, bool hold = false) {
    KF k;
    // Discarded at compile time where kFlagged is false, so such a kind need not offer SetFlags or
    // kHold.
    if constexpr (T::kFlagged) k.SetFlags(hold ? KF::kHold : 0);
    for (const auto& [t, v] : keys) k.AddKey(T::Key(t, v));
    return k;
  }
  // The default hint of 1 starts the search at the first interval, from key 0 to key 1. The hint
  // is taken by value, so a caller may pass the same variable as hint and as out.
  static float At(const KF& k, float t, long hint = 1, long* out = nullptr) {
    V v{};
    const long h = T::Eval(k, t, v, hint);
    if (out) *out = h;
    return T::First(v);
  }
};

using Kinds = ::testing::Types<KeyframerFloat_K, KeyframerFloatComp_K, KeyframerFloatLinear_K,
                               KeyframerFloatLinearComp_K, KeyframerVec2fLinear_K, KeyframerVec2fLinearComp_K,
                               KeyframerVec3f_K, KeyframerVec3fComp_K, KeyframerVec3fLinear_K,
                               KeyframerExtVec3f_K, KeyframerVec4fLinear_K, KeyframerVec4fLinearComp_K,
                               KeyframerRot_K, KeyframerBezierRot_K, KeyframerFlag_K, KeyframerHdl_K>;
// A new kind needs both a Traits specialisation and an entry in this list; without the entry none
// of the typed tests below run on it.
TYPED_TEST_SUITE(EveryKeyframer, Kinds);

// With a single key there is no interval to search. The value comes back for times before, at and
// after the key, and the returned hint is 1, the number of keys, even for the out-of-range hints 0
// and 6.
TYPED_TEST(EveryKeyframer, OneKeyGivesItsValueAtEveryTime) {
  using T = typename TestFixture::T;
  const TypeParam k = this->Make({{0.5f, 0.25f}});
  for (float t : {-1.0f, 0.0f, 0.5f, 0.75f, 9.0f})
    for (long hint : {1L, 0L, 6L}) {
      // Starts at a value other than the expected 1, so the hint has to come from the evaluation.
      long h = 0;
      EXPECT_NEAR(this->At(k, t, hint, &h), 0.25f, T::kTol) << "t " << t << " hint " << hint;
      EXPECT_EQ(h, 1);
    }
}

// Half way between the keys a held track still gives 0.25, where interpolation would give 0.5, and
// it changes to 0.75 at the second key's own time. For kinds with kFlagged false the body is empty
// and the test passes.
TYPED_TEST(EveryKeyframer, TheHoldBitStepsFromKeyToKey) {
  using T = typename TestFixture::T;
  if constexpr (T::kFlagged) {
    const TypeParam k = this->Make({{0.0f, 0.25f}, {1.0f, 0.75f}}, true);
    EXPECT_NEAR(this->At(k, 0.5f), 0.25f, T::kTol);
    EXPECT_NEAR(this->At(k, 1.0f), 0.75f, T::kTol);
  }
}

// Pins down what a hint means. Hint h stands for the interval from key h-1 to key h, and a hint
// equal to the key count means the end was reached. With two keys, time 2.0 therefore returns hint
// 2 and the last value.
TYPED_TEST(EveryKeyframer, ATimeBeforeTheHintsIntervalGivesTheLastKey) {
  using T = typename TestFixture::T;
  const TypeParam k = this->Make({{0.0f, 0.25f}, {1.0f, 0.75f}});
  long h = 0;
  EXPECT_NEAR(this->At(k, 2.0f, 1, &h), 0.75f, T::kTol);
  EXPECT_EQ(h, 2);
  // The time has gone back to 0.5, but hint 2 already stands at the end, so the last key is given
  // again. A caller whose time runs backwards must restart from hint 1.
  EXPECT_NEAR(this->At(k, 0.5f, h, &h), 0.75f, T::kTol) << "the search only moves forward";
  EXPECT_EQ(h, 2);
  const float fresh = this->At(k, 0.5f, 1, &h);
  EXPECT_EQ(h, 1);
  // Half way, the linear kinds give (0.25 + 0.75) / 2 = 0.5. The Hermite kinds agree because their
  // tangents are zero here, and so do the rotations, since both keys turn about the same axis.
  if constexpr (T::kInterpolates)
    EXPECT_NEAR(fresh, 0.5f, T::kTol);
  else
    EXPECT_NEAR(fresh, 0.25f, T::kTol) << "a step kind takes the key before";
  // A key's own time opens its interval.
  EXPECT_NEAR(this->At(k, 0.0f), 0.25f, T::kTol);
  // The last key's time has no interval to open; the last value is returned.
  EXPECT_NEAR(this->At(k, 1.0f), 0.75f, T::kTol);
}

// An empty keyframer must leave the caller's value alone and hand back the hint unchanged, even
// one such as 7 that lies far beyond its zero keys.
TYPED_TEST(EveryKeyframer, WithoutKeysNothingIsWrittenAndTheHintComesBack) {
  const TypeParam k{};
  typename TestFixture::V v;
  // Fills the whole object with a byte pattern, so the comparison of raw bytes below notices a
  // write to any part of it, including a write of zeros.
  std::memset(static_cast<void*>(&v), 0x5A, sizeof v);
  typename TestFixture::V before = v;
  EXPECT_EQ(TestFixture::T::Eval(k, 0.5f, v, 7), 7);
  EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0);
}

// Plays a track forward at sixty steps a second, carrying the hint from step to step, and compares
// each value with a search started from hint 1. This is valid because the time never goes back.
TYPED_TEST(EveryKeyframer, KeptHintsGiveWhatAFreshSearchGives) {
  std::mt19937 rng(7);
  std::vector<std::pair<float, float>> keys;
  float t = 0.0f;
  for (int i = 0; i < 20; ++i) {
    keys.push_back({t, std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng)});
    // The gaps run from 0.01 to 0.2 seconds while a step is about 0.0167, so one step may have to
    // pass more than one key, and other steps stay within an interval.
    t += std::uniform_real_distribution<float>(0.01f, 0.2f)(rng);
  }
  const TypeParam k = this->Make(keys);
  long hint = 1;
  // By now t lies beyond the last key, because it was advanced after the final push, so the loop
  // also covers half a second and more past the end.
  for (float time = 0.0f; time < t + 0.5f; time += 1.0f / 60.0f) {
    typename TestFixture::V kept{}, fresh{};
    hint = TestFixture::T::Eval(k, time, kept, hint);
    TestFixture::T::Eval(k, time, fresh, 1);
    // Compared bit for bit, not within a tolerance: both searches must settle on the same
    // interval, and then the arithmetic is the same.
    ASSERT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << "time " << time;
  }
}

// Fixture for the tests that need the class manager, either to load streams or to resolve handles.
// Each test gets its own ObjectSystemScope, so registered classes and console text belong to one
// test.
class Keyframer_KTest : public ::testing::Test {
 public:
  // Loads writer-made bytes within their load limit; the bytes read.
  template <class KF>
  long Load(KF& k, const std::vector<uint8_t>& bytes, bool expect = true, const char* owner = "KEYS.TANM") {
    void* cursor = const_cast<uint8_t*>(bytes.data());
    // The limit is one past the last byte and has to be set before Load, which is judged against
    // it when a stream claims more than it holds.
    objects.cm().SetLoadLimit(bytes.data() + bytes.size());
    EXPECT_EQ(k.Load(&cursor, owner), expect);
    // Cleared again so that the manager doesn't keep a pointer into a vector that may be gone by
    // the next load.
    objects.cm().SetLoadLimit(nullptr);
    return static_cast<uint8_t*>(cursor) - bytes.data();
  }
  ObjectSystemScope objects;
};

std::string Str(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return std::string(b) == "-0.0000" ? "0.0000" : b;
}
std::string Str(const Vec2f& v) { return Str(v.x) + "," + Str(v.y); }
std::string Str(const Vec3f& v) { return Str(v.x) + "," + Str(v.y) + "," + Str(v.z); }
std::string Str(const Vec4f& v) { return Str(v.x) + "," + Str(v.y) + "," + Str(v.z) + "," + Str(v.w); }
std::string Str(const Quat& q) { return Str(q.x) + "," + Str(q.y) + "," + Str(q.z) + "," + Str(q.w); }
std::string Str(unsigned long v) { return std::to_string(v); }
std::string Str(const BaseObject_KHdl& h) { return std::to_string(h.GetWord()); }

// Writes each kind with the bigfile writer, loads it back and compares one line of text. Reading
// at the keys' own times keeps interpolation, tangents and the hold bit out of the result, so a
// mismatch points at the stream form.
TEST_F(Keyframer_KTest, StreamFormsDecodeToTheKeysValues) {
  // Two keys per kind at times 0 and 1 (frames 0 and 60), flag word 0x1231
  // where there is one; each row reads the value at 0 and at 1.
  struct Case {
    const char* kind;
    std::vector<uint8_t> bytes;
    // A std::function hides the keyframer's type, which is what lets differing kinds share one
    // table.
    std::function<std::string(Keyframer_KTest&, const std::vector<uint8_t>&)> read;
    std::string expected;
  };
  // Loads kind KF, checks that every byte was read, and prints its flag
  // word (when it has one) and the values at 0 and 1.
  auto reader = [](auto kf, auto eval) {
    // The closure owns its copy of the keyframer, and is mutable because Load changes that copy.
    // The fixture comes in as a parameter because Load is its member.
    return [kf, eval](Keyframer_KTest& self, const std::vector<uint8_t>& bytes) mutable {
      // A wrong byte count becomes part of the text, so it fails the same comparison as a wrong
      // value.
      std::string s = self.Load(kf, bytes) == static_cast<long>(bytes.size()) ? "" : "short read ";
      // Kinds without GetFlags print no leading number, which is why their expected text starts
      // with the key count.
      if constexpr (requires { kf.GetFlags(); }) s += std::to_string(kf.GetFlags()) + " ";
      s += std::to_string(kf.GetNbKeys()) + " keys: " + Str(eval(kf, 0.0f)) + " | " + Str(eval(kf, 1.0f));
      return s;
    };
  };
  auto value = [](auto& kf, float t) {
    // This kind is read over a range, here all its keys; the others go through GetValue.
    if constexpr (std::is_same_v<std::decay_t<decltype(kf)>, KeyframerBezierRot_K>) {
      Quat q;
      kf.GetCctValue(0, kf.GetNbKeys(), t, q, 1);
      return q;
    } else {
      typename Traits<std::decay_t<decltype(kf)>>::Value v{};
      kf.GetValue(t, v, 1);
      return v;
    }
  };
  std::vector<Case> cases;
  // 0x1231 is 4657 in decimal, the number at the front of the expected texts.
  const uint16_t f = 0x1231;
  {
    std::vector<uint8_t> b;
    AppendKeyframerFloat(b, f, {{0, 1.5f, 7, 8}, {1, -2.25f, 9, 10}});
    cases.push_back({"Float", b, reader(KeyframerFloat_K(), value), "4657 2 keys: 1.5000 | -2.2500"});
  }
  {
    std::vector<uint8_t> b;
    // Raw words are divided by 4096: 4096 gives 1.0, and -32768, the lowest word, gives -8.0.
    AppendKeyframerFloatComp(b, f, {{0, 4096, 1, 2}, {1, -32768, 3, 4}});
    cases.push_back({"FloatComp", b, reader(KeyframerFloatComp_K(), value), "4657 2 keys: 1.0000 | -8.0000"});
  }
  {
    std::vector<uint8_t> b;
    AppendKeyframerFloatLinearComp(b, f, {{0, 2048}, {1, -4096}});
    cases.push_back(
        {"FloatLinearComp", b, reader(KeyframerFloatLinearComp_K(), value), "4657 2 keys: 0.5000 | -1.0000"});
  }
  {
    std::vector<uint8_t> b;
    AppendKeyframerVec2fLinear(b, f, {{0, 1, 2}, {1, 3, -4}});
    cases.push_back(
        {"Vec2fLinear", b, reader(KeyframerVec2fLinear_K(), value), "4657 2 keys: 1.0000,2.0000 | 3.0000,-4.0000"});
  }
  {
    std::vector<uint8_t> b;
    // The smallest step and the largest word: 1/4096 is 0.00024, printed as 0.0002, and 32767/4096
    // is 7.99976, printed as 7.9998.
    AppendKeyframerVec2fLinearComp(b, f, {{0, 4096, -2048}, {1, 1, 32767}});
    cases.push_back({"Vec2fLinearComp", b, reader(KeyframerVec2fLinearComp_K(), value),
                     "4657 2 keys: 1.0000,-0.5000 | 0.0002,7.9998"});
  }
  {
    std::vector<uint8_t> b;
    // The tangents of 9 must not show, since at a key's own time the curve passes through the
    // key's value.
    AppendKeyframerVec3f(b, f, {{0, {1, 2, 3}, {9, 9, 9}, {9, 9, 9}}, {1, {4, 5, 6}, {9, 9, 9}, {9, 9, 9}}});
    cases.push_back({"Vec3f", b, reader(KeyframerVec3f_K(), value),
                     "4657 2 keys: 1.0000,2.0000,3.0000 | 4.0000,5.0000,6.0000"});
  }
  {
    std::vector<uint8_t> b;
    AppendKeyframerVec3fComp(b, f, {{0, {4096, 8192, -32768}, {1, 1, 1}, {2, 2, 2}}, {1, {-4096, 0, 2048}, {}, {}}});
    cases.push_back({"Vec3fComp", b, reader(KeyframerVec3fComp_K(), value),
                     "4657 2 keys: 1.0000,2.0000,-8.0000 | -1.0000,0.0000,0.5000"});
  }
  {
    std::vector<uint8_t> b;
    AppendKeyframerVec3fLinear(b, f, {{0, {1, 2, 3}}, {1, {4, 5, 6}}});
    cases.push_back({"Vec3fLinear", b, reader(KeyframerVec3fLinear_K(), value),
                     "4657 2 keys: 1.0000,2.0000,3.0000 | 4.0000,5.0000,6.0000"});
  }
  {
    std::vector<uint8_t> b;
    // Times are frames here: 60 at sixty frames a second is time 1. The second key's own flag word
    // is 0x80, and its value is still read as written.
    AppendKeyframerExtVec3f(b, f, {{0, 0, {1, 2, 3}, {}, {}}, {60, 0x80, {4, 5, 6}, {}, {}}});
    cases.push_back({"ExtVec3f", b, reader(KeyframerExtVec3f_K(), value),
                     "4657 2 keys: 1.0000,2.0000,3.0000 | 4.0000,5.0000,6.0000"});
  }
  {
    std::vector<uint8_t> b;
    // The w values 4 and 8 come back because both reads fall on keys; between keys this kind gives
    // a w of 1.
    AppendKeyframerVec4fLinear(b, f, {{0, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}});
    cases.push_back({"Vec4fLinear", b, reader(KeyframerVec4fLinear_K(), value),
                     "4657 2 keys: 1.0000,2.0000,3.0000,4.0000 | 5.0000,6.0000,7.0000,8.0000"});
  }
  {
    std::vector<uint8_t> b;
    // The second key holds the words 1 to 4, so the order of the components shows even in the
    // smallest steps: 1/4096, 2/4096 and so on.
    AppendKeyframerVec4fLinearComp(b, f, {{0, {4096, 0, -4096, 2048}}, {1, {1, 2, 3, 4}}});
    cases.push_back({"Vec4fLinearComp", b, reader(KeyframerVec4fLinearComp_K(), value),
                     "4657 2 keys: 1.0000,0.0000,-1.0000,0.5000 | 0.0002,0.0005,0.0007,0.0010"});
  }
  {
    std::vector<uint8_t> b;
    // Rotation words count in 1/2000, so 2000 is 1.0: the identity first, then a half turn about
    // x.
    AppendKeyframerRot(b, {{0, {0, 0, 0, 2000}}, {1, {2000, 0, 0, 0}}});
    cases.push_back({"Rot", b, reader(KeyframerRot_K(), value),
                     "2 keys: 0.0000,0.0000,0.0000,1.0000 | 1.0000,0.0000,0.0000,0.0000"});
  }
  {
    std::vector<uint8_t> b;
    // Half turns about z and then x give (0,0,1,0) and (1,0,0,0). The cosine of a float's half pi
    // isn't exactly zero, and Str rounds the remainder away.
    AppendKeyframerBezierRot(b, {{0, {0, 0, 3.1415927f}, {}, {}}, {1, {3.1415927f, 0, 0}, {}, {}}});
    cases.push_back({"BezierRot", b, reader(KeyframerBezierRot_K(), value),
                     "2 keys: 0.0000,0.0000,1.0000,0.0000 | 1.0000,0.0000,0.0000,0.0000"});
  }
  {
    std::vector<uint8_t> b;
    // The first word has its top bit set, so reading it as a signed number would print a negative
    // value.
    AppendKeyframerFlag(b, {{0, 0xDEADBEEF}, {1, 7}});
    cases.push_back({"Flag", b, reader(KeyframerFlag_K(), value), "2 keys: 3735928559 | 7"});
  }
  {
    std::vector<uint8_t> b;
    // Handles are read here without UpdateLinks, so the words come out just as the stream holds
    // them: 0x1234 is 4660.
    AppendKeyframerHdl(b, {{0, 0x1234}, {1, 0x5678}});
    cases.push_back({"Hdl", b, reader(KeyframerHdl_K(), value), "2 keys: 4660 | 22136"});
  }
  for (Case& c : cases) EXPECT_EQ(c.read(*this, c.bytes), c.expected) << c.kind;

  // Reloading fits the array to the new count; no keys release it.
  KeyframerRot_K rot;
  std::vector<uint8_t> none;
  AppendKeyframerRot(none, {});
  std::vector<uint8_t> three;
  AppendKeyframerRot(three, {{0, {}}, {1, {}}, {2, {}}});
  Load(rot, three);
  // A loaded array has room for exactly its keys, unlike one built with AddKey, which grows in
  // blocks.
  EXPECT_EQ(rot.GetCapacity(), 3);
  Load(rot, none);
  EXPECT_EQ(rot.GetCapacity(), 0);
}

// A count or header that runs past the load limit must make Load return false, leave no keys
// behind and name the reason on the console.
TEST_F(Keyframer_KTest, AStreamThatTheRecordCannotHoldIsRefused) {
  std::vector<uint8_t> good;
  // The stream is a two-byte flag word, then a four-byte count with its highest byte first, then
  // the keys. Byte 5 is thus the low byte of the count and byte 2 its high byte.
  AppendKeyframerFloatComp(good, 0, {{0, 1, 0, 0}, {1, 2, 0, 0}});
  std::vector<uint8_t> tooMany = good;
  tooMany[5] = 3;  // three keys, two written
  std::vector<uint8_t> huge = good;
  // Turns the count of 2 into 0xFF000002, over four billion keys.
  huge[2] = 0xFF;
  struct Case {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  const Case cases[] = {{{0x00}, "the flag word is cut off"},
                        {{0x00, 0x08, 0x00}, "the key count is cut off"},
                        {tooMany, "more keys than the record holds"},
                        {huge, "more keys than the record holds"}};
  for (const Case& c : cases) {
    KeyframerFloatComp_K k;
    // Two keys are loaded first, so the zero expected afterwards shows that a refused load also
    // drops what was there before.
    Load(k, good);
    Load(k, c.bytes, false, "BAD.TANM");
    EXPECT_EQ(k.GetNbKeys(), 0) << c.why;
    EXPECT_TRUE(objects.ConsoleSaid(c.why)) << c.why;
  }
  EXPECT_TRUE(objects.ConsoleSaid("BAD.TANM: KeyframerFloatComp_K refused"));
  // The kinds without a flag word read the count first.
  KeyframerHdl_K hdl;
  // The count says one key, but only two bytes follow it.
  Load(hdl, {0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, false);
  EXPECT_TRUE(objects.ConsoleSaid("KEYS.TANM: KeyframerHdl_K refused (more keys than the record holds)"));
}

// Gives the same random curve to each Hermite kind and compares them with glm::hermite. The keys
// are 0.25 apart, yet the tangents go into the formula unscaled: they belong to a parameter
// running from 0 to 1 over the interval, not to seconds.
TEST(KeyframerHermite, TheHermiteKindsFollowGlmsHermite) {
  std::mt19937 rng(11);
  auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  KeyframerFloat_K f;
  KeyframerFloatComp_K fc;
  KeyframerVec3f_K v;
  KeyframerVec3fComp_K vc;
  KeyframerExtVec3f_K ext;
  std::vector<float> times;
  std::vector<glm::vec3> p, in, out;
  for (int i = 0; i < 12; ++i) {
    // A quarter second is exactly 15 frames, so the frame-based kind can share the times without
    // rounding.
    const float t = i * 0.25f;  // frames 15 apart
    // Values on the fixed-point grid, so that every kind holds them exactly.
    auto grid = [&] { return std::round(u(-3, 3) * 4096.0f) / 4096.0f; };
    const glm::vec3 pi(grid(), grid(), grid()), ii(grid(), grid(), grid()), oi(grid(), grid(), grid());
    times.push_back(t);
    p.push_back(pi);
    in.push_back(ii);
    out.push_back(oi);
    f.AddKey({{t}, pi.x, ii.x, oi.x});
    // Exact, because the values already lie on the 1/4096 grid and within -3 to 3.
    fc.AddKey({{t}, Fix(pi.x), Fix(ii.x), Fix(oi.x)});
    v.AddKey({{t}, K(pi), K(ii), K(oi)});
    KeyVec3fComp_K c;
    c.time = t;
    c.Set(K(pi), K(ii), K(oi));
    vc.AddKey(c);
    KeyExtVec3f_K e;
    e.frame = static_cast<int16_t>(i * 15);
    e.value = K(pi);
    e.inTan = K(ii);
    e.outTan = K(oi);
    ext.AddKey(e);
  }
  for (int n = 0; n < 400; ++n) {
    // Ends short of the last key, so that key i + 1 exists.
    const float t = u(0.0f, times.back() - 0.001f);
    // For t = 0.6 this gives interval 2, which starts at 0.5, and s = 0.1 / 0.25 = 0.4.
    const long i = static_cast<long>(t / 0.25f);
    const float s = (t - times[i]) / 0.25f;
    // An interval uses the out-tangent of its first key and the in-tangent of its second. Mixing
    // them up would still pass through the keys but bend the curve between them.
    const glm::vec3 want = glm::hermite(p[i], out[i], p[i + 1], in[i + 1], s);
    float a = 0, b = 0;
    Vec3f c, d, e;
    f.GetValue(t, a, 1);
    fc.GetValue(t, b, 1);
    v.GetValue(t, c, 1);
    vc.GetValue(t, d, 1);
    ext.GetValue(t, e, 1);
    ASSERT_NEAR(a, want.x, 1e-4f) << t;
    ASSERT_NEAR(b, want.x, 1e-4f) << t;
    for (const Vec3f& got : {c, d, e}) {
      ASSERT_NEAR(got.x, want.x, 1e-4f) << t;
      ASSERT_NEAR(got.y, want.y, 1e-4f) << t;
      ASSERT_NEAR(got.z, want.z, 1e-4f) << t;
    }
  }
}

// Feeds one set of random vectors to the linear kinds, each taking as many components as it holds,
// and compares them with glm::mix.
TEST(KeyframerLinear, TheLinearKindsFollowGlmsMix) {
  std::mt19937 rng(13);
  auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto grid = [&] { return std::round(u(-3, 3) * 4096.0f) / 4096.0f; };
  KeyframerFloatLinear_K fl;
  KeyframerFloatLinearComp_K flc;
  KeyframerVec2fLinear_K v2;
  KeyframerVec2fLinearComp_K v2c;
  KeyframerVec3fLinear_K v3;
  KeyframerVec4fLinear_K v4;
  KeyframerVec4fLinearComp_K v4c;
  std::vector<glm::vec4> vals;
  for (int i = 0; i < 10; ++i) {
    const float t = static_cast<float>(i);
    const glm::vec4 g(grid(), grid(), grid(), grid());
    vals.push_back(g);
    // Scaled by 4096 because this kind stores its float in those units.
    fl.AddKey({{t}, g.x * 4096.0f});
    flc.AddKey({{t}, Fix(g.x)});
    v2.AddKey({{t}, Vec2f(g.x, g.y)});
    v2c.AddKey({{t}, {Fix(g.x), Fix(g.y)}});
    v3.AddKey({{t}, Vec3f(g.x, g.y, g.z)});
    v4.AddKey({{t}, {g.x, g.y, g.z, g.w}});
    v4c.AddKey({{t}, {Fix(g.x), Fix(g.y), Fix(g.z), Fix(g.w)}});
  }
  for (int n = 0; n < 300; ++n) {
    // Stays clear of the first and last keys, so the time always lies inside an interval; the
    // check on w below depends on interpolation taking place.
    const float t = u(0.001f, 8.999f);
    // The keys are one second apart, so the whole part of t is the interval and the rest is the
    // blend: 3.25 mixes keys 3 and 4 by a quarter.
    const long i = static_cast<long>(t);
    const glm::vec4 want = glm::mix(vals[i], vals[i + 1], t - static_cast<float>(i));
    float a = 0, b = 0;
    Vec2f c, d;
    Vec3f e;
    Vec4f g, h;
    fl.GetValue(t, a, 1);
    flc.GetValue(t, b, 1);
    v2.GetValue(t, c, 1);
    v2c.GetValue(t, d, 1);
    v3.GetValue(t, e, 1);
    v4.GetValue(t, g, 1);
    v4c.GetValue(t, h, 1);
    const float tol = 1e-5f;
    // Each loop lists the kinds that have that component. The w of KeyframerVec4fLinear_K is left
    // to a check of its own, as it isn't blended.
    for (float x : {a, b, c.x, d.x, e.x, g.x, h.x}) ASSERT_NEAR(x, want.x, tol) << t;
    for (float y : {c.y, d.y, e.y, g.y, h.y}) ASSERT_NEAR(y, want.y, tol) << t;
    for (float z : {e.z, g.z, h.z}) ASSERT_NEAR(z, want.z, tol) << t;
    ASSERT_NEAR(h.w, want.w, tol) << "the compressed kind interpolates w too";
    ASSERT_EQ(g.w, 1.0f) << "an interpolated w is 1";
  }
  // At a key's own time and when held, w is the key's own.
  KeyframerVec4fLinear_K w;
  w.AddKey({{0.0f}, {0, 0, 0, 0.5f}});
  w.AddKey({{1.0f}, {1, 1, 1, 0.5f}});
  Vec4f r;
  w.GetValue(0.5f, r, 1);
  EXPECT_EQ(Str(r), "0.5000,0.5000,0.5000,1.0000");
  w.GetValue(0.0f, r, 1);
  EXPECT_EQ(Str(r), "0.0000,0.0000,0.0000,0.5000");
  // Past the end the last key is copied whole, so its w of 0.5 is kept too.
  w.GetValue(3.0f, r, 1);
  EXPECT_EQ(Str(r), "1.0000,1.0000,1.0000,0.5000");
}

TEST(KeyframerRot, RotationsTurnLikeGlmsSlerpAlongTheShorterArc) {
  MathRandom rnd;
  for (int n = 0; n < 300; ++n) {
    const Quat a = rnd.Rot(), b = rnd.Rot();
    KeyframerRot_K k;
    KeyRot_K ka, kb;
    ka.time = 0.0f;
    kb.time = 1.0f;
    ka.Set(a);
    kb.Set(b);
    k.AddKey(ka);
    k.AddKey(kb);
    // Built from the stored keys rather than from a and b, so the rounding of the encoder isn't
    // counted as an error of the interpolation.
    const glm::quat ga = G(ka.Get()), gb = G(kb.Get());
    const float s = rnd.Uniform(0.0f, 0.999f);
    // A quaternion and its negative are the same rotation. A negative dot product means the pair
    // spans the longer arc, and negating the second one selects the shorter.
    glm::quat want = glm::slerp(ga, glm::dot(ga, gb) < 0 ? -gb : gb, s);
    Quat got;
    k.GetValue(s, got, 1);
    ASSERT_NEAR(got.x, want.x, 2e-3f) << n;
    ASSERT_NEAR(got.y, want.y, 2e-3f) << n;
    ASSERT_NEAR(got.z, want.z, 2e-3f) << n;
    ASSERT_NEAR(got.w, want.w, 2e-3f) << n;
  }

  // The same rotation with its sign flipped does not turn; two identities
  // give exactly the identity.
  struct Case {
    const char* what;
    int16_t a[4], b[4];
    Quat want;
  };
  // In steps of 1/2000 the first row is 1200/2000 = 0.6 and 1600/2000 = 0.8, a unit quaternion,
  // against its own negative. The result must keep the sign of the first key at each time tried.
  const Case cases[] = {
      {"sign flipped", {1200, 0, 0, 1600}, {-1200, 0, 0, -1600}, Quat(0.6f, 0, 0, 0.8f)},
      {"identities", {0, 0, 0, 2000}, {0, 0, 0, 2000}, Quat(0, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    KeyframerRot_K k;
    KeyRot_K a, b;
    // Copies the raw words in directly, going round Set and its rounding, so the case holds
    // exactly the words in the table.
    std::memcpy(a.q, c.a, sizeof a.q);
    std::memcpy(b.q, c.b, sizeof b.q);
    // Key a needs no time set, since a new key starts at time 0.
    b.time = 1.0f;
    k.AddKey(a);
    k.AddKey(b);
    for (float s : {0.1f, 0.37f, 0.5f, 0.9f}) {
      Quat q;
      k.GetValue(s, q, 1);
      EXPECT_FLOAT_EQ(q.x, c.want.x) << c.what << " " << s;
      EXPECT_FLOAT_EQ(q.w, c.want.w) << c.what << " " << s;
      EXPECT_EQ(q.y, 0.0f);
      EXPECT_EQ(q.z, 0.0f);
      if (c.want.w == 1.0f) {
        EXPECT_EQ(q.w, 1.0f) << "exactly";
      }
    }
  }
}

// This kind interpolates the three Euler angles along Hermite curves and only then builds a
// quaternion, so the expected value is made in the same order rather than with a slerp.
TEST(KeyframerBezierRot, EulerKeysGiveTheQuaternionOfRzRyRx) {
  MathRandom rnd;
  KeyframerBezierRot_K k;
  std::vector<glm::vec3> p, in, out;
  for (int i = 0; i < 6; ++i) {
    p.push_back(G(rnd.Vec(1.5f)));
    in.push_back(G(rnd.Vec(1.0f)));
    out.push_back(G(rnd.Vec(1.0f)));
    k.AddKey({{static_cast<float>(i)}, K(p.back()), K(in.back()), K(out.back())});
  }
  for (int n = 0; n < 200; ++n) {
    const float t = rnd.Uniform(0.0f, 4.999f);
    const long i = static_cast<long>(t);
    const glm::vec3 e = glm::hermite(p[i], out[i], p[i + 1], in[i + 1], t - static_cast<float>(i));
    // In a quaternion product the rightmost factor acts first: the turn about x, then y, then z.
    // Another order gives a different rotation as soon as two angles are nonzero.
    const glm::quat want = glm::angleAxis(e.z, glm::vec3(0, 0, 1)) * glm::angleAxis(e.y, glm::vec3(0, 1, 0)) *
                           glm::angleAxis(e.x, glm::vec3(1, 0, 0));
    Quat got;
    // Over the range of keys 1 .. 5 the hint counts from key 1.
    if (t >= 1.0f) {
      // At t = 2.5 the interval runs from key 2 to key 3. Counted from key 1, its end is number 2,
      // which equals i; over the whole array the hint would be 3.
      EXPECT_EQ(k.GetCctValue(1, 5, t, got, 1), i);
    } else {
      k.GetCctValue(0, 6, t, got, 1);
    }
    // Compared component by component, so the sign of the quaternion has to match as well.
    ASSERT_NEAR(got.x, want.x, 2e-3f) << t;
    ASSERT_NEAR(got.y, want.y, 2e-3f) << t;
    ASSERT_NEAR(got.z, want.z, 2e-3f) << t;
    ASSERT_NEAR(got.w, want.w, 2e-3f) << t;
  }
}

// GetCctValue takes the first key and the number of keys, and behaves as if these were the whole
// track: hints count from the range's start, and keys outside it have no influence.
TEST(KeyframerCct, ARangeIsAKeyframerOfItsOwnAndABadRangeWritesNothing) {
  // Keys 0..5 at times 0..5 with values 0..5; the range 2..4 holds the
  // times 2, 3 and 4 only.
  KeyframerFloatComp_K fc;
  KeyframerVec3fComp_K vc;
  KeyframerRot_K rot;
  for (int i = 0; i < 6; ++i) {
    const float t = static_cast<float>(i);
    // Key i stores 0.5 * i, so the three keys of the range hold 1.0, 1.5 and 2.0.
    fc.AddKey({{t}, Fix(0.5f * i), 0, 0});
    KeyVec3fComp_K c;
    c.time = t;
    c.Set(Vec3f(0.5f * i, 0, 0), Vec3f(0, 0, 0), Vec3f(0, 0, 0));
    vc.AddKey(c);
    KeyRot_K r;
    r.time = t;
    // A half angle of 0.1 * i is a turn of 0.2 * i, which is 0.4 times the value the other kinds
    // store for the same key.
    r.Set(Quat(std::sin(0.1f * i), 0, 0, std::cos(0.1f * i)));
    rot.AddKey(r);
  }
  struct Case {
    float t;
    long hint;
    float value;  // key value of the float kinds
    long newHint;
  };
  // The tangents are zero, so a time half way gives the mean: at 2.5 it is (1.0 + 1.5) / 2 = 1.25.
  // A hint of 3, the number of keys in the range, means its end was reached.
  const Case cases[] = {
      {0.5f, 1, 2.0f, 3},   // before the range: the search runs to its end
      {2.5f, 1, 1.25f, 1},  // inside, relative hint 1
      {3.5f, 1, 1.75f, 2},
      {3.5f, 2, 1.75f, 2},
      {5.0f, 1, 2.0f, 3},  // past the range: its last key
      {2.5f, 3, 2.0f, 3},  // a hint at the range's end gives its last key
  };
  for (const Case& c : cases) {
    float f = 0;
    Vec3f v;
    Quat q;
    EXPECT_EQ(fc.GetCctValue(2, 3, c.t, f, c.hint), c.newHint) << c.t;
    EXPECT_EQ(vc.GetCctValue(2, 3, c.t, v, c.hint), c.newHint) << c.t;
    EXPECT_EQ(rot.GetCctValue(2, 3, c.t, q, c.hint), c.newHint) << c.t;
    EXPECT_NEAR(f, c.value, 1e-3f) << c.t;
    EXPECT_NEAR(v.x, c.value, 1e-3f) << c.t;
    // For the case value 1.25 the expected turn is 0.5 radians.
    EXPECT_NEAR(2 * std::atan2(q.x, q.w), c.value * 0.4f, 2e-3f) << c.t;
  }
  // Empty, negative or past the array: nothing written, the hint back.
  const long bad[][2] = {{0, 0}, {2, -1}, {-1, 3}, {4, 3}, {6, 1}};
  for (const auto& r : bad) {
    float f = 42;
    Vec3f v(42, 42, 42);
    Quat q(42, 42, 42, 42);
    KeyframerBezierRot_K euler;
    euler.AddKey({{0}, {1, 1, 1}, {}, {}});
    EXPECT_EQ(fc.GetCctValue(r[0], r[1], 1.0f, f, 5), 5);
    EXPECT_EQ(vc.GetCctValue(r[0], r[1], 1.0f, v, 5), 5);
    EXPECT_EQ(rot.GetCctValue(r[0], r[1], 1.0f, q, 5), 5);
    // This keyframer has a single key, so counts above 1 are cut to 2 and the last three ranges
    // still fall outside it.
    EXPECT_EQ(euler.GetCctValue(r[0], r[1] > 1 ? 2 : r[1], 1.0f, q, 5), 5);
    EXPECT_EQ(f, 42);
    EXPECT_EQ(v.x, 42);
    EXPECT_EQ(q.w, 42);
  }
}

// The extra output tells whether the curve is going up. Flat counts as rising: at time 1.0 the
// slope is the zero out-tangent, and true is expected.
TEST(KeyframerFloatComp, TheRisingFlagFollowsTheCurvesSlope) {
  // A rise from 0 to 1 and a fall back to 0, tangents 0; the last key's
  // in-tangent is negative.
  KeyframerFloatComp_K k;
  k.AddKey({{0.0f}, Fix(0.0f), 0, 0});
  k.AddKey({{1.0f}, Fix(1.0f), 0, 0});
  k.AddKey({{2.0f}, Fix(0.0f), Fix(-1.0f), 0});
  struct Case {
    const char* what;
    float t;
    long hint;
    bool hold;
    bool rising;
  };
  // At 1.5 the drop from 1 to 0 contributes 1.5 * -1 and the in-tangent -0.25 * -1, a slope of
  // -1.25. Held or past the end after a search, the flag is true; starting with the hint at the
  // end, the last in-tangent of -1 decides, giving false.
  const Case cases[] = {
      {"rising", 0.5f, 1, false, true},     {"falling", 1.5f, 1, false, false},
      {"at the top", 1.0f, 1, false, true}, {"held after the search", 1.5f, 1, true, true},
      {"past the end", 3.0f, 1, false, true}, {"the hint at the end: the in-tangent", 1.5f, 3, false, false},
  };
  for (const Case& c : cases) {
    k.SetFlags(c.hold ? KeyframerFloatComp_K::kHold : 0);
    float v = 0;
    // Starts as the opposite of the expected answer, so GetValue has to write it.
    bool rising = !c.rising;
    k.GetValue(c.t, v, rising, c.hint);
    EXPECT_EQ(rising, c.rising) << c.what;
  }
}

TEST(KeyframerKeys, EncodersRoundAndHoldTheirRanges) {
  struct RotCase {
    float c;
    int16_t stored;
  };
  // The stored words follow from multiplying by 2000, adding a half and cutting toward zero: -1.0
  // gives -1999.5 and so -1999, and -0.00025 gives 0. Results beyond 16 bits stop at the limits,
  // and NaN becomes 0.
  const RotCase rot[] = {{0.00025f, 1}, {-0.00025f, 0}, {1.0f, 2000}, {-1.0f, -1999}, {0.5f, 1000},
                         {-0.7f, -1399}, {20.0f, 32767},  {-20.0f, -32768}, {NAN, 0}};
  for (const RotCase& c : rot) {
    KeyRot_K k;
    k.time = 3.0f;
    k.Set(Quat(c.c, 0, 0, 1));
    EXPECT_EQ(k.q[0], c.stored) << c.c;
    EXPECT_EQ(k.q[3], 2000);
    EXPECT_EQ(k.time, 3.0f) << "the time stays";
    EXPECT_EQ(KeyRot_K().time, 0.0f);
  }
  struct CompCase {
    float v;
    int16_t stored;
  };
  // Here the scale is 4096 and both signs are treated alike: 0.00049 is 2.007 steps and gives 2,
  // and its negative gives -2. A value of 8.0 would need 32768 and is held at 32767.
  const CompCase comp[] = {{1.0f, 4096},     {-8.0f, -32768},   {7.9998f, 32767}, {8.0f, 32767},
                           {12.5f, 32767},   {-9.0f, -32768},   {-0.0001f, 0},    {0.00049f, 2},
                           {-0.00049f, -2}, {NAN, 0}};
  for (const CompCase& c : comp) {
    KeyVec3fComp_K k;
    // The value goes into a different component of each vector, so swapping vectors or components
    // would show up as a zero.
    k.Set(Vec3f(c.v, 0, 0), Vec3f(0, c.v, 0), Vec3f(0, 0, c.v));
    EXPECT_EQ(k.value[0], c.stored) << c.v;
    EXPECT_EQ(k.inTan[1], c.stored) << c.v;
    EXPECT_EQ(k.outTan[2], c.stored) << c.v;
    EXPECT_EQ(k.time, 0.0f);
  }
}

// AddKey returns the index of the new key. SetReserve with a larger size keeps the keys, and with
// a smaller one it cuts them off at the end.
TEST(KeyframerKeys, RunTimeKeysAreReservedAndAppended) {
  KeyframerVec3fComp_K k;
  for (int i = 0; i < 20; ++i) {
    KeyVec3fComp_K key;
    key.time = static_cast<float>(i);
    key.Set(Vec3f(0.1f * i, 0, 0), Vec3f(0, 0, 0), Vec3f(0, 0, 0));
    EXPECT_EQ(k.AddKey(key), i);
  }
  EXPECT_EQ(k.GetNbKeys(), 20);
  EXPECT_EQ(k.GetCapacity(), 32) << "grown 16 keys at a time";
  k.SetReserve(40);
  EXPECT_EQ(k.GetNbKeys(), 20);
  EXPECT_GE(k.GetCapacity(), 40);
  k.SetReserve(5);
  EXPECT_EQ(k.GetNbKeys(), 5);
  Vec3f v;
  // Far past the end, so this reads the last key left after the cut: key 4, with 0.1 * 4 = 0.4.
  k.GetValue(100.0f, v, 1);
  EXPECT_NEAR(v.x, 0.4f, 1e-3f) << "the last of the kept keys";
}

// The keys lie at 0, 0.5, 1.5 and 2.0 seconds. The key at frame 30 carries the hold flag, so its
// value stays until frame 90, while the intervals around it are still interpolated.
TEST(KeyframerExtVec3f, KeysLieOnFramesAndHoldByTheirOwnFlag) {
  KeyframerExtVec3f_K k(KeyframerExtVec3f_K::kHold);  // its own hold bit is not read
  auto key = [](int16_t frame, uint16_t flags, float x) {
    KeyExtVec3f_K e;
    e.frame = frame;
    e.flags = flags;
    e.value = Vec3f(x, 0, 0);
    return e;
  };
  k.AddKey(key(0, 0, 0.0f));
  k.AddKey(key(30, KeyExtVec3f_K::kHoldKey, 1.0f));
  k.AddKey(key(90, 0, 2.0f));
  k.AddKey(key(120, 0, 4.0f));
  struct Case {
    float t, x;
  };
  // At 0.25 the curve is half way from 0 to 1, giving 0.5. At 1.4999 the held 1.0 is still there,
  // at 1.5 it jumps to 2.0, and 1.75 lies half way to 4.0.
  const Case cases[] = {{0.25f, 0.5f},  {0.4999f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f},
                        {1.4999f, 1.0f}, {1.5f, 2.0f},    {1.75f, 3.0f}, {5.0f, 4.0f}};
  for (const Case& c : cases) {
    Vec3f v;
    k.GetValue(c.t, v, 1);
    EXPECT_NEAR(v.x, c.x, 2e-3f) << c.t;
  }
  EXPECT_EQ(key(30, 0, 0).GetTime(), 0.5f);
  EXPECT_EQ(key(90, 0, 0).GetTime(), 1.5f);
}

// A handle key is written as the id of a resource name. UpdateLinks then turns it into the handle
// of the loaded resource with that name, or into a null handle if there is none.
TEST_F(Keyframer_KTest, HandleKeysLinkToLoadedResourcesAndMarkThem) {
  // The parent class is registered ahead of the class that names it.
  objects.cm().RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  objects.cm().RegisterClass("TestLinked_K", "ResourceObject_K", TestLinked_K::NewObject);
  const BaseObject_KHdl tex = objects.cm().NewResource(Name_K("TestLinked_K"), Name_K("WATER.TGA"));
  ASSERT_FALSE(tex.IsNull());
  std::vector<uint8_t> bytes;
  AppendKeyframerHdl(bytes, {{0.0f, Name_K("WATER.TGA").id}, {1.0f, Name_K("NONE.TGA").id}});
  KeyframerHdl_K k;
  Load(k, bytes);
  // Must follow Load and precede the reads; until then the keys hold name ids, not handles.
  k.UpdateLinks();
  BaseObject_KHdl h;
  k.GetValue(0.5f, h, 1);
  EXPECT_EQ(h.GetWord(), tex.GetWord());
  k.GetValue(1.5f, h, 1);
  EXPECT_TRUE(h.IsNull()) << "a resource not loaded";
  // Clears earlier marks, so the mark found below has to come from MarkHandles.
  objects.cm().ClearMark();
  k.MarkHandles();
  EXPECT_EQ(objects.cm().IsMarked(tex), HandleRec_K::MARKED);
}

}  // namespace

}  // namespace keyframer_ktest
