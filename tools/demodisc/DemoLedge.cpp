/*
 * Builds the records of Box3's sons and chains them as brothers: ledge, crate, shadow caster, then
 * the leaf that DemoCarry adds. Son places a node relative to the box, Place lists it in the
 * collision grid, and each finished node record goes to the big file writer. The grid entries
 * gather in the shared world record, so the world has to be written after this code has run, and
 * so does the box's own node, which receives its head son last.
 */
#include "tools/demodisc/DemoLedge.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SurfaceRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoCarry.h"

namespace DemoLedge {
namespace {

// The level's grids: 8 x 8 cells of 25 units from -100.
int CellOf(float v) {
  // The clamp keeps anything past the rim in an outer cell. For example 43.5 gives 143.5 / 25 =
  // 5.74, cell 5, and 130 gives 9.2, which becomes cell 7.
  const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
  return c < 0 ? 0 : (c >= 8 ? 7 : c);
}

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// A son of Box3 at the world point (x, y, z): its local translation from
// the box, its world matrices at the point.
NodeRecord Son(float x, float y, float z) {
  // A plain subtraction gives the local translation because the box is neither turned nor scaled.
  // The crate at (10, 0.5, 13) gets (10, -1.5, -27).
  NodeRecord r;
  r.translation[0] = x - kBoxAt[0];
  r.translation[1] = y - kBoxAt[1];
  r.translation[2] = z - kBoxAt[2];
  r.world[12] = x;
  r.world[13] = y;
  r.world[14] = z;
  r.invWorld[12] = -x;
  r.invWorld[13] = -y;
  r.invWorld[14] = -z;
  return r;
}

// Lists the node in the collision grid under its world sphere.
void Place(WorldRecord& world, const char* name, NodeRecord& r, const float sphere[4]) {
  for (int k = 0; k < 4; ++k) r.sphere[k] = sphere[k];
  const float x = sphere[0], z = sphere[2], radius = sphere[3];
  // The upper bounds are exclusive, hence the + 1. The crate's sphere spans x 9.13 to 10.87, all
  // in cell 4, so its columns are 4 to 5.
  const int c0 = CellOf(x - radius), c1 = CellOf(x + radius) + 1, r0 = CellOf(z - radius), r1 = CellOf(z + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(name), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
}

}  // namespace

void AddLedge(BigFileWriter& w, WorldRecord& world, const char* box, NodeRecord& boxRecord, uint32_t caster) {
  // The ledge: the box's top in the node's space, the node on the top's
  // centre. Its patches take the system's default material animation.
  PatchGridSpec spec;
  // Two patches of one half side each, starting at minus the half side, cover the top exactly from
  // rim to rim.
  spec.nx = spec.nz = 2;
  spec.cell = kBoxHalf;
  spec.x0 = spec.z0 = -kBoxHalf;
  spec.facesUp = true;
  spec.material = [](int, int) { return Id("DefaultMaterialAnim"); };
  SurfaceRecord surface = MakePatchGrid(spec);
  surface.clingEdges.push_back(MakeEdgeCol(surface, GridEdgeAlongX(spec, 0, 0), 0x1));
  const ObjectHeaderRecord header = SurfaceHeader(surface, Id(kSurface));
  w.AddRawRecord(Id("Surface_K"), Id(kSurface), WriteObjectHeader(header), WriteSurfaceRecord(surface));
  const float top = kBoxAt[1] + kBoxHalf;
  NodeRecord ledge = Son(kBoxAt[0], top, kBoxAt[2]);
  ledge.object = Id(kSurface);
  ledge.parent = Id(box);
  ledge.nextBrother = Id(kCrate);
  const float ledgeSphere[4] = {kBoxAt[0], top, kBoxAt[2], header.sphere[3]};
  Place(world, kLedge, ledge, ledgeSphere);
  w.AddRecord("Node_K", kLedge, {}, NodeRecordWriter::Write(ledge));

  // The crate: drawn as a textured cube; one box (the ground and wall
  // queries' surface bit 0x2), its ground and volume spheres, the sphere a
  // carrier's collect sphere meets, and a shadow sphere.
  const float h = kCrateHalf, radius = std::sqrt(3.0f) * h;
  const std::string meshName = std::string(kCrate) + "_MESH";
  MeshRecord mesh = MakeCubeMesh(h, {Id(kCrateMaterial)});
  // Without faces and nodes the mesh only draws; collisions are answered by the box of the level
  // of detail below.
  mesh.faces.clear();
  mesh.nodes.clear();
  w.AddRawRecord(Id("Mesh_K"), Id(meshName), WriteObjectHeader(MeshHeader(mesh, Id(meshName))), WriteMeshRecord(mesh));
  ObjectHeaderRecord crateHeader;
  crateHeader.name = Id(kCrateObject);
  crateHeader.type = 5;
  crateHeader.sphere[3] = radius;
  LodRecord crate;
  LodBoxRecord cube;
  // The last row of the box holds its half sides and then its bounding radius, here 0.5 three
  // times and 0.866.
  for (int i = 0; i < 3; ++i) cube.box[12 + i] = h;
  cube.box[15] = radius;
  cube.flags = 0x3;
  for (int i = 0; i < 16; ++i) crateHeader.box[i] = cube.box[i];
  crate.boxes.push_back(cube);
  for (const char* name : {"DURL", "COLLECT", ""}) {
    LodSphereRecord s;
    s.sphere[3] = h;
    // Only the sphere without a name carries the 0x8000 bit that a carrier looks for; the named
    // ones are told apart by their ids.
    s.flags = *name ? 0 : 0x8000;
    s.name = *name ? Id(name) : 0;
    crate.spheres.push_back(s);
  }
  crate.levels.push_back(Id(meshName));
  crate.hasTree = true;
  crate.treeSphere[3] = h;
  // Must come before the header is written on the next line, or the record would lack what it
  // sets.
  DemoCarry::MakeCarriable(crateHeader);
  w.AddRawRecord(Id("Lod_K"), Id(kCrateObject), WriteObjectHeader(crateHeader), WriteLodRecord(crate));
  NodeRecord r = Son(kCrateAt[0], kCrateAt[1], kCrateAt[2]);
  r.object = Id(kCrateObject);
  w.AddRecord("UserDefine_K", DemoCarry::kCrateLines, {}, WriteUserDefine(DemoCarry::kCrateKeywords));
  r.userDefine = Id(DemoCarry::kCrateLines);
  r.parent = Id(box);
  r.prevBrother = Id(kLedge);
  r.nextBrother = Id(kCaster);
  const float crateSphere[4] = {kCrateAt[0], kCrateAt[1], kCrateAt[2], radius};
  Place(world, kCrate, r, crateSphere);
  // Reuses the cells that Place has just stored, so Place has to run first.
  r.displayRef = AddGridNode(world.display, Id(kCrate), r.collisionRect[0], r.collisionRect[1], r.collisionRect[2],
                             r.collisionRect[3]);
  for (int k = 0; k < 4; ++k) r.displayRect[k] = r.collisionRect[k];
  w.AddRecord("Node_K", kCrate, {}, NodeRecordWriter::Write(r));

  // The caster: drawn (it casts), never collided.
  NodeRecord c = Son(kBoxAt[0], kBoxAt[1], kBoxAt[2]);
  c.object = caster;
  c.parent = Id(box);
  c.prevBrother = Id(kCrate);
  c.nextBrother = Id(DemoCarry::kLeaf);
  c.flags = 0;
  const float s = kCasterScale;
  c.scale = c.worldScale = s;
  c.invWorldScale = 1.0f / s;
  for (int i = 0; i < 3; ++i) {
    c.world[5 * i] = s;
    c.invWorld[5 * i] = 1.0f / s;
    // The inverse of scale and move is p / s - t / s, so the translation that Son filled in must
    // be divided too. With s = 8 the box's z of 40 gives 40 / 8 - 5 = 0.
    c.invWorld[12 + i] /= s;
  }
  // The sphere is in world space, so it keeps the box's full size, 2.0207 x 1.732 = 3.5, although
  // the caster's own geometry is 8 times smaller.
  const float boxRadius = kBoxHalf * std::sqrt(3.0f);
  for (int k = 0; k < 3; ++k) c.sphere[k] = kBoxAt[k];
  c.sphere[3] = boxRadius;
  const int c0 = CellOf(kBoxAt[0] - boxRadius), c1 = CellOf(kBoxAt[0] + boxRadius) + 1;
  const int r0 = CellOf(kBoxAt[2] - boxRadius), r1 = CellOf(kBoxAt[2] + boxRadius) + 1;
  // Only the display grid gets this node, over columns 3 to 5 and row 5 to 6.
  c.displayRef = AddGridNode(world.display, Id(kCaster), c0, r0, c1, r1);
  c.displayRect[0] = static_cast<int16_t>(c0);
  c.displayRect[1] = static_cast<int16_t>(r0);
  c.displayRect[2] = static_cast<int16_t>(c1);
  c.displayRect[3] = static_cast<int16_t>(r1);
  w.AddRecord("Node_K", kCaster, {}, NodeRecordWriter::Write(c));
  DemoCarry::AddLeaf(w, world, box, kCaster);

  boxRecord.headSon = Id(kLedge);
}

}  // namespace DemoLedge
