#pragma once
// The demo level's sub-level: the sub-world "DEMOSUB" of a few boxes under
// the root "SUBLEVEL1_ROOT", which hangs under the base world's node
// "SUB_ROOT", written as its own big file WORLD/DEMOSUB.DRV. The boxes carry
// levels of detail that let the game give them "LodAgent_K" agents. The
// world's sub-world table lists it as sub-level 1.
#include <string>
#include <vector>

class BigFileWriter;
struct WorldRecord;

namespace DemoSubLevel {

inline constexpr const char* kSubWorld = "DEMOSUB";
inline constexpr const char* kBigFile = "WORLD/DEMOSUB.DRV";
inline constexpr const char* kRoot = "SUBLEVEL1_ROOT";
inline constexpr const char* kParent = "SUB_ROOT";
inline constexpr long kId = 1;
inline constexpr const char* kBoxes[] = {"SubBox1", "SubBox2", "SubBox3"};

// The sub-level's entry in the world's sub-world table.
void AddTableEntry(WorldRecord& world);
// The sub-level's records: its nodes, their levels of detail and the sub-world.
void AddSubLevel(BigFileWriter& writer);
// Writes WORLD/DEMOSUB.DRV under the disc root; false, with a message in
// error, on failure.
bool WriteFile(const std::string& root, std::string& error);

}  // namespace DemoSubLevel
