/*
 * Builds a flat piece of ground, a second creature and a small tuft as big-file records. AddGround
 * makes the first two as sons of the box, links them as brothers and fills in the box's own
 * record, which the caller must write afterwards. Each son gets its place from SonAt, then a
 * world-space sphere, then its grid entries from List, and only then is its record written.
 * AddTuft stands apart from this path and touches neither the grids nor the box.
 */
#include "tools/demodisc/DemoGround.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/MaterialAnimRecordWriter.h"
#include "tools/bigfile/MaterialRecordWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SurfaceRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMaterials.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoMovers.h"

namespace DemoGround {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

constexpr const char* kTurfMaterial = "MAT_TURF";
constexpr const char* kTurfAnim = "TURF_ANIM";
constexpr const char* kTurfSurface = "TURF_SURF";
constexpr const char* kBoxTag = "BOX2_TAGS";
constexpr float kTurfCell = 2.0f;
constexpr float kTuftHalf = 0.2f;

// The level's grids: 8 x 8 cells of 25 units from -100.
int CellOf(float v) {
  // Positions outside the grid fall into its border cells: 12 gives 112 / 25 = 4.48, cell 4, while
  // 100 gives 8, which is pulled back to 7.
  const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
  return c < 0 ? 0 : (c > 7 ? 7 : c);
}

// Lists the node in the collision grid over its sphere, and in the display
// grid when it is drawn.
void List(WorldRecord& world, const char* name, NodeRecord& r, bool drawn) {
  // The sphere must be set, and the record not yet written, when this runs: the grid references
  // and rectangles are kept in r.
  const float x = r.sphere[0], z = r.sphere[2], radius = r.sphere[3];
  // First column and row, then one past the last of each: a sphere from x = 12 to 18 stays in cell
  // 4 and gives the bounds 4 and 5.
  const int16_t rect[4] = {static_cast<int16_t>(CellOf(x - radius)), static_cast<int16_t>(CellOf(z - radius)),
                           static_cast<int16_t>(CellOf(x + radius) + 1), static_cast<int16_t>(CellOf(z + radius) + 1)};
  r.collisionRef = AddGridNode(world.collision, Id(name), rect[0], rect[1], rect[2], rect[3]);
  for (int k = 0; k < 4; ++k) r.collisionRect[k] = rect[k];
  if (!drawn) return;
  r.displayRef = AddGridNode(world.display, Id(name), rect[0], rect[1], rect[2], rect[3]);
  for (int k = 0; k < 4; ++k) r.displayRect[k] = rect[k];
}

// A son of the box at a world position.
NodeRecord SonAt(const char* box, const float boxAt[3], const float at[3]) {
  // Only translations are filled in, with the negated place as the inverse, so this holds only
  // under a box that is neither turned nor scaled.
  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = at[k] - boxAt[k];
    r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -at[k];
  }
  r.parent = Id(box);
  return r;
}

void AddTurfMaterial(BigFileWriter& w) {
  MaterialRecord m;
  m.color[0] = 0.25f, m.color[1] = 0.6f, m.color[2] = 0.2f;
  // Its collision flags: the ground bit the probes ask for and the first
  // decoration ground type.
  m.wordA = kTurfFlags;
  m.links[0] = "TEX_GRASS";
  for (float& c : m.color2) c = DemoMaterials::kLevelEmissive;
  w.AddRecord("Material_K", kTurfMaterial, MaterialRecordWriter::Links(m), MaterialRecordWriter::Write(m));
  MaterialAnimRecord anim;
  anim.target = kTurfMaterial;
  w.AddRecord("MaterialAnim_K", kTurfAnim, MaterialAnimRecordWriter::Links(anim), MaterialAnimRecordWriter::Write(anim));
}

NodeRecord Turf(BigFileWriter& w, WorldRecord& world, const char* box, const float boxAt[3]) {
  AddTurfMaterial(w);
  PatchGridSpec spec;
  // 6 / 2 gives 3 patches along x and 4 / 2 gives 2 along z. The cast drops a fraction, so sides
  // that are not whole multiples of the cell would end short.
  spec.nx = static_cast<int>(kTurfSideX / kTurfCell);
  spec.nz = static_cast<int>(kTurfSideZ / kTurfCell);
  spec.x0 = kTurfX;
  spec.z0 = kTurfZ;
  spec.cell = kTurfCell;
  spec.facesUp = true;
  spec.height = [](float, float) { return kTurfTop; };
  spec.material = [](int, int) { return Id(kTurfAnim); };
  const SurfaceRecord surface = MakePatchGrid(spec);
  const ObjectHeaderRecord header = SurfaceHeader(surface, Id(kTurfSurface));
  w.AddRawRecord(Id("Surface_K"), Id(kTurfSurface), WriteObjectHeader(header), WriteSurfaceRecord(surface));
  // The patch corners are already world coordinates, so the node stands at the world's origin.
  // That is also why the surface's sphere can be copied to it unchanged.
  const float origin[3] = {0, 0, 0};
  NodeRecord r = SonAt(box, boxAt, origin);
  r.object = Id(kTurfSurface);
  for (int i = 0; i < 4; ++i) r.sphere[i] = header.sphere[i];
  List(world, kTurf, r, true);
  return r;
}

NodeRecord Creature2(WorldRecord& world, const char* box, const float boxAt[3]) {
  NodeRecord r = SonAt(box, boxAt, kCreature2At);
  // Centred one body height up, the sphere reaches from a body radius below the creature's ground
  // point to two body heights plus a radius above it.
  const float radius = DemoMovers::kBodyHeight + DemoMovers::kBodyRadius;
  for (int k = 0; k < 3; ++k) r.sphere[k] = kCreature2At[k];
  r.sphere[1] += DemoMovers::kBodyHeight;
  r.sphere[3] = radius;
  // The first creature's body: the same class of agent.
  r.object = Id(DemoCreatures::kCreatureObject);
  // As the first creature: in the collision grid only.
  List(world, kCreature2, r, false);
  return r;
}

}  // namespace

void AddGround(BigFileWriter& w, WorldRecord& world, const char* box, const float boxAt[3], NodeRecord& boxRecord) {
  NodeRecord turf = Turf(w, world, box, boxAt);
  NodeRecord creature = Creature2(world, box, boxAt);
  // Both links must be set before either record is written. Ids come from names, so a node can
  // refer to a brother not yet in the file.
  turf.nextBrother = Id(kCreature2);
  creature.prevBrother = Id(kTurf);
  w.AddRecord("Node_K", kTurf, {}, NodeRecordWriter::Write(turf));
  w.AddRecord("Node_K", kCreature2, {}, NodeRecordWriter::Write(creature));
  boxRecord.headSon = Id(kTurf);
  // The box's level object takes the light of its light volume.
  w.AddRecord("UserDefine_K", kBoxTag, {}, WriteUserDefine("VOLUMELIGHT"));
  boxRecord.userDefine = Id(kBoxTag);
}

void AddTuft(BigFileWriter& w) {
  const std::string mesh = std::string(kTuft) + "_MESH", lod = std::string(kTuft) + "_LOD";
  const std::string data = std::string(kTuft) + "_DATA";
  const MeshRecord m = MakeCubeMesh(kTuftHalf, {Id(DemoMaterials::kLeaf)});
  w.AddRawRecord(Id("Mesh_K"), Id(mesh), WriteObjectHeader(MeshHeader(m, Id(mesh))), WriteMeshRecord(m));
  // Its own data, which takes the fade.
  w.AddRecord("LodData_K", data, {}, WriteLodDataRecord(LodDataRecord()));
  const float centre[3] = {0, kTuftHalf, 0}, half[3] = {kTuftHalf, kTuftHalf, kTuftHalf};
  // No collision box: the ground probes and the movers pass through it.
  const LodResource res = WriteLodBox(Id(lod), Id(mesh), centre, half, 0, Id(data));
  w.AddRawRecord(Id("Lod_K"), Id(lod), res.links, res.data);
  NodeRecord node;
  node.object = Id(lod);
  node.sphere[1] = kTuftHalf;
  // A cube's corner lies 0.2 x 1.732 = 0.346 from its centre, so a radius of 0.36 encloses it.
  node.sphere[3] = kTuftHalf * 1.8f;
  w.AddRecord("Node_K", kTuft, {}, NodeRecordWriter::Write(node));
}

}  // namespace DemoGround
