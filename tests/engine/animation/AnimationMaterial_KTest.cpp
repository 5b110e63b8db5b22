/*
 * Checks how animated material channels reach a material: texture offsets, two colours and a
 * rotation, followed by a rebuild of the texture matrix. The fixture writes and loads one set of
 * keys, and the tests pick channels from it through the ranges of a track record. A material's
 * state is compared as one formatted string, so a channel that writes into the wrong target shows
 * as plainly as one that writes nothing. The last test reloads the same bytes with the end
 * missing.
 */
#include "engine/animation/AnimationMaterial_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/Material_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/AnimationTrackWriter.h"

namespace animationmaterial_ktest {

namespace {

int16_t Fix(float v) { return static_cast<int16_t>(std::lround(v * 4096.0f)); }
// Both helpers leave the tangents at zero, so a key carries nothing but its time and value.
KeyFloatCompRecord F(float t, float v) { return {t, Fix(v), 0, 0}; }
KeyVec3fCompRecord C(float t, float r, float g, float b) { return {t, {Fix(r), Fix(g), Fix(b)}, {}, {}}; }

// What the track writes into a material, and its texture matrix's offsets.
std::string Str(const Material_K& m) {
  char s[200];
  const Vec3f& d = m.GetDiffuse();
  const Vec3f& e = m.GetEmissive();
  std::snprintf(s, sizeof s, "U %.2f V %.2f def %.2f %.2f %.2f sec %.2f %.2f %.2f rot %.2f m20 %.2f m21 %.2f",
                m.GetTexOffset().x, m.GetTexOffset().y, d.x, d.y, d.z, e.x, e.y, e.z, m.GetTexAngle(),
                m.GetTMatrix(2, 0), m.GetTMatrix(2, 1));
  return s;
}

// Every channel holds two keys at 0 and 1, each channel its own values,
// written by the writer in the stream's order and loaded.
class AnimationMaterial_KTest : public ::testing::Test {
 protected:
  AnimationMaterial_KTest() {
    MaterialTrackData d;
    d.offsetU = {0, {F(0, 0), F(1, 0.25f)}};
    d.offsetV = {0, {F(0, 0), F(1, 0.5f)}};
    d.defaultColor = {0, {C(0, 0, 0, 0), C(1, 0.1f, 0.2f, 0.3f)}};
    d.secondColor = {0, {C(0, 0, 0, 0), C(1, 0.4f, 0.5f, 0.6f)}};
    d.rotation = {0, {F(0, 0), F(1, 1.0f)}};
    AppendMaterialTrackData(bytes, d);
    void* cursor = bytes.data();
    // The limit bounds the reader to this buffer and is lifted right after, so that later loads
    // are not held to it.
    objects.cm().SetLoadLimit(bytes.data() + bytes.size());
    loaded = AnimationMaterial_K::Load(data, &cursor, "WAVE.TANM");
    objects.cm().SetLoadLimit(nullptr);
    consumed = static_cast<uint8_t*>(cursor) - bytes.data();
  }
  ObjectSystemScope objects;
  std::vector<uint8_t> bytes;
  AnimationMtlData_K data;
  bool loaded = false;
  long consumed = 0;
};

TEST_F(AnimationMaterial_KTest, EachChannelWritesItsTargetFromItsOwnRangeAndHint) {
  ASSERT_TRUE(loaded);
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  // A material whose every animated value differs from the keys'; angle 0,
  // scale 1 and no centre bit give m20 = m21 = -1 before any offset.
  const char* untouched = "U 0.00 V 0.00 def 0.50 0.50 0.50 sec 0.90 0.90 0.90 rot 0.00 m20 -1.00 m21 -1.00";
  struct Case {
    const char* channel;
    AnimationMtlPair_K pair;  // the record's range and the player's hint
    const char* after;
  };
  // Without centring, an offset is taken off -1: U 0.25 gives m20 -1.25. The rotation row matches
  // a turn of 1 radian about (0.5, 0.5): 0.5 - 0.5 * (cos 1 + sin 1) - 1 = -1.19 and 0.5 - 0.5 *
  // (cos 1 - sin 1) - 1 = -0.35.
  const Case cases[] = {
      {"offset U", MTL_OFFSET_U, "U 0.25 V 0.00 def 0.50 0.50 0.50 sec 0.90 0.90 0.90 rot 0.00 m20 -1.25 m21 -1.00"},
      {"offset V", MTL_OFFSET_V, "U 0.00 V 0.50 def 0.50 0.50 0.50 sec 0.90 0.90 0.90 rot 0.00 m20 -1.00 m21 -1.50"},
      {"default colour", MTL_DEFAULT_COLOR, "U 0.00 V 0.00 def 0.10 0.20 0.30 sec 0.90 0.90 0.90 rot 0.00 m20 -1.00 m21 -1.00"},
      {"second colour", MTL_SECOND_COLOR, "U 0.00 V 0.00 def 0.50 0.50 0.50 sec 0.40 0.50 0.60 rot 0.00 m20 -1.00 m21 -1.00"},
      {"rotation", MTL_ROTATION, "U 0.00 V 0.00 def 0.50 0.50 0.50 sec 0.90 0.90 0.90 rot 1.00 m20 -1.19 m21 -0.35"},
  };
  for (const Case& c : cases) {
    Material_K m;
    m.SetTexAngle(0.0f);
    m.SetEmissive(Vec3f(0.9f, 0.9f, 0.9f));
    // The setters do not rebuild the texture matrix, so it is brought up to date here before the
    // starting state is compared.
    m.UpdateTMatrix();
    ASSERT_EQ(Str(m), untouched);
    AnimationConcatMtl_K track;
    // Just the channel under test gets keys; the other ranges stay empty and must leave their
    // targets alone.
    track.ranges[c.pair] = {0, 2};
    AnimationMaterialKeyId_K hints;
    // Time 5 lies past the last key at 1, so the channel holds its last value.
    AnimationMaterial_K::UpdateCct(5.0f, data, track, hints, &m);
    EXPECT_EQ(Str(m), c.after) << c.channel;
    // The evaluated channel's hint moves on to 2, while the hints of the four idle channels keep
    // their starting value of 1.
    for (int p = 0; p < 5; ++p) EXPECT_EQ(hints.hints[p], p == c.pair ? 2 : 1) << c.channel << " hint " << p;
  }
}

TEST_F(AnimationMaterial_KTest, ARecordWithoutKeysOnlyRebuildsTheTextureMatrix) {
  Material_K m;
  m.SetTexAngle(0.0f);
  m.SetTexOffset(Vec2f(0.5f, 0.25f));
  m.SetTexFlags(Material_K::TF_CENTERED);
  const std::string before = Str(m);
  // The zeros for m20 and m21 show that the offset and the centre flag are set but not yet in the
  // matrix. The update without keys then brings them in as 0.50 and 0.25.
  EXPECT_EQ(before, "U 0.50 V 0.25 def 0.50 0.50 0.50 sec 0.50 0.50 0.50 rot 0.00 m20 0.00 m21 0.00");
  AnimationConcatMtl_K track;
  AnimationMaterialKeyId_K hints;
  AnimationMaterial_K::UpdateCct(0.5f, data, track, hints, &m);
  EXPECT_EQ(Str(m), "U 0.50 V 0.25 def 0.50 0.50 0.50 sec 0.50 0.50 0.50 rot 0.00 m20 0.50 m21 0.25");
}

TEST_F(AnimationMaterial_KTest, ACutStreamLeavesTheDataEmpty) {
  AnimationMtlData_K d;
  void* cursor = bytes.data();
  // With just the last byte missing, the failure comes at the end of the stream, and keys read
  // before it have to be dropped too.
  objects.cm().SetLoadLimit(bytes.data() + bytes.size() - 1);
  EXPECT_FALSE(AnimationMaterial_K::Load(d, &cursor, "CUT.TANM"));
  objects.cm().SetLoadLimit(nullptr);
  EXPECT_EQ(d.offsetU.GetNbKeys() + d.offsetV.GetNbKeys() + d.defaultColor.GetNbKeys() + d.secondColor.GetNbKeys() +
                d.rotation.GetNbKeys(),
            0);
  EXPECT_TRUE(objects.ConsoleSaid("CUT.TANM: KeyframerFloatComp_K refused"));
}

}  // namespace

}  // namespace animationmaterial_ktest
