#include "engine/animation/AnimationMesh_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/AnimationMorph_K.h"
#include "engine/geometry/Skel_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/AnimationTrackWriter.h"

namespace animationmesh_ktest {

namespace {

int16_t Fix(float v) { return static_cast<int16_t>(std::lround(v * 4096.0f)); }

// A skeleton with one mesh piece, "HAT"; track keys written in the stream
// form and loaded.
class AnimationMesh_KTest : public ::testing::Test {
 protected:
  AnimationMesh_KTest() {
    hat = scene.NewDatas("HAT");
    skel.GetSubObjects().Add(hat->GetHandle());
    skel.GetBoneLists().SetSize(1);
  }
  template <class Data, class Reader>
  void Load(Data& data, const std::vector<KeyFloatCompRecord>& keys, Reader read) {
    std::vector<uint8_t> bytes;
    AppendMeshTrackData(bytes, {0, keys});
    void* cursor = bytes.data();
    scene.cm().SetLoadLimit(bytes.data() + bytes.size());
    ASSERT_TRUE(read(data, &cursor, "HAT.TANM"));
    scene.cm().SetLoadLimit(nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(cursor) - bytes.data(), static_cast<long>(bytes.size()));
  }
  bool Hidden() const { return (hat->GetFlags() & ObjectDatas_K::DF_HIDDEN) != 0; }

  SceneScope scene;
  TestDatas_K* hat = nullptr;
  Skel_K skel;
};

TEST_F(AnimationMesh_KTest, AMeshTrackHidesItsPieceAtZeroAndShowsItOtherwise) {
  AnimationMeshData_K data;
  // Keys 2 and 3 are the track's: 1.0 at 0, 0.0 at 1.
  Load(data, {{0, Fix(0.0f), 0, 0}, {0, Fix(0.0f), 0, 0}, {0, Fix(1.0f), 0, 0}, {1, Fix(0.0f), 0, 0}},
       AnimationMesh_K::Load);
  AnimationConcat_K track;
  track.name = Name_K("HAT");
  track.first = 2;
  track.count = 2;
  AnimationMeshKeyId_K hint;
  hat->SetFlags(ObjectDatas_K::DF_HIDDEN);
  struct Step {
    float t;
    bool hidden;
  };
  const Step steps[] = {{0.0f, false}, {0.5f, false}, {0.999f, false}, {1.0f, true}, {2.0f, true}};
  for (const Step& s : steps) {
    AnimationMesh_K::UpdateCct(s.t, data, track, hint, &skel);
    EXPECT_EQ(Hidden(), s.hidden) << s.t;
  }
  EXPECT_EQ(hint.hint, 2);

  // The state at the end, whatever the time.
  hat->SetFlags(0);
  AnimationMesh_K::EndCct(0.0f, data, track, &skel);
  EXPECT_TRUE(Hidden());

  // A piece hidden by request stays hidden; an empty range, or a range
  // past the keys, leaves the piece alone.
  hat->SetFlags(ObjectDatas_K::DF_HIDDEN | ObjectDatas_K::DF_HIDDEN_BY_REQUEST);
  hint = {};
  AnimationMesh_K::UpdateCct(0.0f, data, track, hint, &skel);
  EXPECT_TRUE(Hidden());
  hat->SetFlags(0);
  for (int16_t count : {0, 3}) {
    track.count = count;
    AnimationMesh_K::UpdateCct(1.0f, data, track, hint, &skel);
    AnimationMesh_K::EndCct(1.0f, data, track, &skel);
    EXPECT_FALSE(Hidden()) << count;
  }
}

TEST_F(AnimationMesh_KTest, AMorphTrackSetsItsTargetsWeight) {
  AnimationMorphData_K data;
  Load(data, {{0, Fix(0.0f), 0, 0}, {0, Fix(0.0f), 0, 0}, {1, Fix(1.0f), 0, 0}}, AnimationMorph_K::Load);
  AnimationConcat_K track;
  track.first = 1;
  track.count = 2;
  AnimationMorphKeyId_K hint;
  MorphTarget_K smile;
  AnimationMorph_K::UpdateCct(0.5f, data, track, hint, smile);
  EXPECT_FLOAT_EQ(smile.weight, 0.5f);
  AnimationMorph_K::UpdateCct(3.0f, data, track, hint, smile);
  EXPECT_FLOAT_EQ(smile.weight, 1.0f);
  EXPECT_EQ(hint.hint, 2);
  // An empty range, or one past the keys, leaves the weight alone.
  for (int16_t count : {0, 3}) {
    track.count = count;
    smile.weight = 0.25f;
    AnimationMorph_K::UpdateCct(0.5f, data, track, hint, smile);
    EXPECT_EQ(smile.weight, 0.25f) << count;
  }
}

}  // namespace

}  // namespace animationmesh_ktest
