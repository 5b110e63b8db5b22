/*
 * Bookkeeping behind the level, mission and control-panel doubles. The service calls are const, so
 * the level's counters and log are mutable, and a call can both change the numbers and leave a
 * line that tests read back by prefix.
 */
#include "tests/support/PlayerStateKit.h"

#include "engine/scene/Node_K.h"

void RecordingLevelServices::SetImpact(CreaturesMove_G&, long n) const {
  health -= n;
  log.push_back("impact " + std::to_string(n));
}

void RecordingLevelServices::DecreaseHealth(long n) const {
  health -= n;
  log.push_back("health " + std::to_string(n));
}

void RecordingLevelServices::DecreaseLife(long n) const {
  lives -= n;
  // Damage beyond zero isn't carried into the next life, and lives has no lower bound.
  health = 3;
  log.push_back("life " + std::to_string(n));
}

void RecordingLevelServices::AddDifficultyEvent(long kind, float value, float duration) const {
  log.push_back("difficulty " + std::to_string(kind) + " " + std::to_string(static_cast<int>(value)) + " " +
                std::to_string(static_cast<int>(duration)));
}

void RecordingLevelServices::StartFade(bool toBlack, float seconds) const {
  fadeLeft = seconds;
  // Cuts the text rather than rounding: 0.25 becomes "0.250000", then "0.2".
  log.push_back(std::string(toBlack ? "fade to black " : "fade from black ") + std::to_string(seconds).substr(0, 3));
}

std::vector<std::string> RecordingLevelServices::Entries(const std::string& word) const {
  std::vector<std::string> out;
  for (const std::string& e : log)
    if (e.compare(0, word.size(), word) == 0) out.push_back(e);
  return out;
}

Node_K* FakeControlPanel::GetPositionNode(long index) const {
  return index >= 0 && index < GetPositionCount() ? positions[static_cast<size_t>(index)] : nullptr;
}

void FakeControlPanel::GetStrafSpeed(unsigned char target, float time, Vec3f* speed) const {
  *speed = VEC3F_NULL;
  const Node_K* from = GetPositionNode(current);
  const Node_K* to = GetPositionNode(target);
  // A missing node or a time that isn't positive leaves the speed at VEC3F_NULL.
  if (!from || !to || !(time > 0.0f)) return;
  // Height is ignored: an offset of (3, 1, 4) over 2 seconds gives (1.5, 0, 2).
  const Vec3f d = to->GetWorldTranslation() - from->GetWorldTranslation();
  *speed = Vec3f(d.x / time, 0.0f, d.z / time);
}

bool RecordingMissionServices::IsMissionActive(long kind, MissionTemplate_G** mission) const {
  // The mission comes back null even when the answer is true.
  if (mission) *mission = nullptr;
  return active.count(kind) != 0;
}
