#pragma once
// The demo level and the demo disc built from it: the world "DEMO" with its
// two grids and its nodes ("ROOT", "SUB_ROOT", "Start_Base", "Plot1" and a
// few boxes), written as the big file WORLD/DEMO.DRV. The generator program
// writes it into the build tree; tests write the same disc into a temporary
// one. The same big file holds the player object library "PLAYERS" and the
// level's textures (DemoTextures).
#include <cstdint>
#include <string>
#include <vector>

class BigFileWriter;

namespace DemoLevel {

// Resource names of the level.
inline constexpr const char* kWorld = "DEMO";
inline constexpr const char* kBigFile = "WORLD/DEMO.DRV";
// The player object library ("LoadObjectLib PLAYERS") and its one node.
inline constexpr const char* kPlayerLibrary = "PLAYERS";
inline constexpr const char* kPlayerLibraryPath = "DB:>PLAYERS.TGAMEOBJ";
inline constexpr const char* kPlayer = "PLAYER01";
// The player as the game's levels load a character: the packed file
// DATAS\PLAYER01 holds the library "GAMEOBJ\PLAYER01" of the same objects.
inline constexpr const char* kCharacterBigFile = "DATAS/PLAYER01.DRV";
inline constexpr const char* kCharacterLibraryPath = "DB:>GAMEOBJ>PLAYER01.TGAMEOBJ";
// The boxes' drawn levels are cubes "<box>_MESH" in this material.
inline constexpr const char* kBoxMaterial = "CRATE_MAT";

// Adds the level's records (nodes first, the world next) to a big file,
// then the player object library.
void AddLevel(BigFileWriter& writer);
// The player object library: the node "PLAYER01", its library, the
// player's skeleton, its animations and the skinned level of detail that
// the node carries.
void AddPlayers(BigFileWriter& writer);
// The level's big file.
std::vector<uint8_t> BuildBigFile();
// Writes the disc under root: the level's big file, the character's, the language texts and
// tunables (DemoTexts) and a copy of the script userTsc as USER.TSC. False, with a message in error, on failure.
bool WriteDisc(const std::string& root, const std::string& userTsc, std::string& error);

}  // namespace DemoLevel
