#pragma once
// The demo level's decorated ground and the characters around it, as sons of
// Box2: a turf terrace "TURF" of 3 x 2 flat patches two units high under and
// beside the game camera, below its line of sight to the player, whose material's collision flags carry the
// first decoration ground type (0x4000000); the level's decoration object
// "PROCEDURAL_1" (a tuft, in the player library) that the ground manager
// scatters on it; the second creature "CREATURE02", in the camera's view 20
// units beyond the player; and Box2 itself tagged "VOLUMELIGHT".
#include <cstdint>

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoGround {

inline constexpr const char* kTurf = "TURF";
inline constexpr const char* kTuft = "PROCEDURAL_1";
inline constexpr const char* kCreature2 = "CREATURE02";
inline constexpr uint32_t kTurfFlags = 0x4000002;
// The terrace covers x from kTurfX to kTurfX + kTurfSideX and z from kTurfZ
// to kTurfZ + kTurfSideZ (patches of 2 x 2), its top at kTurfTop.
inline constexpr float kTurfX = 12.0f;
inline constexpr float kTurfZ = 14.0f;
inline constexpr float kTurfSideX = 6.0f;
inline constexpr float kTurfSideZ = 4.0f;
inline constexpr float kTurfTop = 2.0f;
inline constexpr float kCreature2At[3] = {-4.14f, 0.0f, -4.14f};

// Adds the terrace, the second creature and the tag under Box2, whose record
// (not yet written, standing at boxAt) takes them.
void AddGround(BigFileWriter& w, WorldRecord& world, const char* box, const float boxAt[3], NodeRecord& boxRecord);
// The tuft's node and objects (outside the level's tree; the player library lists it).
void AddTuft(BigFileWriter& w);

}  // namespace DemoGround
