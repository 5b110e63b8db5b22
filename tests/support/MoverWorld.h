#pragma once
// Test support for movers: a big file holding a world ("MW") of 200 x 200
// units in 8 x 8 cells around the origin, whose root's sons are levels of
// detail (a mover's body with its named spheres, a slab, boxes) and
// collision volumes, each listed in the collision grid under its bounding
// sphere.
#include <string>
#include <vector>

#include "tests/support/VolumeWorld.h"
#include "tools/bigfile/BigFileWriter.h"

struct MoverSphereSpec {
  std::string name;  // "" for a sphere without a name
  float x = 0, y = 0, z = 0, r = 0.5f;
  uint32_t flags = 0;  // 0: never met by a collision query
};

struct MoverBoxSpec {
  float x = 0, y = 0, z = 0;
  float hx = 0.5f, hy = 0.5f, hz = 0.5f;
  uint32_t flags = 0x3;
  // Turned about the z axis by this angle (radians): a slope whose top faces
  // up the normal (-sin, cos, 0).
  float tiltZ = 0;
};

struct MoverLodSpec {
  std::string name;
  float x = 0, y = 0, z = 0;
  float scale = 1.0f;
  std::vector<MoverSphereSpec> spheres;
  std::vector<MoverBoxSpec> boxes;
  // Above 0: the root sphere of the object's sphere tree, round the node,
  // which gives the object its shadow sphere.
  float shadowRadius = 0;
  uint32_t nodeFlags = 0x4000000;
  // The node's keyword lines (none when empty).
  std::string lines;
};

inline constexpr const char* kMoverWorld = "MW";

// A body of a mover at (x, y, z): its ground sphere "DURL" of radius 0.5
// half a unit above the node, its volume sphere "COLLECT" round the node
// and a shadow sphere; nothing a collision query meets.
MoverLodSpec MoverBody(const std::string& name, float x, float y, float z);
// A flat slab whose top is at height y, of the given half extent.
MoverLodSpec Slab(const std::string& name, float y, float half = 90.0f, uint32_t flags = 0x3);
// A volume of one box of full size `size` centred on (x, y, z).
PlacedVolume BoxVolume(const std::string& name, float x, float y, float z, float size, uint32_t in = 0,
                       uint32_t out = 0);

void AddMoverWorld(BigFileWriter& w, const std::vector<MoverLodSpec>& lods, const std::vector<PlacedVolume>& volumes,
                   const std::string& worldName = kMoverWorld);
