#pragma once
// The demo level's static geometry, hung as brothers under the sun, which
// lights them: the mesh "GROUND", one 60 x 60 tile of quads in two materials under
// a face tree, shown by four nodes side by side around the origin; the mesh
// "WALL", a slab with one collision box whose nodes cast a shadow from its
// box volume and fade out with distance; the rotating shape "GLOW" of two
// cards; the tree "TREE"; the rotating shape "FOLIAGE", upright cards beside
// Box3; and the lens flare "SUN_FLARE" of three squares on the lamp, turned
// towards the start. The ground's first material "GROUND_MAT" scrolls its
// texture under the material animation "GROUND_SCROLL".
#include <cstdint>

class BigFileWriter;
struct WorldRecord;

namespace DemoMeshes {

inline constexpr const char* kGround = "GROUND";
inline constexpr const char* kWall = "WALL";
inline constexpr const char* kGlow = "GLOW";
inline constexpr const char* kTree = "TREE";
// The nodes, in brother order.
inline constexpr const char* kGroundNodes[4] = {"Ground1", "Ground2", "Ground3", "Ground4"};
inline constexpr const char* kWallNode = "Wall1";
inline constexpr const char* kGlowNode = "Glow1";
inline constexpr const char* kTreeNode = "Tree1";
inline constexpr const char* kFoliage = "FOLIAGE";
inline constexpr const char* kFoliageNode = "Foliage1";
inline constexpr const char* kFlare = "SUN_FLARE";
inline constexpr const char* kFlareNode = "Flare1";
inline constexpr const char* kLastNode = "Flare1";
inline constexpr const char* kMaterials[2] = {"GROUND_MAT", "EARTH_MAT"};
inline constexpr const char* kGroundScroll = "GROUND_SCROLL";
// The material library that holds it, loaded by the start-up script.
inline constexpr const char* kMaterialLibPath = "DB:>DEMO.TOTEMBITMAP";
// The ground's texture moves this far in u per second, looping every kScrollTime seconds.
inline constexpr float kScrollTime = 4.0f;
inline constexpr float kScrollRate = 0.25f;
// The foliage's node beside Box3 and its cards.
inline constexpr float kFoliageAt[3] = {6.0f, 1.5f, 40.0f};
inline constexpr int kFoliageCards = 4;
// The flare's node: on the lamp over Box3.
inline constexpr float kFlareAt[3] = {0.0f, 8.0f, 40.0f};
inline constexpr int kFlareElements = 3;

// The ground tile: kCells x kCells quads of kCell units around its node.
inline constexpr int kCells = 6;
inline constexpr float kCell = 10.0f;
// The wall's node and its slab's half sizes.
inline constexpr float kWallAt[3] = {20.0f, 2.0f, 0.0f};
inline constexpr float kWallHalf[3] = {4.0f, 2.0f, 0.5f};
// The wall fades out from this fade distance; the ground is cut beyond its far distance.
inline constexpr float kWallFade = 20.0f;
inline constexpr float kGroundFar = 150.0f;

// Writes the records and lists the meshes' nodes in the world's grids,
// between the brothers prev and next (name ids) under parent; returns the id
// of the first node.
uint32_t AddMeshes(BigFileWriter& writer, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent);

}  // namespace DemoMeshes
