// The ghost recorder: recording a node's path on the manipulator's clock,
// the best run kept, its file written and read back, untrusted files, and
// playback between samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/agents/Ghost_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/File_K.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/SceneScope.h"
#include "tests/support/TempDisc.h"

namespace ghost_ktest {

namespace {

// Playback has no starter of its own: whoever starts one sets the node, the
// playing bit and the cursor.
class PlayedGhost_K : public Ghost_K {
 public:
  // Registered as the class's creator in SetUp, so the class manager builds this subclass and the
  // tests can reach the protected play state.
  static BaseObject_K* NewObject() { return NewObjectOf<PlayedGhost_K>(); }
  // The clock goes back to zero along with the cursor, so the steps given to Run afterwards add up
  // from the first sample.
  void StartPlay(const Node_KHdl& node) {
    played_ = node;
    mode_ |= MODE_PLAYING;
    cursor_ = 0;
    SetTime(0.0f);
  }
  void Run(float dt) { Heartbeat(dt); }
  // Goes through the current run and the ghost's own promotion instead of writing the best run
  // directly. Samples are given in ascending time; equal times are allowed.
  void SetBest(const std::vector<NodeState>& samples) {
    current_.Flush();
    for (const NodeState& s : samples) current_.Add(s);
    UpdateBestGhost();
  }
};

// Rotation about y by a radians. A unit quaternion holds the half angle, so Yaw(0.3) has y =
// sin(0.15).
Quat Yaw(float a) { return Quat(0, std::sin(a / 2), 0, std::cos(a / 2)); }

// Packs each word most significant byte first, whatever the host's byte order: 2 becomes 00 00 00
// 02.
std::vector<unsigned char> BE(std::initializer_list<uint32_t> words) {
  std::vector<unsigned char> out;
  for (uint32_t w : words)
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(w >> s));
  return out;
}

// Copies the representation, not the value: Bits(1) first converts to 1.0f and yields 0x3F800000.
uint32_t Bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

class GhostTest : public testing::Test {
 protected:
  void SetUp() override {
    scene.cm().RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    scene.cm().RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
    scene.cm().RegisterClass("Ghost_K", "Manipulator_K", Ghost_K::NewObject);
    scene.cm().RegisterClass("PlayedGhost_K", "Ghost_K", PlayedGhost_K::NewObject);
    ghost = dynamic_cast<PlayedGhost_K*>(scene.cm().GetPtr(scene.cm().NewObject("PlayedGhost_K")));
    ASSERT_NE(ghost, nullptr);
    keep = ghost->GetHandle();
    runner = scene.NewNode("RUNNER");
    shadow = scene.NewNode("SHADOW");
  }
  void Place(Node_K* n, const Vec3f& p, const Quat& q) {
    n->SetFromWorldTransRot(p, q);
    n->Update();
  }
  // False means either that the file did not open or that the ghost refused its contents, so a
  // test of refusal needs a second sign, such as the console message.
  bool Load(const std::vector<unsigned char>& bytes) {
    disc.Write("GHOST.BIN", bytes);
    File_K f;
    if (!f.Open("GHOST.BIN", FileHdl_K::MODE_READ)) return false;
    return ghost->LoadFromFile(f);
  }

  // Members are destroyed in reverse order: the handle goes before the scene, and the scene before
  // the disc.
  TempDisc disc;
  SceneScope scene;
  PlayedGhost_K* ghost = nullptr;
  BaseObject_KHdl keep;
  Node_K* runner = nullptr;
  Node_K* shadow = nullptr;
};

TEST_F(GhostTest, RecordingTakesASampleAFrameOnTheGhostsOwnClock) {
  EXPECT_FALSE(ghost->StartSave(Node_KHdl())) << "no node to record";
  EXPECT_EQ(ghost->GetMode(), 0);
  ASSERT_TRUE(ghost->StartSave(runner->GetNodeHdl()));
  EXPECT_TRUE(ghost->IsActive());
  // The node is placed before the ghost runs, so sample 2 holds the third frame: time 0.1 * 3, x =
  // 3 and yaw 0.3.
  for (int f = 1; f <= 3; ++f) {
    Place(runner, Vec3f(float(f), 0, 0), Yaw(0.1f * f));
    ghost->Run(0.1f);
  }
  const Ghost_K::Run_K& run = ghost->GetCurrentRun();
  ASSERT_EQ(run.GetSize(), 3);
  EXPECT_NEAR(run[2].time, 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(run[2].pos.x, 3.0f);
  EXPECT_NEAR(run[2].rot.y, std::sin(0.15f), 1e-5f);
  EXPECT_EQ(ghost->GetBestRun().GetSize(), 0) << "kept only when asked";
  ghost->UpdateBestGhost();
  EXPECT_EQ(ghost->GetBestRun().GetSize(), 3);
}

TEST_F(GhostTest, ARunSavedAndLoadedBackIsTheSameByteForByte) {
  ghost->SetBest({{0.0f, {1, 2, 3}, Yaw(0.5f)}, {0.25f, {-4, 5.5f, 6}, Yaw(-1.0f)}});
  {
    // The inner block ends this file object's life before the stream below reads the same file.
    File_K out;
    ASSERT_TRUE(out.Open("RUN.BIN", FileHdl_K::MODE_WRITE));
    ASSERT_TRUE(ghost->SaveToFile(out));
  }
  std::ifstream in(disc.Root() + "/RUN.BIN", std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  const Quat a = Yaw(0.5f), b = Yaw(-1.0f);
  // One count word, then eight words per sample: time, position x y z, rotation x y z w. Two
  // samples make 17 words, 68 bytes.
  const std::vector<unsigned char> want =
      BE({2, Bits(0.0f), Bits(1), Bits(2), Bits(3), Bits(a.x), Bits(a.y), Bits(a.z), Bits(a.w), Bits(0.25f),
          Bits(-4), Bits(5.5f), Bits(6), Bits(b.x), Bits(b.y), Bits(b.z), Bits(b.w)});
  EXPECT_EQ(bytes, want);

  // Copied out before the next line replaces the best run, so the comparison after loading can't
  // be met by samples left in place.
  const std::vector<Ghost_K::NodeState> saved(&ghost->GetBestRun()[0], &ghost->GetBestRun()[0] + 2);
  ghost->SetBest({});
  ASSERT_TRUE(Load(bytes));
  ASSERT_EQ(ghost->GetBestRun().GetSize(), 2);
  EXPECT_EQ(std::memcmp(&ghost->GetBestRun()[0], saved.data(), sizeof(Ghost_K::NodeState) * 2), 0);
}

TEST_F(GhostTest, AFileIsTrustedForNoMoreThanItHolds) {
  ghost->SetBest({{0.0f, {1, 0, 0}, QUAT_NULL}});
  ASSERT_TRUE(Load(BE({0})));
  EXPECT_EQ(ghost->GetBestRun().GetSize(), 0);
  EXPECT_EQ(ghost->GetBestRun().GetCapacity(), 0) << "count 0 frees the storage";

  // The empty file above wiped the run; one sample is put back so that a refused load has
  // something to preserve.
  ghost->SetBest({{0.0f, {1, 0, 0}, QUAT_NULL}});
  // A sample takes 32 bytes. The first case announces 0x7FFFFFFF samples but carries one, the
  // second announces one but carries 16 bytes.
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"a count far past the file", BE({0x7FFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"one sample announced, half of one there", BE({1, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.bytes)) << c.what;
    EXPECT_TRUE(scene.ConsoleSaid("samples announced")) << c.what;
    EXPECT_EQ(ghost->GetBestRun().GetSize(), 1) << c.what << ": the run kept";
  }
}

TEST_F(GhostTest, PlaybackInterpolatesBetweenTheSamplesAroundTheClock) {
  // The yaw steps are unequal, 0.4 then 1.2, so interpolating over the wrong pair of samples shows
  // in the rotation.
  const Quat q0 = Yaw(0.0f), q1 = Yaw(0.4f), q2 = Yaw(1.6f);
  ghost->SetBest({{0.0f, {0, 0, 0}, q0}, {0.1f, {1, 0, 0}, q1}, {0.2f, {2, 0, 0}, q2}});
  ghost->StartPlay(shadow->GetNodeHdl());
  // The cases share one running clock and depend on their order: it stands at 0, 0.15 and 0.3 when
  // they are checked.
  struct Case {
    float dt;  // clock step before the check
    float x;
    Quat rot;
  } cases[] = {
      {0.0f, 0.0f, q0},   // at the first sample: placed there
      {0.15f, 1.5f, K(glm::slerp(G(q1), G(q2), 0.5f))},
      {0.15f, 3.0f, {}},  // past the end: the last two samples go on
  };
  {
    // Gives 2: the clock is two sample intervals past the sample at 0.1, so x = 1 + 2 * (2 - 1) =
    // 3 and the yaw is 0.4 + 2 * 1.2 = 2.8.
    const float t = (0.3f - 0.1f) / 0.1f;
    cases[2].rot = K(glm::slerp(G(q1), G(q2), t));
    cases[2].rot.Normalize();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ghost->Run(c.dt);
    shadow->Update();
    EXPECT_NEAR(shadow->GetWorldTranslation().x, c.x, 1e-4f);
    const Quat r = shadow->GetRotInWorld();
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::fabs(r.x * c.rot.x + r.y * c.rot.y + r.z * c.rot.z + r.w * c.rot.w), 1.0f, 1e-4f);
  }
}

TEST_F(GhostTest, TwoSamplesOfOneTimeGiveTheLaterAndResetTakesThePlayedNodeAway) {
  // At 0.15 the clock is past the end, where the last two samples would be extended, but they span
  // no time and give no slope. The later one, x = 5, is expected as it stands.
  ghost->SetBest({{0.0f, {0, 0, 0}, QUAT_NULL}, {0.1f, {1, 0, 0}, QUAT_NULL}, {0.1f, {5, 0, 0}, QUAT_NULL}});
  ghost->StartPlay(shadow->GetNodeHdl());
  ghost->Run(0.15f);
  shadow->Update();
  EXPECT_FLOAT_EQ(shadow->GetWorldTranslation().x, 5.0f);
  Node_K* parent = scene.NewNode("PARENT");
  // The node gets a parent first, so that finding none after the reset proves it was detached.
  parent->AddSon(shadow->GetNodeHdl(), true, true);
  ghost->Reset();
  EXPECT_EQ(shadow->GetParent(), nullptr);
  EXPECT_EQ(ghost->GetMode(), 0);
  EXPECT_FALSE(ghost->IsActive());
}

}  // namespace

}  // namespace ghost_ktest
