/*
 * Provides what the carry run needs: the animations, the leaf to be carried, the updraft and start
 * places beside it, the tunables, and the script and pad input that play the run. AddLeaf adds
 * nodes to one chain of brothers under the box and enters the leaf in the world's grids, so the
 * world record is written after it. The script finds its places by the names of nodes that AddLeaf
 * writes, and the input is timed by frame numbers counted from the start of the run.
 */
#include "tools/demodisc/DemoCarry.h"

#include <cmath>
#include <filesystem>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CollisionVolRecordWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoJumpAnimations.h"
#include "tools/demodisc/DemoLedge.h"
#include "tools/demodisc/DemoMovers.h"

namespace DemoCarry {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// The grid is eight cells of 25 units a side from -100, with coordinates outside it clamped to the
// edge cells: -120 gives 0 and 100 gives 7.
int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
  return c < 0 ? 0 : (c >= 8 ? 7 : c);
}

// A level of detail whose node's agent may be made of the class its name
// gives (its nodes not asking for the plain agent of levels of detail).
constexpr uint32_t kAgentFromName = 0x200000;

// One clip's number, name and shape. At the middle key the hips' value is 1 less `dip` and the
// bend is `bend`; both are back at rest by the end. A negative dip lifts: -0.05 gives 1.05.
struct ClipSpec {
  int32_t id;
  const char* name;
  float duration;
  bool loop;
  float dip, bend, arms;
};
// Rows() and AddAnimations() both walk this table, so a clip added here gets its number and its
// record together.
constexpr ClipSpec kClips[] = {
    {189, "PLAYER_CARRYPICKUP", 0.4f, false, 0.1f, 0.2f, 2.0f},
    {190, "PLAYER_CARRYSTART", 0.4f, false, 0.3f, 0.5f, 1.2f},
    {191, "PLAYER_CARRYWAIT", 1.0f, true, 0.02f, 0.05f, 2.4f},
    {192, "PLAYER_CARRYEND", 0.4f, false, 0.0f, -0.2f, 2.8f},
    {193, "PLAYER_CARRYENDDROP", 0.3f, false, 0.05f, 0.1f, 1.5f},
    {194, "PLAYER_CARRYWALK", 0.6f, true, 0.05f, 0.1f, 2.4f},
    {195, "PLAYER_CARRYENDBACK", 0.5f, false, 0.05f, -0.1f, 2.4f},
    {198, "PLAYER_FLYSTART", 0.4f, false, 0.3f, 0.5f, 1.2f},
    {199, "PLAYER_FLYPICKUP", 0.4f, false, 0.1f, 0.2f, 2.6f},
    {200, "PLAYER_FLYWAIT", 1.0f, true, 0.02f, 0.05f, 2.9f},
    {201, "PLAYER_FLYWALK", 0.6f, true, 0.05f, 0.1f, 2.9f},
    {202, "PLAYER_FLYEND", 0.4f, false, 0.0f, -0.2f, 2.8f},
    {203, "PLAYER_FLYENDDROP", 0.3f, false, 0.05f, 0.1f, 1.5f},
    {227, "PLAYER_GLIDESTART", 0.3f, false, -0.1f, 0.2f, 2.9f},
    {228, "PLAYER_GLIDELAND", 0.4f, false, 0.2f, 0.3f, 2.0f},
    {229, "PLAYER_GLIDELEFT", 1.0f, true, 0.0f, 0.15f, 3.0f},
    {230, "PLAYER_GLIDERIGHT", 1.0f, true, 0.0f, 0.15f, 3.0f},
    {231, "PLAYER_GLIDE", 1.0f, true, 0.0f, 0.1f, 3.0f},
    {232, "PLAYER_RISE", 1.0f, true, -0.05f, -0.1f, 3.1f},
    {233, "PLAYER_RISELEFT", 1.0f, true, -0.05f, -0.1f, 3.1f},
    {234, "PLAYER_RISERIGHT", 1.0f, true, -0.05f, -0.1f, 3.1f},
};

// A son of Box3 at the world point.
NodeRecord Son(const float at[3]) {
  NodeRecord r;
  // The translation is relative to Box3, the matrices are in world space, and the unturned node's
  // inverse just negates the position. Parent and brothers are left for the caller to fill in.
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = at[k] - DemoLedge::kBoxAt[k];
    r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -at[k];
  }
  return r;
}

// The updraft's volume on its node at the column's foot.
NodeRecord Updraft(BigFileWriter& w, WorldRecord& world) {
  CollisionVolRecord volume;
  // Centred half its height above the node, so that the column begins at its foot and does not
  // reach below it.
  volume.boxes = {CollisionVolBoxRecord::Aligned(0, kUpdraftSize[1] / 2, 0, kUpdraftSize[0], kUpdraftSize[1],
                                                 kUpdraftSize[2])};
  volume.agentClass = Id("FlyUpVolumeAgent_G");
  volume.floatParams[0] = kUpdraftForce;
  const std::string object = std::string(kUpdraft) + "_VOL";
  const VolumeResource res = CollisionVolRecordWriter::Resource(Id(object), volume);
  w.AddRawRecord(Id("CollisionVol_K"), Id(object), res.links, res.data);
  NodeRecord r = Son(kUpdraftAt);
  r.object = Id(object);
  float sphere[4];
  CollisionVolRecordWriter::BoundingSphere(volume, sphere);
  // The bounding sphere comes in the volume's own space; its centre is moved to the world and its
  // radius, the fourth value, stays.
  for (int k = 0; k < 3; ++k) sphere[k] += kUpdraftAt[k];
  DemoMovers::Place(world, kUpdraft, r, sphere);
  // Returned unwritten, because AddLeaf still has to link it to its parent and brothers.
  return r;
}

}  // namespace

// Parameter numbers are the block's first number plus the tunable's own: block 100 and n 3 write
// "PutParameter 103".
void AddTunables(std::ostream& script, int block) {
  script << "// The player's grab, carried fall and glide.\n";
  for (const Tunable& t : kTunables) script << "PutParameter " << block + t.n << " " << t.value << "\n";
}

// Puts the class name in the header in place of the object's own, while the record keeps the id it
// is added under. It has to run before the header is written; flags already set are kept.
void MakeCarriable(ObjectHeaderRecord& header) {
  header.name = Id(kCarriableClass);
  header.flags |= kAgentFromName;
}

std::vector<std::pair<int32_t, const char*>> Rows() {
  std::vector<std::pair<int32_t, const char*>> rows;
  for (const ClipSpec& c : kClips) rows.emplace_back(c.id, c.name);
  return rows;
}

void AddAnimations(BigFileWriter& w) {
  for (const ClipSpec& c : kClips) {
    // Three keys at the start, middle and end. PLAYER_CARRYSTART lasts 0.4 s, so at 0.2 s its hips
    // are at 0.7 and its bend at 0.5, and both end where they began.
    const float mid = c.duration / 2;
    w.AddRecord("Animation_K", c.name, {},
                DemoJumpAnimations::Clip(c.duration, c.loop, {{0, 1}, {mid, 1 - c.dip}, {c.duration, 1}},
                                         {{0, 0}, {mid, c.bend}, {c.duration, 0}}, c.arms));
  }
}

// Writes the leaf, then three more nodes after it as sons of `box`. `prev` is the son that comes
// before the leaf; just the leaf's side of that link is written here, so prev's own record is the
// caller's to link forward.
void AddLeaf(BigFileWriter& w, WorldRecord& world, const char* box, const char* prev) {
  // Drawn as a small cube of the crate's material; one box met by the world
  // queries, the sphere a carrier's collect sphere meets.
  const float h = kLeafHalf, radius = std::sqrt(3.0f) * h;
  const std::string meshName = std::string(kLeaf) + "_MESH", lodName = std::string(kLeaf) + "_LOD";
  MeshRecord mesh = MakeCubeMesh(h, {Id(DemoLedge::kCrateMaterial)});
  // Emptied before the mesh's header and record are written; the level of detail's box stands in
  // for them in world queries.
  mesh.faces.clear();
  mesh.nodes.clear();
  w.AddRawRecord(Id("Mesh_K"), Id(meshName), WriteObjectHeader(MeshHeader(mesh, Id(meshName))), WriteMeshRecord(mesh));
  ObjectHeaderRecord header;
  header.type = 5;
  header.sphere[3] = radius;
  LodRecord lod;
  LodBoxRecord cube;
  // Entries 12 to 14 hold the half sides and 15 the radius to a corner, sqrt(3) times the half
  // side. The header repeats the same sixteen values.
  for (int i = 0; i < 3; ++i) cube.box[12 + i] = h;
  cube.box[15] = radius;
  cube.flags = 0x3;
  for (int i = 0; i < 16; ++i) header.box[i] = cube.box[i];
  lod.boxes.push_back(cube);
  for (const char* name : {"DURL", "COLLECT", ""}) {
    LodSphereRecord s;
    s.sphere[3] = h;
    s.flags = *name ? 0 : 0x8000;
    s.name = *name ? Id(name) : 0;
    lod.spheres.push_back(s);
  }
  lod.levels.push_back(Id(meshName));
  lod.hasTree = true;
  lod.treeSphere[3] = h;
  MakeCarriable(header);
  w.AddRawRecord(Id("Lod_K"), Id(lodName), WriteObjectHeader(header), WriteLodRecord(lod));
  w.AddRecord("UserDefine_K", kLeafLines, {}, WriteUserDefine(kLeafKeywords));

  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = kLeafAt[k] - DemoLedge::kBoxAt[k];
    r.world[12 + k] = kLeafAt[k];
    r.invWorld[12 + k] = -kLeafAt[k];
  }
  r.object = Id(lodName);
  r.userDefine = Id(kLeafLines);
  r.parent = Id(box);
  r.prevBrother = Id(prev);
  // Links are name ids, so the leaf can name the updraft before that node's record is added.
  r.nextBrother = Id(kUpdraft);
  for (int k = 0; k < 3; ++k) r.sphere[k] = kLeafAt[k];
  r.sphere[3] = radius;
  // The end cells are one past the last cell touched, so a leaf within a single cell still covers
  // one column and one row.
  const int c0 = CellOf(kLeafAt[0] - radius), c1 = CellOf(kLeafAt[0] + radius) + 1;
  const int r0 = CellOf(kLeafAt[2] - radius), r1 = CellOf(kLeafAt[2] + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(kLeaf), c0, r0, c1, r1);
  r.displayRef = AddGridNode(world.display, Id(kLeaf), c0, r0, c1, r1);
  r.collisionRect[0] = r.displayRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = r.displayRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = r.displayRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = r.displayRect[3] = static_cast<int16_t>(r1);
  w.AddRecord("Node_K", kLeaf, {}, NodeRecordWriter::Write(r));

  // The updraft and the run's places, the last sons.
  NodeRecord updraft = Updraft(w, world), start = Son(kStartAt), leafStart = Son(kLeafStartAt);
  const char* names[] = {kLeaf, kUpdraft, kStart, kLeafStart};
  // Parallel to names. The leaf is already written, so its slot is null and the loop starts at 1;
  // its name is still needed as the updraft's previous brother. The last place gets no next
  // brother.
  NodeRecord* records[] = {nullptr, &updraft, &start, &leafStart};
  for (int i = 1; i < 4; ++i) {
    records[i]->parent = Id(box);
    records[i]->prevBrother = Id(names[i - 1]);
    if (i < 3) records[i]->nextBrother = Id(names[i + 1]);
    w.AddRecord("Node_K", names[i], {}, NodeRecordWriter::Write(*records[i]));
  }
}

// Gives the pad for frame f of the run, counted from the run's own start. Outside the presses and
// walks the pad stays neutral.
Pad PadAt(long f) {
  Pad p{};
  // B pressed for a few frames grabs, throws, grabs; the stick walks
  // north.
  constexpr long kPress = 4;
  for (long at : {kGrab, kThrow, kLeafGrab})
    if (f >= at && f < at + kPress) p.held = 0x0400;
  if ((f >= kWalkFrom && f < kWalkTo) || (f >= kLeafWalk && f < kLeafWalkTo)) {
    p.stickX = kNorthStick[0];
    p.stickY = kNorthStick[1];
  }
  return p;
}

// The places are named through the same constants as the nodes in AddLeaf, so a renamed node keeps
// its script line in step.
std::string ScriptText() {
  return DemoTextFile::Script(
      "// The carry run: the player put south of the crate, then on Box3's top\n"
      "// south of the leaf; a shot of the crate held. The DeltaTime lines (one\n"
      "// a frame) pace it.\n",
      {{0, std::string("GotoDummyName ") + kStart},
       {kShot, "ScreenShot"},
       {kAtLeaf, std::string("GotoDummyName ") + kLeafStart}});
}

std::string InputText() {
  // Frames before kRunStart are neutral, and later ones are shifted so that frame kRunStart + 5
  // plays frame 5 of PadAt.
  return DemoTextFile::Input(kRunStart + kRunFrames,
                             [](long f) { return f < kRunStart ? Pad{} : PadAt(f - kRunStart); });
}

bool WriteFiles(const std::string& root, std::string& error) {
  const std::filesystem::path base(root);
  // Stops at the first failure: when the script cannot be written the input is not tried, and when
  // the input fails the script has already been written.
  return DemoTextFile::Write(base / kScript, ScriptText(), error) &&
         DemoTextFile::Write(base / kInput, InputText(), error);
}

}  // namespace DemoCarry
