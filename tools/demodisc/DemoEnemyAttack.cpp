/*
 * Builds the enemy's animation clips, dresses its level of detail in the player's skin and writes
 * the attack run's pad input. One clip table feeds both the animation records and the rows that
 * number them, so the two can't drift apart. MakeSkinned only changes records its caller still has
 * to write, while AddAnimations writes the clips they refer to by name.
 */
#include "tools/demodisc/DemoEnemyAttack.h"

#include <cmath>
#include <filesystem>

#include "tools/bigfile/AnimationRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/demodisc/DemoSkin.h"

namespace DemoEnemyAttack {
namespace {

using Key = AnimationRecord::BoneKey;

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// The object flag of a skinned level of detail.
constexpr uint32_t kSkinnedObject = 0x100000;

// A key's turn is a quaternion (x, y, z, w), hence the half angle: a lean of 0.5 about axis 0
// gives x = 0.247 and w = 0.969. The axis must be 0 to 2, since 3 would overwrite w.
Key Turn(float time, const float (&t)[3], int axis, float angle) {
  Key k{time, {t[0], t[1], t[2]}, {0, 0, 0, std::cos(angle / 2)}};
  k.q[axis] = std::sin(angle / 2);
  return k;
}

struct Clip {
  int32_t id;
  const char* name;
  float length;
  // The spine's lean at mid-clip (a strike leans forward).
  float lean;
  bool hits;
};
constexpr Clip kClips[] = {
    {kAlarmId, "ENEMY_ALARM", kAlarmLength, -0.3f, false},
    {kNoticeId, "ENEMY_NOTICE", kNoticeLength, -0.15f, false},
    {kSuccessId, "ENEMY_SUCCESS", kSuccessLength, -0.2f, false},
    {kNearId, "ENEMY_NEARATTACK", kNearLength, 0.5f, true},
};

std::vector<uint8_t> ClipData(const Clip& c) {
  AnimationRecord a;
  a.duration = c.length;
  const float spine[3] = {0, 0.4f, 0};
  // The lean starts and ends at zero. For the near attack it peaks at 0.4, the middle of its hit
  // window from 0.2 to 0.6.
  a.AddBoneTrack(Id("MILDOS"), {Turn(0, spine, 0, 0), Turn(c.length / 2, spine, 0, c.lean), Turn(c.length, spine, 0, 0)});
  if (c.hits) {
    // The hit window rides on the root's track, opened and closed by its messages.
    NodeTrackRecord r;
    r.name = Id("SOL");
    // The first index is taken before the two messages are pushed, so the range starts at the
    // first of them, here 0.
    r.messages = {static_cast<uint16_t>(a.node.messages.size()), 2};
    MessageRecord open;
    open.id = kHitOpenMessage;
    open.name = Id("SOL");
    MessageRecord close;
    close.id = kHitCloseMessage;
    close.name = Id("SOL");
    a.node.messages.push_back({kHitOpen, {open}});
    a.node.messages.push_back({kHitClose, {close}});
    a.nodeTracks.push_back(r);
  }
  return WriteAnimationRecord(a);
}

}  // namespace

void MakeSkinned(ObjectHeaderRecord& header, LodRecord& lod, const char* object) {
  header.flags |= kSkinnedObject;
  header.templateData = Id(DemoSkin::kLodData);
  lod.levels = {Id(DemoSkin::kSkin)};
  // Keyed, as the player's, by the object's own name.
  lod.further = Id(object);
  lod.withAnimTable = true;
  // Rows are appended, so a second call on the same record would list each clip twice.
  for (const auto& [number, name] : Rows()) lod.anims.push_back({static_cast<uint32_t>(number), Id(name)});
}

std::vector<std::pair<int32_t, const char*>> Rows() {
  std::vector<std::pair<int32_t, const char*>> rows;
  for (const Clip& c : kClips) rows.emplace_back(c.id, c.name);
  return rows;
}

void AddAnimations(BigFileWriter& w) {
  for (const Clip& c : kClips) w.AddRecord("Animation_K", c.name, {}, ClipData(c));
}

Frame At(long f) {
  Frame s{};
  // The stop frame is excluded: the stick is held for 40 frames, from 60 to 99 after kPlayStart.
  if (f >= kWalkFrame && f < kStopFrame) s.stickY = 1.0f;
  return s;
}

bool WriteInput(const std::string& root, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(root) / kInputFile;
  return DemoTextFile::Write(path, DemoTextFile::Input(kInputFrames, At), error);
}

}  // namespace DemoEnemyAttack
