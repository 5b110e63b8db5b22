#pragma once
// The demo level's creatures: "CREATURE01", a son of Box1 standing on the
// ground slab south-east of it, whose level of detail holds only a
// creature's body spheres (the ground sphere "DURL" and the volume sphere
// "COLLECT"). It gets its agent, and through it its creature mover, once the
// game's creature agents exist; until then the in-process test gives it one.
#include <cstdint>

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoCreatures {

inline constexpr const char* kCreature = "CREATURE01";
inline constexpr const char* kCreatureObject = "CREATURE01_LOD";
// The object flag that lets the game make an agent of the class named after
// the object (the start-up script clones "Creatures_G" under that name).
inline constexpr uint32_t kAgentOfObjectClass = 0x200000;
// Box1's centre, and where the creature stands on the slab.
inline constexpr float kBoxAt[3] = {-30.0f, 1.0f, 30.0f};
inline constexpr float kCreatureAt[3] = {-26.0f, 0.0f, 26.0f};

// Adds the creature as the son of Box1, whose record (not yet written) takes
// it as its head son.
void AddCreatures(BigFileWriter& w, WorldRecord& world, const char* box, NodeRecord& boxRecord);

}  // namespace DemoCreatures
