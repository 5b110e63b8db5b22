#pragma once
// What the demo level's enemy attacks with: CREATURE01 wears the player's
// skin over the player's skeleton, so that its states play their clips (its
// animation class table holds the notice (110), the alarm (109), the near
// attack (113, whose hit window opens and closes by the hit messages) and
// the celebration of a landed attack (111)); its lines make it see the
// player within 3, notice it with the alarm and chase it to strike at close
// range. Beside it stands the trap "TRAP01" (a son of its spawn point
// "TRAP01_GEN", whose lines make it an enemy of the trap command), off the
// enemy's square; and the spot "ATTACK_START" north of the enemy, which
// the attack run puts the player on before walking it south, towards the
// enemy, with its scripted input (ATTACK.INP).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoTextFile.h"

class BigFileWriter;
struct LodRecord;
struct ObjectHeaderRecord;

namespace DemoEnemyAttack {

inline constexpr const char* kTrap = "TRAP01";
inline constexpr const char* kTrapObject = "TRAP01_LOD";
inline constexpr const char* kTrapSpawn = "TRAP01_GEN";
inline constexpr const char* kTrapLines = "GEN_NMY Enemies_G;TAPETTE";
// West of the enemy's square and south of Box1.
inline constexpr float kTrapAt[3] = {-31.0f, 0.0f, 24.0f};
inline constexpr const char* kStart = "ATTACK_START";
inline constexpr float kStartAt[3] = {-26.0f, 0.0f, 30.5f};

// The clips' numbers, lengths and the near attack's hit window.
inline constexpr int32_t kAlarmId = 109;
inline constexpr int32_t kNoticeId = 110;
inline constexpr int32_t kSuccessId = 111;
inline constexpr int32_t kNearId = 113;
inline constexpr float kAlarmLength = 0.5f;
inline constexpr float kNoticeLength = 0.6f;
inline constexpr float kSuccessLength = 0.5f;
inline constexpr float kNearLength = 0.8f;
inline constexpr float kHitOpen = 0.2f;
inline constexpr float kHitClose = 0.6f;
inline constexpr int32_t kHitOpenMessage = 213;
inline constexpr int32_t kHitCloseMessage = 214;

// Makes the enemy's level of detail (header and record about to be
// written) the player's skinned one, with the enemy's animation table.
void MakeSkinned(ObjectHeaderRecord& header, LodRecord& lod, const char* object);
std::vector<std::pair<int32_t, const char*>> Rows();
void AddAnimations(BigFileWriter& writer);

// The attack run's input: idle until the cut-scene has played and the
// player stands on the spot, then the stick pushed forward (south, the way
// the camera looks) for a while; the player walks towards the enemy, into
// its sight, and stops short of it.
inline constexpr const char* kInputFile = "ATTACK.INP";
inline constexpr long kWalkFrame = DemoInput::kPlayStart + 60;
inline constexpr long kStopFrame = DemoInput::kPlayStart + 100;
inline constexpr long kInputFrames = DemoInput::kPlayStart + 700;
using Frame = DemoTextFile::Pad;
Frame At(long frame);
bool WriteInput(const std::string& root, std::string& error);

}  // namespace DemoEnemyAttack
