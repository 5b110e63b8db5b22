/*
 * Makes the player's fall, jump and landing clips from a few key poses and gives the table that
 * ties each clip's id to its name. Clip turns lists of hip heights and back angles into bone
 * tracks and adds the arm swing itself. The names in kClips and in AddJumpAnimations must agree,
 * or a row would name a clip that is not written.
 */
#include "tools/demodisc/DemoJumpAnimations.h"

#include <cmath>

#include "tools/bigfile/AnimationRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"

namespace DemoJumpAnimations {
namespace {

using Key = AnimationRecord::BoneKey;

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// Builds a unit quaternion about one axis (0 to 2) from an angle in radians, hence the halves: an
// angle of 0 gives (0, 0, 0, 1), no turn.
Key Turn(float time, const float (&t)[3], int axis, float angle) {
  Key k{time, {t[0], t[1], t[2]}, {0, 0, 0, std::cos(angle / 2)}};
  k.q[axis] = std::sin(angle / 2);
  return k;
}

struct Named {
  int32_t id;
  const char* name;
};
constexpr Named kClips[] = {{kHighFallId, "PLAYER_HIGHFALL"},
                            {kJumpId, "PLAYER_JUMP"},
                            {kLandId, "PLAYER_LAND"},
                            {kDoubleJumpId, "PLAYER_DJUMP"},
                            {kDoubleLandId, "PLAYER_DLAND"}};

}  // namespace

std::vector<uint8_t> Clip(float duration, bool loop, const std::vector<std::pair<float, float>>& hips,
                          const std::vector<std::pair<float, float>>& back, float arms) {
  AnimationRecord a;
  a.duration = duration;
  a.flags = loop ? 1 : 0;
  std::vector<Key> h;
  for (const auto& [time, y] : hips) {
    const float at[3] = {0, y, 0};
    h.push_back(Turn(time, at, 1, 0));
  }
  a.AddBoneTrack(Id("HIPS"), h);
  const float spine[3] = {0, 0.4f, 0};
  std::vector<Key> b;
  for (const auto& [time, angle] : back) b.push_back(Turn(time, spine, 0, angle));
  a.AddBoneTrack(Id("MILDOS"), b);
  const float right[3] = {-0.3f, 0.3f, 0}, left[3] = {0.3f, 0.3f, 0};
  // The arms swing out and back within the clip, peaking halfway, with opposite signs so that they
  // mirror each other.
  a.AddBoneTrack(Id("EPADRO"), {Turn(0, right, 2, 0), Turn(duration / 2, right, 2, -arms), Turn(duration, right, 2, 0)});
  a.AddBoneTrack(Id("EPAGAU"), {Turn(0, left, 2, 0), Turn(duration / 2, left, 2, arms), Turn(duration, left, 2, 0)});
  return WriteAnimationRecord(a);
}

std::vector<std::pair<int32_t, const char*>> Rows() {
  std::vector<std::pair<int32_t, const char*>> rows;
  for (const Named& c : kClips) rows.emplace_back(c.id, c.name);
  return rows;
}

void AddJumpAnimations(BigFileWriter& w) {
  // The looping clip ends on the pose it starts from, hips at 1, back at -0.2 and arms at 0, so
  // that it repeats without a jerk.
  w.AddRecord("Animation_K", "PLAYER_HIGHFALL", {}, Clip(1.0f, true, {{0, 1}, {1, 1}}, {{0, -0.2f}, {0.5f, 0.2f}, {1, -0.2f}}, 2.4f));
  w.AddRecord("Animation_K", "PLAYER_JUMP", {}, Clip(0.5f, false, {{0, 0.9f}, {0.15f, 1.05f}, {0.5f, 1}}, {{0, 0.3f}, {0.5f, 0}}, 1.2f));
  w.AddRecord("Animation_K", "PLAYER_LAND", {}, Clip(0.3f, false, {{0, 0.85f}, {0.3f, 1}}, {{0, 0.35f}, {0.3f, 0}}, 0.4f));
  // The double jump tucks the back forward and opens the arms wide.
  w.AddRecord("Animation_K", "PLAYER_DJUMP", {}, Clip(0.5f, false, {{0, 1}, {0.25f, 1.1f}, {0.5f, 1}}, {{0, 0}, {0.25f, 0.8f}, {0.5f, 0}}, 2.0f));
  w.AddRecord("Animation_K", "PLAYER_DLAND", {}, Clip(0.3f, false, {{0, 0.85f}, {0.3f, 1}}, {{0, 0.4f}, {0.3f, 0}}, 0.6f));
}

}  // namespace DemoJumpAnimations
