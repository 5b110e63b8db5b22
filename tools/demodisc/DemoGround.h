#pragma once
// The demo level's decorated ground and the characters around it, as sons of
// Box2: a turf bank "TURF" of 2 x 2 flat patches a unit high between the
// game camera and the player, whose material's collision flags carry the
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
// The bank covers x and z from kTurfCorner to kTurfCorner + 4, its top at kTurfTop.
inline constexpr float kTurfCorner = 12.5f;
inline constexpr float kTurfTop = 1.0f;
inline constexpr float kCreature2At[3] = {-4.14f, 0.0f, -4.14f};

// Adds the bank, the second creature and the tag under Box2, whose record
// (not yet written, standing at boxAt) takes them.
void AddGround(BigFileWriter& w, WorldRecord& world, const char* box, const float boxAt[3], NodeRecord& boxRecord);
// The tuft's node and objects (outside the level's tree; the player library lists it).
void AddTuft(BigFileWriter& w);

}  // namespace DemoGround
