/*
 * Writes the grounds' records into the big file and builds the script and input of the run that
 * plays on them. AddNodes comes first in the data's path: it adds the slide material, turns boxes
 * into levels of detail, lists their nodes in the world's collision grid, then links and writes
 * all the sons at once. The clip table feeds both Rows and AddAnimations, so numbers and clips
 * agree. ScriptText and PadAt share the kAt frame constants, which keeps each placement in step
 * with its presses. Records refer to each other by ids made from their names, so a name must be
 * spelt the same on both sides.
 */
#include "tools/demodisc/DemoCreatureGround.h"

#include <cmath>
#include <filesystem>
#include <tuple>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/MaterialAnimRecordWriter.h"
#include "tools/bigfile/MaterialRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SurfaceRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMaterials.h"
#include "tools/demodisc/DemoHill.h"
#include "tools/demodisc/DemoJumpAnimations.h"

namespace DemoCreatureGround {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// The level's grids: 8 x 8 cells of 25 units from -100.
int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
  // Places outside the grid fall into its border cells, so a sphere that overhangs the level still
  // gets valid cells.
  return c < 0 ? 0 : (c > 7 ? 7 : c);
}

// A son of the parent at the origin: its local place is its world place.
NodeRecord At(const float at[3]) {
  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = r.world[12 + k] = at[k];
    // Negating the place inverts the matrix only because the node is neither turned nor scaled.
    r.invWorld[12 + k] = -at[k];
  }
  return r;
}

// Lists the node in the collision grid under its world sphere.
void List(WorldRecord& world, const char* name, NodeRecord& r, const float at[3], float radius) {
  // Fills the sphere and the grid fields of r itself, so it has to run before r is copied into the
  // list of sons or written.
  r.sphere[0] = at[0];
  r.sphere[1] = at[1];
  r.sphere[2] = at[2];
  r.sphere[3] = radius;
  // The end cells are one past the last one touched. The skid patch at x 60 with a radius of about
  // 11.8 spans 48.2 to 71.8, cells 5 and 6, which gives c0 = 5 and c1 = 7.
  const int c0 = CellOf(at[0] - radius), c1 = CellOf(at[0] + radius) + 1;
  const int r0 = CellOf(at[2] - radius), r1 = CellOf(at[2] + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(name), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
}

LodBoxRecord Box(const float centre[3], const float half[3], uint32_t flags) {
  LodBoxRecord b;
  for (int i = 0; i < 3; ++i) {
    // The centre goes into entries 3, 7 and 11, the half sides into 12 to 14 and the half diagonal
    // into 15; AddBoxes reads the centre and the diagonal back from the same places.
    b.box[i * 4 + 3] = centre[i];
    b.box[12 + i] = half[i];
  }
  b.box[15] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
  b.flags = flags;
  return b;
}

// A level of detail of boxes, with a bounding sphere round its origin that
// holds them; returns the sphere's radius.
float AddBoxes(BigFileWriter& w, const std::string& name, const std::vector<LodBoxRecord>& boxes) {
  LodRecord lod;
  float reach = 0.0f;
  for (const LodBoxRecord& b : boxes) {
    lod.boxes.push_back(b);
    const float c = std::sqrt(b.box[3] * b.box[3] + b.box[7] * b.box[7] + b.box[11] * b.box[11]);
    // A box reaches no further than its centre's distance plus its half diagonal. For the wall,
    // the face alone gives about 4.47, but the cap, 1.95 up with a half diagonal of about 4.0,
    // raises the radius to about 5.95.
    reach = std::fmax(reach, c + b.box[15]);
  }
  ObjectHeaderRecord h;
  h.name = Id(name);
  h.type = 5;
  h.sphere[3] = reach;
  w.AddRawRecord(Id("Lod_K"), Id(name), WriteObjectHeader(h), WriteLodRecord(lod));
  return reach;
}

void AddSlideMaterial(BigFileWriter& w) {
  MaterialRecord m;
  // Pale blue ice, with the hill's flags and the slide's ground kind.
  m.color[0] = 0.7f, m.color[1] = 0.85f, m.color[2] = 1.0f;
  m.wordA = kSlideFlags;
  // Only the texture's name is given here; the texture itself is not added by this function.
  m.links[0] = "TEX_STONE";
  for (float& c : m.color2) c = DemoMaterials::kLevelEmissive;
  w.AddRecord("Material_K", kSlideMaterial, MaterialRecordWriter::Links(m), MaterialRecordWriter::Write(m));
  MaterialAnimRecord anim;
  anim.target = kSlideMaterial;
  w.AddRecord("MaterialAnim_K", kSlideAnim, MaterialAnimRecordWriter::Links(anim),
              MaterialAnimRecordWriter::Write(anim));
}

// One clip: its number, name, length, whether it loops, the hips' dip and
// the back's bend at mid-clip, and the arms' raise.
struct ClipSpec {
  int32_t id;
  const char* name;
  float duration;
  bool loop;
  // Dip is taken off a hip height of 1, so 0.2 lowers the hips to 0.8 at mid-clip and -0.05 lifts
  // them to 1.05.
  float dip, bend, arms;
};
constexpr ClipSpec kClips[] = {
    {125, "PLAYER_WALLCLING", 1.0f, true, 0.0f, -0.1f, 2.6f},
    {126, "PLAYER_WALLDOWN", 0.6f, true, 0.05f, -0.15f, 2.2f},
    {127, "PLAYER_WALLUP", 0.6f, true, -0.05f, -0.1f, 2.9f},
    {128, "PLAYER_WALLLEFT", 0.6f, true, 0.0f, -0.2f, 2.4f},
    {129, "PLAYER_WALLRIGHT", 0.6f, true, 0.0f, -0.2f, 2.4f},
    {130, "PLAYER_WALLUPRIGHT", 0.6f, true, -0.05f, -0.15f, 2.8f},
    {131, "PLAYER_WALLUPLEFT", 0.6f, true, -0.05f, -0.15f, 2.8f},
    {132, "PLAYER_WALLDOWNRIGHT", 0.6f, true, 0.05f, -0.2f, 2.3f},
    {133, "PLAYER_WALLDOWNLEFT", 0.6f, true, 0.05f, -0.2f, 2.3f},
    {134, "PLAYER_WALLGETUP", 1.0f, false, -0.15f, 0.6f, 1.5f},
    {135, "PLAYER_WALLGETDOWN", 0.4f, false, 0.15f, 0.3f, 1.0f},
    {156, "PLAYER_SLIDE", 1.0f, true, 0.2f, 0.3f, 0.8f},
    {157, "PLAYER_SLIDEBRAKE", 1.0f, true, 0.3f, -0.3f, 0.5f},
    {158, "PLAYER_SLIDEDASH", 1.0f, true, 0.25f, 0.6f, 0.2f},
    {159, "PLAYER_SLIDEDASHSLOW", 1.0f, true, 0.2f, 0.5f, 0.4f},
    {160, "PLAYER_SLIDELEFT", 1.0f, true, 0.2f, 0.3f, 1.2f},
    {161, "PLAYER_SLIDEDASHLEFT", 1.0f, true, 0.25f, 0.6f, 1.0f},
    {162, "PLAYER_SLIDERIGHT", 1.0f, true, 0.2f, 0.3f, 1.2f},
    {163, "PLAYER_SLIDEDASHRIGHT", 1.0f, true, 0.25f, 0.6f, 1.0f},
    {164, "PLAYER_SLIDESTART", 0.4f, false, 0.1f, 0.2f, 0.6f},
    {165, "PLAYER_SLIDEJUMP", 0.4f, false, -0.1f, 0.3f, 1.4f},
    {166, "PLAYER_SLIDEOFFDASH", 0.4f, false, -0.05f, 0.5f, 1.6f},
    {167, "PLAYER_SLIDEOFF", 0.4f, false, -0.05f, 0.2f, 1.8f},
    {168, "PLAYER_SLIDEOFFBRAKE", 0.4f, false, 0.0f, -0.2f, 1.8f},
    {169, "PLAYER_SLIDENEARLAND", 0.3f, false, 0.05f, 0.3f, 1.0f},
    {170, "PLAYER_SLIDELAND", 0.3f, false, 0.2f, 0.35f, 0.5f},
    {171, "PLAYER_SLIDEIMPACT", 0.4f, false, 0.1f, -0.5f, 1.6f},
    {236, "PLAYER_SKIDSTAND", 1.0f, true, 0.1f, 0.1f, 1.0f},
    {237, "PLAYER_SKIDPUSH", 0.6f, true, 0.15f, 0.4f, 0.6f},
    {238, "PLAYER_SKIDJUMP", 0.5f, false, -0.1f, 0.3f, 1.4f},
    {239, "PLAYER_SKIDLAND", 0.3f, false, 0.15f, 0.3f, 0.6f},
    {240, "PLAYER_SKIDDJUMP", 0.5f, false, -0.1f, 0.7f, 2.0f},
    {241, "PLAYER_SKIDDLAND", 0.3f, false, 0.15f, 0.4f, 0.6f},
    {242, "PLAYER_STUCK", 1.0f, true, 0.15f, 0.2f, 0.3f},
    {243, "PLAYER_WADE", 0.8f, true, 0.1f, 0.3f, 0.5f},
    {244, "PLAYER_JUMPTRY", 0.5f, false, 0.05f, 0.4f, 2.2f},
};

constexpr uint32_t kA = 0x0800;

}  // namespace

// There is no upper limit, so a hill with more patches a side would turn the further ones into
// slide ground too.
bool IsSlidePatch(int px, int pz) { return px >= 2 && pz >= 2; }

// The ranges include their first frame and leave out their last. Nothing is held before frame 290,
// so the slide runs without input.
Pad PadAt(long t) {
  const auto within = [t](long from, long to) { return t >= from && t < to; };
  Pad p{};
  // Each placement holds the player still for a moment (about 36 frames).
  // Skid: a push, then a jump.
  if (within(kAtSkid + 40, kAtSkid + 70)) p.stickY = 1.0f;
  // Frames 335 to 338, after the push has ended at 320.
  if (within(kAtSkid + 85, kAtSkid + 89)) p.held = kA;
  // Sticky ground: a wade with a jump in it.
  if (within(kAtSticky + 40, kAtSticky + 80)) p.stickY = 1.0f;
  // Lies inside the stick's range, so the jump is tried while wading.
  if (within(kAtSticky + 60, kAtSticky + 63)) p.held = kA;
  // The wall: the use button held, the stick up until the top is passed.
  if (within(kAtClimb + 38, kAtClimb + 200)) p.held = kA;
  // The stick goes up four frames after the button and is let go 50 frames before it, so the
  // button covers the whole climb.
  if (within(kAtClimb + 42, kAtClimb + 150)) p.stickY = 1.0f;
  return p;
}

void AddTunables(std::ostream& script, int block) {
  script << "// The player's slide, skid and sticky walk.\n";
  // The sum is made before it is printed: with a block of 1000, the tunable 150 gives
  // "PutParameter 1150 30".
  for (const Tunable& t : kTunables) script << "PutParameter " << block + t.n << " " << t.value << "\n";
}

std::vector<std::pair<int32_t, const char*>> Rows() {
  std::vector<std::pair<int32_t, const char*>> rows;
  for (const ClipSpec& c : kClips) rows.emplace_back(c.id, c.name);
  return rows;
}

void AddAnimations(BigFileWriter& w) {
  for (const ClipSpec& c : kClips) {
    // Three keys, at the start, middle and end. The first and last are equal, so a looping clip
    // joins without a jump: PLAYER_SLIDE has its hips at 1, 0.8, 1 and its back at 0, 0.3, 0.
    const float mid = c.duration / 2;
    w.AddRecord("Animation_K", c.name, {},
                DemoJumpAnimations::Clip(c.duration, c.loop, {{0, 1}, {mid, 1 - c.dip}, {c.duration, 1}},
                                         {{0, 0}, {mid, c.bend}, {c.duration, 0}}, c.arms));
  }
}

// The parent's name passed in is ignored: the sons point at kParent, so parentRecord must be that
// node's record. It only gets its first son here and is not written, so the caller has to write it
// afterwards, or the link is lost.
void AddNodes(BigFileWriter& w, WorldRecord& world, const char*, NodeRecord& parentRecord) {
  AddSlideMaterial(w);
  struct Son {
    const char* name;
    NodeRecord record;
  };
  std::vector<Son> sons;

  // The patches: one box each, its top kPatchTop above the slab.
  for (const auto& [name, at, half, flags] :
       {std::tuple{kSkidPatch, kSkidAt, kSkidHalf, kSkidFlags}, std::tuple{kStickyPatch, kStickyAt, kStickyHalf, kStickyFlags}}) {
    // The box is 1 high and mostly sunk: its centre at -0.48 puts it from -0.98 to 0.02, so only a
    // thin step shows above the slab.
    const float centre[3] = {0, kPatchTop - 0.5f, 0}, sides[3] = {half, 0.5f, half};
    const std::string object = std::string(name) + "_LOD";
    const float reach = AddBoxes(w, object, {Box(centre, sides, flags)});
    NodeRecord r = At(at);
    r.object = Id(object);
    List(world, name, r, at, reach);
    sons.push_back({name, r});
  }

  // The face and its cap, one level of detail round the face's centre.
  const float faceCentre[3] = {0, 0, 0};
  // Sets the cap's top flush with the face's: 1.95 above the node, which is 3.9 to 4.0 in the
  // world.
  const float capCentre[3] = {0, kFaceHalf[1] - kCapHalfHeight, 0};
  const float capHalf[3] = {kFaceHalf[0], kCapHalfHeight, kFaceHalf[2]};
  const std::string faceObject = std::string(kClimbFace) + "_LOD";
  const float faceReach =
      AddBoxes(w, faceObject, {Box(faceCentre, kFaceHalf, kFaceFlags), Box(capCentre, capHalf, kCapFlags)});
  NodeRecord face = At(kFaceAt);
  face.object = Id(faceObject);
  List(world, kClimbFace, face, kFaceAt, faceReach);
  sons.push_back({kClimbFace, face});

  // The places: on the slope, a little above its height field; on the
  // patches; facing the wall's face (+z).
  const float x = kSlideStartXZ[0], z = kSlideStartXZ[1];
  // The height is read at the place's own x and z, so the start stays on the slope if
  // kSlideStartXZ moves.
  const float slide[3] = {x, DemoHill::Grid().height(x, z) + 0.1f, z};
  const float skid[3] = {kSkidAt[0], kPatchTop, kSkidAt[2]};
  const float sticky[3] = {kStickyAt[0], kPatchTop, kStickyAt[2]};
  // The places have no object and are not listed in the collision grid; they are bare nodes that
  // the script names.
  sons.push_back({kSlideStart, At(slide)});
  sons.push_back({kSkidStart, At(skid)});
  sons.push_back({kStickyStart, At(sticky)});
  sons.push_back({kClimbStart, At(kClimbStartAt)});

  parentRecord.headSon = Id(sons.front().name);
  // Writing waits until the list is complete, since each record needs the names of both its
  // neighbours. The first son keeps no previous brother and the last no next one.
  for (std::size_t i = 0; i < sons.size(); ++i) {
    NodeRecord& r = sons[i].record;
    r.parent = Id(kParent);
    if (i > 0) r.prevBrother = Id(sons[i - 1].name);
    if (i + 1 < sons.size()) r.nextBrother = Id(sons[i + 1].name);
    w.AddRecord("Node_K", sons[i].name, {}, NodeRecordWriter::Write(r));
  }
}

std::string ScriptText() {
  const auto put = [](const char* place) { return std::string("GotoDummyName ") + place; };
  // Each entry is a frame from the script's start and the line to run there. The slide comes at
  // frame 0; a place's name must be that of a node written by AddNodes.
  return DemoTextFile::Script(
      "// The ground states' run: the player put on each ground in turn, the\n"
      "// DeltaTime lines (one a frame) leaving it time there.\n",
      {{0, put(kSlideStart)}, {kAtSkid, put(kSkidStart)}, {kAtSticky, put(kStickyStart)}, {kAtClimb, put(kClimbStart)}});
}

std::string InputText() {
  // PadAt counts from the run's start, so kRunStart is taken off: the first push, its frame 290,
  // lands at kRunStart + 290 in the file.
  return DemoTextFile::Input(kRunStart + kRunFrames,
                             [](long f) { return f < kRunStart ? Pad{} : PadAt(f - kRunStart); });
}

bool WriteFiles(const std::string& root, std::string& error) {
  const std::filesystem::path base(root);
  // If the script fails, the input is not tried and error keeps the first failure; if only the
  // input fails, the script stays written.
  return DemoTextFile::Write(base / kScript, ScriptText(), error) &&
         DemoTextFile::Write(base / kInput, InputText(), error);
}

}  // namespace DemoCreatureGround
