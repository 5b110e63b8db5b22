/*
 * Builds the records of the pads, pole, ball and marker nodes under one group node, and the script
 * lines and scripted input that exercise them. AddNodes gathers the group's sons in a list,
 * filling each in before it goes in, and links and writes them once the list is complete. Nodes
 * that carry a box are also entered in the world's collision grid, which is why the world record
 * is passed in and changed. WriteInput works apart from this and shares only the constants of the
 * header.
 */
#include "tools/demodisc/DemoSupports.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SplineRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoTextFile.h"

namespace DemoSupports {

namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// The grid is eight cells a side, each 25 units wide, starting at -100: 45 gives 145 / 25 = 5.8,
// so cell 5. Positions outside -100 to 100 are clamped to the border cells, so the result is a
// valid index from 0 to 7.
int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
  return c < 0 ? 0 : (c > 7 ? 7 : c);
}

// The position given is in world space. With a parent position the translation becomes relative to
// it while the world matrix stays absolute: DESTINATION under the catapult gets (-15, 2.05, 0). No
// node here is rotated, so negating the position is enough for the inverse.
NodeRecord At(const float at[3], const float parentAt[3] = nullptr) {
  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = at[k] - (parentAt ? parentAt[k] : 0.0f);
    r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -at[k];
  }
  return r;
}

// Enters the node in the collision grid and keeps the returned reference and rectangle in its
// record. Call it before the record is copied or written, since it changes r.
void List(WorldRecord& world, const char* name, NodeRecord& r, const float at[3], float radius) {
  for (int k = 0; k < 3; ++k) r.sphere[k] = at[k];
  r.sphere[3] = radius;
  // The end cells are one past the last one covered. Bumper1 with reach 1.9 spans x 43.1 to 46.9
  // and z 18.1 to 21.9, which gives columns 5 to 6 and rows 4 to 5, a single cell.
  const int c0 = CellOf(at[0] - radius), c1 = CellOf(at[0] + radius) + 1;
  const int r0 = CellOf(at[2] - radius), r1 = CellOf(at[2] + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(name), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
}

// A level of detail of one box round its origin whose object name makes the
// node's agent of that class; returns its reach.
float AddAgentBox(BigFileWriter& w, const char* object, const float centre[3], const float half[3]) {
  LodRecord lod;
  LodBoxRecord b;
  for (int i = 0; i < 3; ++i) {
    // The centre goes in elements 3, 7 and 11 of the box matrix, the half sizes in 12 to 14 and
    // the half diagonal in 15.
    b.box[i * 4 + 3] = centre[i];
    b.box[12 + i] = half[i];
  }
  b.box[15] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
  b.flags = 0x3;
  lod.boxes.push_back(b);
  // Centre distance plus half diagonal bounds the box from the node's origin, whichever way the
  // box is offset. For a pad that is 0.4 + 1.5 = 1.9.
  const float reach = std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]) + b.box[15];
  ObjectHeaderRecord h;
  h.name = Id(object);
  h.type = 5;
  h.flags |= DemoCreatures::kAgentOfObjectClass;
  h.sphere[3] = reach;
  w.AddRawRecord(Id("Lod_K"), Id(object), WriteObjectHeader(h), WriteLodRecord(lod));
  return reach;
}

// A spline object that is in neither grid and draws nothing.
std::vector<uint8_t> SplineHeader(const std::string& name) {
  ObjectHeaderRecord h;
  h.name = Id(name);
  h.type = 2;
  // Comes to 0xFFE1C. Bits 0x4 and 0x8 are the pair that keeps an object out of the display and
  // collision grids.
  h.flags = (0xFFE30u & ~0x20u) | 0x4u | 0x8u;
  return WriteObjectHeader(h);
}

}  // namespace

// Each tunable is written at the block's marker index plus its number, so number 16 of a block at
// 10100 becomes entry 10116.
void AddTunables(std::ostream& script, int block) {
  for (const Tunable& t : kTunables) script << "PutParameter " << block + t.n << " " << t.value << "\n";
}

// Sets only headSon in groupRecord and does not write that record, so the caller must write it
// after this call.
void AddNodes(BigFileWriter& w, WorldRecord& world, const char* group, NodeRecord& groupRecord) {
  struct Son {
    const char* name;
    NodeRecord record;
  };
  std::vector<Son> sons;
  // Stores the text as its own record, named after the node with "_LINES" added, and returns the
  // id that the node's userDefine refers to.
  const auto lines = [&w](const char* name, const char* text) {
    const std::string id = std::string(name) + "_LINES";
    w.AddRecord("UserDefine_K", id, {}, WriteUserDefine(text));
    return Id(id);
  };

  NodeRecord point = At(kJumpPointAt);
  point.userDefine = lines(kJumpPoint, "POINTJUMP");
  sons.push_back({kJumpPoint, point});

  // The pads: one box each, top kPadTop above the slab, sharing the object.
  const float padCentre[3] = {0, kPadTop - 0.5f, 0}, padHalf[3] = {kPadHalf, 0.5f, kPadHalf};
  // Called once for both pads, as the object record is filed under its own name and the two nodes
  // merely refer to it.
  const float padReach = AddAgentBox(w, "IT_Bumper", padCentre, padHalf);
  NodeRecord bumper = At(kBumperAt);
  bumper.object = Id("IT_Bumper");
  bumper.userDefine = lines(kBumper, kBumperLines);
  List(world, kBumper, bumper, kBumperAt, padReach);
  // The list holds copies, so a change made to bumper after this point would not reach the written
  // record.
  sons.push_back({kBumper, bumper});
  NodeRecord catapult = At(kCatapultAt);
  catapult.object = Id("IT_Bumper");
  catapult.userDefine = lines(kCatapult, kCatapultLines);
  catapult.headSon = Id(kDestination);
  List(world, kCatapult, catapult, kCatapultAt, padReach);
  sons.push_back({kCatapult, catapult});
  // A son of the catapult and not of the group, so it stays out of the list and is written at
  // once, with no brothers.
  NodeRecord destination = At(kDestinationAt, kCatapultAt);
  destination.parent = Id(kCatapult);
  w.AddRecord("Node_K", kDestination, {}, NodeRecordWriter::Write(destination));

  // The pole: a straight spline between its ends.
  SplineRecord spline;
  spline.points = {{kPoleFrom[0], kPoleFrom[1], kPoleFrom[2]}, {kPoleTo[0], kPoleTo[1], kPoleTo[2]}};
  std::array<float, 3> c1, c2;
  for (int k = 0; k < 3; ++k) {
    // Inner control points at one and two thirds of the way, x -5.33 and -4.67 here, keep a cubic
    // Bezier segment straight and evenly paced.
    c1[k] = kPoleFrom[k] + (kPoleTo[k] - kPoleFrom[k]) / 3.0f;
    c2[k] = kPoleFrom[k] + 2.0f * (kPoleTo[k] - kPoleFrom[k]) / 3.0f;
  }
  spline.AddSegment(0, 1, c1, c2);
  const std::string poleObject = std::string(kPole) + "_SPL";
  w.AddRawRecord(Id("Spline_K"), Id(poleObject), SplineHeader(poleObject),
                 SplineRecordWriter::Write(spline));
  const float origin[3] = {0, 0, 0};
  // The spline's points are already world positions, so the node stays at the origin; placing it
  // at the pole would count the offset twice.
  NodeRecord pole = At(origin);
  pole.object = Id(poleObject);
  pole.userDefine = lines(kPole, kPoleLines);
  sons.push_back({kPole, pole});

  // The spot the dash run puts the player on, east of the catapult.
  sons.push_back({kCatapultStart, At(kCatapultStartAt)});

  // The ball: a box round its centre.
  const float ballCentre[3] = {0, 0, 0}, ballHalf[3] = {kBallRadius, kBallRadius, kBallRadius};
  const float ballReach = AddAgentBox(w, "IT_BallWalk_G", ballCentre, ballHalf);
  NodeRecord ball = At(kBallAt);
  ball.object = Id("IT_BallWalk_G");
  ball.userDefine = lines(kBall, kBallLines);
  List(world, kBall, ball, kBallAt, ballReach);
  sons.push_back({kBall, ball});

  // The brother chain follows the order of the list: the first son has no previous brother, the
  // last no next one.
  groupRecord.headSon = Id(sons.front().name);
  for (std::size_t i = 0; i < sons.size(); ++i) {
    NodeRecord& r = sons[i].record;
    r.parent = Id(group);
    if (i > 0) r.prevBrother = Id(sons[i - 1].name);
    if (i + 1 < sons.size()) r.nextBrother = Id(sons[i + 1].name);
    w.AddRecord("Node_K", sons[i].name, {}, NodeRecordWriter::Write(r));
  }
}

bool WriteInput(const std::string& root, std::string& error) {
  // Input takes a plain function pointer, so this lambda can't capture anything; it reads only
  // constants.
  const std::string input = DemoTextFile::Input(kInputFrames, [](long f) {
    constexpr uint32_t kA = 0x0800, kZ = 0x2000;
    // Counted from kPlayStart, the dash covers frames 40 to 129, the walk 174 to 233 and the press
    // 274 to 283. The windows don't overlap, so the order of the choices below doesn't matter.
    const bool dash = f >= kDashFrom && f < kDashFrom + kDashFrames;
    const bool walk = f >= kWalkFrom && f < kWalkFrom + kWalkFrames;
    const bool use = f >= kUseFrom && f < kUseFrom + kUseFrames;
    DemoTextFile::Pad p;
    p.held = dash ? kZ : (use ? kA : 0u);
    p.stickX = walk ? kWalkStick[0] : 0.0f;
    p.stickY = dash ? 1.0f : (walk ? kWalkStick[1] : 0.0f);
    return p;
  });
  // The put is at script frame 150 and the shot at 274 - 4 + 99 = 369, so 150 DeltaTime lines
  // precede the first and 218 lie between the two.
  const std::string script = DemoTextFile::Script(
      "// The dash run's script: the player put east of the catapult after its\n"
      "// dash, then the shot at the catapult's throw's apex, the DeltaTime\n"
      "// lines (one a frame) pacing it.\n",
      {{kPutAt, std::string("GotoDummyName ") + kCatapultStart}, {kShotAt, "ScreenShot"}});
  const std::filesystem::path base(root);
  return DemoTextFile::Write(base / kDashInput, input, error) && DemoTextFile::Write(base / kDashScript, script, error);
}

}  // namespace DemoSupports
