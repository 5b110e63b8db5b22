#pragma once
// The player's skeleton on the demo disc, "PLAYER_SKEL" beside the player
// library: from the root SOL up through HIPS, PELVIS, MILDOS, NECK, HEAD and
// TETE, two arms of three bones, two feet of two, a dynamic tail DYN1 to
// DYN3 ending in TAIL5, SPINE and LINK, and the jaw "JawDown" under TETE (the game's bones, up to node id 95,
// where the creatures' code reads and turns them); a contact
// sphere, the named spheres "LOD", "SHADOW" and "KICK" and the guards' eyes
// "YEUX" (on TETE) and nape "NUQUE" (on NECK), a box on the head,
// two skinned pieces "BODY" and "HEAD" with the bones that carry them, and a
// morph target of the head.
#include <cstdint>

#include "tools/demodisc/DemoMaterials.h"

class BigFileWriter;

namespace DemoSkeleton {

inline constexpr const char* kSkeleton = "PLAYER_SKEL";
inline constexpr long kBones = 24;
inline constexpr const char* kJaw = "JawDown";
// The instance data of the two pieces and the head's morph mesh.
inline constexpr const char* kBody = "BODY";
inline constexpr const char* kHead = "HEAD";
// The material of the skin's pieces: fur.
inline constexpr const char* kMaterial = DemoMaterials::kFur;
inline constexpr const char* kSmile = "HEAD_SMILE";

void AddPlayerSkeleton(BigFileWriter& writer);

}  // namespace DemoSkeleton
