#include "tools/demodisc/DemoAnimations.h"

#include <cmath>
#include <vector>

#include "tools/bigfile/AnimationRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/demodisc/DemoSkeleton.h"
#include "tools/demodisc/DemoSounds.h"

namespace DemoAnimations {
namespace {

using Key = AnimationRecord::BoneKey;

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// A turn of `angle` radians about one axis (0 x, 1 y, 2 z), held at the
// bone's bind translation.
Key Turn(float time, const float (&t)[3], int axis, float angle) {
  Key k{time, {t[0], t[1], t[2]}, {0, 0, 0, std::cos(angle / 2)}};
  k.q[axis] = std::sin(angle / 2);
  return k;
}

std::vector<uint8_t> Idle() {
  AnimationRecord a;
  a.duration = 2.0f;
  a.flags = 1;  // looping
  const float hips[3] = {0, kHipsUp, 0};
  std::vector<Key> bob;
  for (int i = 0; i <= 4; ++i) bob.push_back(Turn(0.5f * i, hips, 1, 0));
  for (int i = 1; i <= 3; i += 2) bob[i].t[1] = kHipsDown;
  a.AddBoneTrack(Id("HIPS"), bob);
  const float spine[3] = {0, 0.4f, 0};
  a.AddBoneTrack(Id("MILDOS"), {Turn(0, spine, 0, 0), Turn(1, spine, 0, 0.06f), Turn(2, spine, 0, 0)});
  const float tail[3] = {0, 0, -0.2f};
  a.AddBoneTrack(Id("DYN1"), {Turn(0, tail, 1, -0.2f), Turn(1, tail, 1, 0.2f), Turn(2, tail, 1, -0.2f)}, false);
  // The footsteps ride on the feet's tracks, which move nothing.
  const struct {
    const char* foot;
    float time;
  } steps[] = {{"PIEDRO", 0.5f}, {"PIEGAU", 1.5f}};
  for (const auto& s : steps) {
    NodeTrackRecord r;
    r.name = Id(s.foot);
    r.messages = {static_cast<uint16_t>(a.node.messages.size()), 1};
    MessageRecord m;
    m.id = kFootstep;
    m.name = Id(s.foot);
    MessageRecord thud;
    thud.id = DemoSounds::kPlaySound;
    thud.param = Id(DemoSounds::kStep);
    thud.param2 = DemoSounds::kStepFlags;
    thud.value = 1.0f;
    thud.name = Id(s.foot);
    a.node.messages.push_back({s.time, {m, thud}});
    a.nodeTracks.push_back(r);
  }
  return WriteAnimationRecord(a);
}

std::vector<uint8_t> Wave() {
  AnimationRecord a;
  a.duration = 1.0f;
  const float shoulder[3] = {-0.3f, 0.3f, 0};
  const float elbow[3] = {-0.3f, 0, 0};
  a.AddBoneTrack(Id("EPADRO"), {Turn(0, shoulder, 2, 0), Turn(0.5f, shoulder, 2, -1.4f), Turn(1, shoulder, 2, 0)});
  a.AddBoneTrack(Id("COUDRO"), {Turn(0, elbow, 2, 0), Turn(0.25f, elbow, 2, -0.6f), Turn(0.5f, elbow, 2, 0.2f),
                                Turn(0.75f, elbow, 2, -0.6f), Turn(1, elbow, 2, 0)});
  return WriteAnimationRecord(a);
}

// A gait clip: five keys a quarter of the clip apart. The hips dip at the
// first and third quarter (two steps a cycle) and turn evenly over the
// clip; the arms swing opposite ways, or are raised and flap a little; the
// head looks aside and back.
std::vector<uint8_t> GaitClip(const Gait& g) {
  AnimationRecord a;
  a.duration = g.duration;
  a.flags = g.loop ? 1 : 0;
  const float hips[3] = {0, kHipsUp, 0};
  const float spine[3] = {0, 0.4f, 0};
  const float head[3] = {0, 0.4f, 0};
  const float right[3] = {-0.3f, 0.3f, 0};
  const float left[3] = {0.3f, 0.3f, 0};
  constexpr float kSin[5] = {0, 1, 0, -1, 0};
  constexpr float kCos[5] = {1, 0, -1, 0, 1};
  std::vector<Key> h, b, t, r, l;
  for (int i = 0; i <= 4; ++i) {
    const float time = g.duration * static_cast<float>(i) / 4.0f;
    Key k = Turn(time, hips, 1, g.turn * static_cast<float>(i) / 4.0f);
    k.t[1] = kHipsUp - g.bob * static_cast<float>(i % 2);
    h.push_back(k);
    b.push_back(Turn(time, spine, 0, g.lean));
    t.push_back(Turn(time, head, 1, g.look * kSin[i]));
    if (g.raise != 0.0f) {
      const float flap = g.raise * (1.0f + 0.1f * kSin[i]);
      r.push_back(Turn(time, right, 2, -flap));
      l.push_back(Turn(time, left, 2, flap));
    } else {
      r.push_back(Turn(time, right, 0, g.swing * kCos[i]));
      l.push_back(Turn(time, left, 0, -g.swing * kCos[i]));
    }
  }
  a.AddBoneTrack(Id("HIPS"), h);
  a.AddBoneTrack(Id("MILDOS"), b);
  a.AddBoneTrack(Id("TETE"), t);
  a.AddBoneTrack(Id("EPADRO"), r);
  a.AddBoneTrack(Id("EPAGAU"), l);
  // The walk puts its feet down at the hips' dips, each raising the foot
  // message on its bone.
  if (g.id == kWalkId) {
    const struct {
      const char* foot;
      float time;
    } steps[] = {{"PIEDRO", g.duration / 4}, {"PIEGAU", 3 * g.duration / 4}};
    for (const auto& s : steps) {
      NodeTrackRecord r;
      r.name = Id(s.foot);
      r.messages = {static_cast<uint16_t>(a.node.messages.size()), 1};
      MessageRecord m;
      m.id = kFootstep;
      m.name = Id(s.foot);
      a.node.messages.push_back({s.time, {m}});
      a.nodeTracks.push_back(r);
    }
  }
  return WriteAnimationRecord(a);
}

}  // namespace

void AddPlayerAnimations(BigFileWriter& w) {
  // The footstep's sound is a link of the idle, loaded with it.
  w.AddRecord("Animation_K", kIdle, {DemoSounds::kStep}, Idle());
  w.AddRecord("Animation_K", kWave, {}, Wave());
  for (const Gait& g : kGaits) w.AddRecord("Animation_K", g.name, {}, GaitClip(g));
}

}  // namespace DemoAnimations
