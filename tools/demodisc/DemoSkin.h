#pragma once
// The player's skin on the demo disc: "PLAYER_SKIN" over the skeleton
// PLAYER_SKEL, deforming two skinned boxes, the body (moved by HIPS) and the
// head (moved by TETE), whose instance data are the skeleton's BODY and HEAD;
// and "PLAYER_LOD", the level of detail the player's node carries, whose
// level 0 is the skin, so that collision against the player reaches the
// volumes of its bones.
#include <cstdint>

class BigFileWriter;

namespace DemoSkin {

inline constexpr const char* kSkin = "PLAYER_SKIN";
inline constexpr const char* kLod = "PLAYER_LOD";
inline constexpr const char* kLodData = "PLAYER_LOD_DATA";
inline constexpr const char* kBodyMesh = "PLAYER_BODY";
inline constexpr const char* kHeadMesh = "PLAYER_HEAD";
// The sphere bounding the player in its node's space.
inline constexpr float kSphere[4] = {0, 1, 0, 1.5f};

void AddPlayerSkin(BigFileWriter& writer);

}  // namespace DemoSkin
