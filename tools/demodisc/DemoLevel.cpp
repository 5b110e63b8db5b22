#include "tools/demodisc/DemoLevel.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/SystemLibraryWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoAnimations.h"
#include "tools/demodisc/DemoJumpAnimations.h"
#include "tools/demodisc/DemoBreakable.h"
#include "tools/demodisc/DemoCameraZones.h"
#include "tools/demodisc/DemoCarry.h"
#include "tools/demodisc/DemoCreatureGround.h"
#include "tools/demodisc/DemoDeath.h"
#include "tools/demodisc/DemoEnemyAttack.h"
#include "tools/demodisc/DemoFont.h"
#include "tools/demodisc/DemoFragments.h"
#include "tools/demodisc/DemoGround.h"
#include "tools/demodisc/DemoGuard.h"
#include "tools/demodisc/DemoHill.h"
#include "tools/demodisc/DemoDeclare.h"
#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoLedge.h"
#include "tools/demodisc/DemoLights.h"
#include "tools/demodisc/DemoMaterials.h"
#include "tools/demodisc/DemoMenuLevel.h"
#include "tools/demodisc/DemoMenus.h"
#include "tools/demodisc/DemoMeshes.h"
#include "tools/demodisc/DemoMovers.h"
#include "tools/demodisc/DemoTextures.h"
#include "tools/demodisc/DemoWater.h"
#include "tools/demodisc/DemoOccluder.h"
#include "tools/demodisc/DemoParticles.h"
#include "tools/demodisc/DemoSystemObjects.h"
#include "tools/demodisc/DemoPaths.h"
#include "tools/demodisc/DemoRopes.h"
#include "tools/demodisc/DemoSupports.h"
#include "tools/demodisc/DemoRtc.h"
#include "tools/demodisc/DemoSkeleton.h"
#include "tools/demodisc/DemoSkin.h"
#include "tools/demodisc/DemoSounds.h"
#include "tools/demodisc/DemoSubLevel.h"
#include "tools/demodisc/DemoImpact.h"
#include "tools/demodisc/DemoMissions.h"
#include "tools/demodisc/DemoMovies.h"
#include "tools/demodisc/DemoStreams.h"
#include "tools/demodisc/DemoTexts.h"

namespace DemoLevel {
namespace {

// The level's ground: 8 x 8 cells of 25 units around the origin.
constexpr float kHalf = 100.0f;
constexpr int kCells = 8;
constexpr float kCell = 2 * kHalf / kCells;

struct DemoNode {
  const char* name;
  float x, y, z;
  float radius;  // below 0: no bounding sphere and no place in the grids
  bool lit = false;  // the sun's son rather than ROOT's
};

// The level's nodes, in the order the grids list them: all but the last are
// the sun's sons, after the ground and the meshes (a directional light
// lights only the nodes below it, and the player, cloned under SUB_ROOT,
// takes its light), the last is ROOT's son before the sun.
const DemoNode kSons[] = {
    {"SUB_ROOT", 0, 0, 0, -1, true},   {"Start_Base", 0, 0, -20, -1, true}, {"Plot1", 10, 0, 10, -1, true},
    {DemoCreatureGround::kParent, 0, 0, 0, -1, true},
    {"MISSIONS", 0, 0, 0, -1, true},   {"Box1", -30, 1, 30, 1.8f, true},    {"Box2", 30, 1, 30, 1.8f, true},
    {DemoRopes::kGroup, 0, 0, 0, -1, true},   {DemoImpact::kGroup, 0, 0, 0, -1, true},
    {DemoSupports::kGroup, 0, 0, 0, -1, true}, {DemoGuard::kGroup, 0, 0, 0, -1, true},
    {"Box3", 0, 2, 40, 3.5f, true},    {DemoDeath::kParent, 0, 0, 0, -1},
};

int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + kHalf) / kCell));
  return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
}

// The box's drawn level: a textured cube of half side h that only draws
// (its level of detail's box answers the collisions). Returns its name.
std::string BoxMesh(BigFileWriter& w, const char* box, float h) {
  const std::string name = std::string(box) + "_MESH";
  MeshRecord m = MakeCubeMesh(h, {BigFileWriter::Id(kBoxMaterial)});
  m.faces.clear();
  m.nodes.clear();
  const ObjectHeaderRecord header = MeshHeader(m, BigFileWriter::Id(name));
  w.AddRawRecord(BigFileWriter::Id("Mesh_K"), BigFileWriter::Id(name), WriteObjectHeader(header), WriteMeshRecord(m));
  return name;
}

// The box's shadow: a cube of the same half side kept with its faces (their
// count sizes the volume's buffers; it is never drawn nor collided, only
// cast), and the node data that casts it: a closed box volume on a level of
// detail data that draws itself. Returns the ids of the shadow object and of
// the data.
std::pair<uint32_t, uint32_t> BoxShadow(BigFileWriter& w, const char* box, float h) {
  const std::string mesh = std::string(box) + "_SHADOW_MESH", volume = std::string(box) + "_SHADOW";
  const std::string data = std::string(box) + "_LOD_DATA";
  const MeshRecord m = MakeCubeMesh(h, {BigFileWriter::Id(kBoxMaterial)});
  w.AddRawRecord(BigFileWriter::Id("Mesh_K"), BigFileWriter::Id(mesh),
                 WriteObjectHeader(MeshHeader(m, BigFileWriter::Id(mesh))), WriteMeshRecord(m));
  const float centre[3] = {0, 0, 0}, half[3] = {h, h, h};
  MeshDataRecord shadow;
  shadow.volume = MakeBoxVolume(centre, half);
  w.AddRecord("MeshData_K", volume, {}, WriteMeshDataRecord(shadow));
  LodDataRecord lod;
  lod.base.flags = 0x100;  // drawn by itself: it casts the shadow
  lod.further = BigFileWriter::Id(volume);
  w.AddRecord("LodData_K", data, {}, WriteLodDataRecord(lod));
  return {BigFileWriter::Id(mesh), BigFileWriter::Id(data)};
}

NodeRecord At(float x, float y, float z) {
  NodeRecord r;
  r.translation[0] = x;
  r.translation[1] = y;
  r.translation[2] = z;
  r.world[12] = x;
  r.world[13] = y;
  r.world[14] = z;
  r.invWorld[12] = -x;
  r.invWorld[13] = -y;
  r.invWorld[14] = -z;
  return r;
}

// The player's library: its node and its effect.
std::vector<uint8_t> PlayerLibrary() {
  return SystemLibraryWriter::Data(std::vector<std::string>{kPlayer, DemoParticles::kPlayerEffect, DemoGround::kTuft});
}

}  // namespace

void AddLevel(BigFileWriter& w) {
  const auto id = [](const std::string& s) { return BigFileWriter::Id(s); };
  WorldRecord world;
  world.display = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
  world.collision = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
  world.root = id("ROOT");
  DemoTextures::AddTextures(w);
  DemoMaterials::AddMaterials(w);
  // The font of "LoadFOnt DEMO".
  DemoFont::AddFont(w);
  // The described menu and interface items.
  DemoMenus::AddMenus(w);
  DemoSounds::AddSounds(w);

  NodeRecord root = At(0, 0, 0);
  root.headSon = id(DemoDeath::kParent);
  w.AddRecord("Node_K", "ROOT", {}, NodeRecordWriter::Write(root));

  // ROOT's sons, then the paths (they insert themselves after the last son),
  // the sun with the movers' ground, the meshes, the fountain, the boxes and
  // the lamp below it, the mist, then the daylight with the hill and the pond
  // below it (after the sun, which stays the level's first directional light).
  const uint32_t sun = id(DemoLights::kSun);
  std::vector<const DemoNode*> rootSons, litSons;
  for (const DemoNode& d : kSons) (d.lit ? litSons : rootSons).push_back(&d);
  const auto brother = [&](const std::vector<const DemoNode*>& sons, const DemoNode& d, int step, uint32_t none) {
    for (std::size_t i = 0; i < sons.size(); ++i)
      if (sons[i] == &d) {
        const std::size_t j = i + static_cast<std::size_t>(step);
        return j < sons.size() ? id(sons[j]->name) : none;
      }
    return none;
  };
  for (const DemoNode& d : kSons) {
    const bool last = &d == rootSons.back();
    NodeRecord r = At(d.x, d.y, d.z);
    r.parent = d.lit ? sun : id("ROOT");
    if (d.lit) {
      r.prevBrother = brother(litSons, d, -1, id(DemoParticles::kFountainNode));
      r.nextBrother = brother(litSons, d, 1, id(DemoLights::kLamp));
    } else {
      r.prevBrother = brother(rootSons, d, -1, 0);
      r.nextBrother = brother(rootSons, d, 1, sun);
    }
    if (last) {
      const uint32_t firstLit = DemoMovers::AddGround(
          w, world, 0,
          DemoMeshes::AddMeshes(
              w, world, id(DemoMovers::kLastNode),
              DemoParticles::AddFountain(w, world, id(DemoMeshes::kLastNode), id(litSons.front()->name), sun), sun),
          sun);
      DemoLights::AddLights(w, world, id(DemoPaths::kTrigger), id(DemoWater::kDaylight), firstLit,
                            id(litSons.back()->name));
      // Written after the others, so that the grids list the pond and the
      // hill after them.
      DemoWater::AddDaylight(w, world, id(DemoLights::kMist), 0);
    }
    if (d.radius >= 0) {
      // A box carries a level of detail of one collision box that fits its
      // bounding sphere (a cube of half side r / sqrt 3), centred on the node.
      const std::string lod = std::string(d.name) + "_LOD";
      const float centre[3] = {0, 0, 0};
      const float h = d.radius / std::sqrt(3.0f);
      const float half[3] = {h, h, h};
      // Box3 casts its shadow through a son of its own, whose volume is
      // long enough to reach the ground around it.
      const bool caster = std::string(d.name) == "Box3";
      const auto [shadow, shadowData] =
          caster ? std::pair<uint32_t, uint32_t>{0, 0} : BoxShadow(w, d.name, h);
      // Box2 also carries the ground and wall queries' surface bit (0x2):
      // creatures stand on it and bump into it, so the catapult's throw
      // comes down on its top.
      const uint32_t flags = std::string(d.name) == "Box2" ? 0x3u : 0x1u;
      const LodResource res = WriteLodBox(id(lod), id(BoxMesh(w, d.name, h)), centre, half, flags, shadowData, shadow);
      w.AddRawRecord(id("Lod_K"), id(lod), res.links, res.data);
      if (caster) {
        const float hc = h / DemoLedge::kCasterScale, halfC[3] = {hc, hc, hc};
        const auto [casterShadow, casterData] = BoxShadow(w, DemoLedge::kCaster, hc);
        const std::string casterLod = std::string(DemoLedge::kCaster) + "_LOD";
        const LodResource c = WriteLodBox(id(casterLod), 0, centre, halfC, 0, casterData, casterShadow);
        w.AddRawRecord(id("Lod_K"), id(casterLod), c.links, c.data);
      }
      r.object = id(lod);
      r.sphere[0] = d.x;
      r.sphere[1] = d.y;
      r.sphere[2] = d.z;
      r.sphere[3] = d.radius;
      const int c0 = CellOf(d.x - d.radius), c1 = CellOf(d.x + d.radius) + 1;
      const int r0 = CellOf(d.z - d.radius), r1 = CellOf(d.z + d.radius) + 1;
      r.collisionRef = AddGridNode(world.collision, id(d.name), c0, r0, c1, r1);
      r.collisionRect[0] = static_cast<int16_t>(c0);
      r.collisionRect[1] = static_cast<int16_t>(r0);
      r.collisionRect[2] = static_cast<int16_t>(c1);
      r.collisionRect[3] = static_cast<int16_t>(r1);
      // Drawn: its level's mesh is listed in the display grid too.
      r.displayRef = AddGridNode(world.display, id(d.name), c0, r0, c1, r1);
      for (int k = 0; k < 4; ++k) r.displayRect[k] = r.collisionRect[k];
    }
    if (last) DemoPaths::AddPaths(w, world, d.name, r);
    // The ledge on Box3 and the carriable crate, Box3's sons.
    if (std::string(d.name) == "Box3")
      DemoLedge::AddLedge(w, world, d.name, r, id(std::string(DemoLedge::kCaster) + "_LOD"));
    // The rope, the beam and their spots.
    if (std::string(d.name) == DemoRopes::kGroup) DemoRopes::AddRopes(w, world, d.name, r);
    if (std::string(d.name) == DemoImpact::kGroup) DemoImpact::AddNodes(w, world, d.name, r);
    if (std::string(d.name) == DemoGuard::kGroup) DemoGuard::AddGuard(w, world, d.name, r);
    // The creature standing south-east of Box1, its son.
    if (std::string(d.name) == "Box1") DemoCreatures::AddCreatures(w, world, d.name, r);
    // The decorated turf bank, the second creature and the light-volume tag.
    if (std::string(d.name) == "Box2") {
      const float at[3] = {d.x, d.y, d.z};
      DemoGround::AddGround(w, world, d.name, at, r);
    }
    // The breakable vase.
    if (std::string(d.name) == "Start_Base") {
      const float at[3] = {d.x, d.y, d.z};
      DemoBreakable::AddVase(w, world, d.name, at, r);
    }
    if (std::string(d.name) == DemoCreatureGround::kParent) DemoCreatureGround::AddNodes(w, world, d.name, r);
    if (std::string(d.name) == DemoSupports::kGroup) DemoSupports::AddNodes(w, world, d.name, r);
    if (std::string(d.name) == DemoDeath::kParent) DemoDeath::AddNodes(w, world, d.name, r);
    // The mission volumes.
    if (std::string(d.name) == DemoMissions::kParent) DemoMissions::AddVolumes(w, world, d.name, r);
    if (std::string(d.name) == "Plot1") {
      const float at[3] = {d.x, d.y, d.z};
      DemoFragments::AddNodes(w, world, d.name, at, r);
    }
    w.AddRecord("Node_K", d.name, {}, NodeRecordWriter::Write(r));
  }
  DemoFragments::AddFragments(w, world);
  // The enemy's attack clips.
  DemoEnemyAttack::AddAnimations(w);
  DemoSounds::AddFountainHum(w, world);
  DemoCameraZones::AddCameraZones(w, world);
  AddOccluder(w, world);
  // The sky box around the camera.
  DemoWater::AddWarp(w, world);
  DemoSubLevel::AddTableEntry(world);
  w.AddRecord("World_K", kWorld, {}, WorldRecordWriter::Write(world));
  AddPlayers(w);
}

void AddPlayers(BigFileWriter& w) {
  // The player's node stands outside the level's tree; the game clones it.
  NodeRecord player = At(0, 0, 0);
  player.object = BigFileWriter::Id(DemoSkin::kLod);
  player.flags |= 0x4000;  // animated: its agent plays the animations of its class
  for (int i = 0; i < 4; ++i) player.sphere[i] = DemoSkin::kSphere[i];
  w.AddRecord("Node_K", kPlayer, {}, NodeRecordWriter::Write(player));
  w.AddRecord("GameObj_K", kPlayerLibraryPath, {}, PlayerLibrary());
  DemoGround::AddTuft(w);
  DemoParticles::AddPlayerEffect(w);
  DemoSystemObjects::AddSystemObjects(w);
  DemoSkeleton::AddPlayerSkeleton(w);
  DemoAnimations::AddPlayerAnimations(w);
  DemoJumpAnimations::AddJumpAnimations(w);
  DemoRopes::AddRopeAnimations(w);
  DemoCreatureGround::AddAnimations(w);
  DemoCarry::AddAnimations(w);
  DemoSkin::AddPlayerSkin(w);
}

std::vector<uint8_t> BuildBigFile() {
  BigFileWriter w;
  AddLevel(w);
  return w.Build();
}

bool WriteDisc(const std::string& root, const std::string& userTsc, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base(root);
  fs::create_directories(base / "WORLD", ec);
  if (ec) {
    error = "cannot make " + (base / "WORLD").string() + ": " + ec.message();
    return false;
  }
  fs::copy_file(userTsc, base / "USER.TSC", fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "cannot copy " + userTsc + ": " + ec.message();
    return false;
  }
  BigFileWriter w;
  AddLevel(w);
  if (!w.Save((base / kBigFile).string())) {
    error = "cannot write " + (base / kBigFile).string() + ": " + w.Error();
    return false;
  }
  // The character's library: the player's objects themselves come with
  // the level's big file, read first.
  fs::create_directories(base / "DATAS", ec);
  BigFileWriter character;
  character.AddRecord("GameObj_K", kCharacterLibraryPath, {}, PlayerLibrary());
  if (ec || !character.Save((base / kCharacterBigFile).string())) {
    error = "cannot write " + (base / kCharacterBigFile).string() + ": " + (ec ? ec.message() : character.Error());
    return false;
  }
  if (!DemoSubLevel::WriteFile(root, error)) return false;
  if (!DemoMenuLevel::WriteFile(root, error)) return false;
  if (!DemoTexts::WriteFiles(root, error)) return false;
  if (!DemoStreams::WriteFiles(root, error)) return false;
  if (!DemoMovies::WriteFiles(root, error)) return false;
  if (!DemoInput::WriteFile(root, error)) return false;
  if (!DemoRopes::WriteInput(root, error)) return false;
  if (!DemoImpact::WriteInput(root, error)) return false;
  if (!DemoEnemyAttack::WriteInput(root, error)) return false;
  if (!DemoSupports::WriteInput(root, error)) return false;
  if (!DemoDeclare::WriteFile(root, error)) return false;
  if (!DemoCreatureGround::WriteFiles(root, error)) return false;
  if (!DemoCarry::WriteFiles(root, error)) return false;
  if (!DemoDeath::WriteFile(root, error)) return false;
  // The cut-scene "INTRO" in its own packed file.
  return DemoRtc::WriteFile(root, error);
}

}  // namespace DemoLevel
