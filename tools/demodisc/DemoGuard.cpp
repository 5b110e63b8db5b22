/*
 * Writes two joined walkways and a guard with its spawn point as records under one group node.
 * AddGuard chains the walkways and the spawn point as brothers, hangs the guard under the spawn
 * point and enters only the guard in the collision grid. Links are made from name ids, so a record
 * may name one that is written later. The group's record and the world are changed in memory only,
 * so the caller must write them after this.
 */
#include "tools/demodisc/DemoGuard.h"

#include <array>
#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SplineRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoMovers.h"

namespace DemoGuard {
namespace {

// The demo level's grids: 8 x 8 cells of 25 units from -100.
constexpr float kHalf = 100.0f;
constexpr int kCells = 8;

int CellOf(float v) {
  // Each cell is 200 / 8 = 25 wide. The guard's x of 49.5 gives 149.5 / 25 = 5.98, cell 5, just
  // short of the border at 50 where cell 6 begins.
  const int c = static_cast<int>(std::floor((v + kHalf) / (2 * kHalf / kCells)));
  return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
}

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// A node at the world point under a parent at the origin.
NodeRecord Placed(const float* at, const char* parent) {
  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = at[k];
    r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -at[k];
  }
  r.parent = Id(parent);
  r.flags = 0;
  return r;
}

// A straight walkway from a to b with its lines, on a node at the origin.
void AddWalkway(BigFileWriter& w, const char* name, const float a[3], const float b[3], const char* lines,
                NodeRecord r) {
  SplineRecord spline;
  spline.points = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
  std::array<float, 3> c1, c2;
  for (int k = 0; k < 3; ++k) {
    // The inner points lie at one and two thirds of the way, which keeps the curve on the straight
    // line: from x = 50 to 54 they are at 51.33 and 52.67.
    c1[k] = a[k] + (b[k] - a[k]) / 3.0f;
    c2[k] = a[k] + 2.0f * (b[k] - a[k]) / 3.0f;
  }
  spline.AddSegment(0, 1, c1, c2);
  const std::string object = std::string(name) + "_SPL", text = std::string(name) + "_LINES";
  // In neither grid, drawing nothing.
  ObjectHeaderRecord h;
  h.name = Id(object);
  h.type = 2;
  // The expression comes to 0xFFE1C: 0x20 is taken out, 0x4 and 0x8 are put in.
  h.flags = (0xFFE30u & ~0x20u) | 0x4u | 0x8u;
  w.AddRawRecord(Id("Spline_K"), Id(object), WriteObjectHeader(h), SplineRecordWriter::Write(spline));
  w.AddRecord("UserDefine_K", text, {}, WriteUserDefine(lines));
  r.object = Id(object);
  r.userDefine = Id(text);
  w.AddRecord("Node_K", name, {}, NodeRecordWriter::Write(r));
}

}  // namespace

void AddGuard(BigFileWriter& w, WorldRecord& world, const char* group, NodeRecord& groupRecord) {
  const float origin[3] = {0, 0, 0};
  NodeRecord first = Placed(origin, group);
  first.nextBrother = Id(kWander2);
  // The record is passed by value and written inside the call, so its parent and brother links
  // have to be complete by now.
  AddWalkway(w, kWander1, kWander1From, kWander1To, kWander1Lines, first);
  NodeRecord second = Placed(origin, group);
  second.prevBrother = Id(kWander1);
  second.nextBrother = Id(kGuardSpawn);
  AddWalkway(w, kWander2, kWander1To, kWander2To, kWander2Lines, second);

  const std::string text = std::string(kGuardSpawn) + "_LINES";
  w.AddRecord("UserDefine_K", text, {}, WriteUserDefine(kGuardLines));
  NodeRecord spawn = Placed(kGuardAt, group);
  spawn.userDefine = Id(text);
  spawn.headSon = Id(kGuard);
  spawn.prevBrother = Id(kWander2);
  w.AddRecord("Node_K", kGuardSpawn, {}, NodeRecordWriter::Write(spawn));

  // The guard's body is CREATURE01's level of detail, in the collision grid
  // under its body sphere.
  const float radius = DemoMovers::kBodyHeight + DemoMovers::kBodyRadius;
  // The spawn point already stands at the guard's place, so the guard's own translation is left
  // alone and only its world matrices and sphere take the position. Setting the translation too
  // would count the offset twice.
  NodeRecord r;
  r.parent = Id(kGuardSpawn);
  for (int k = 0; k < 3; ++k) {
    r.world[12 + k] = kGuardAt[k];
    r.invWorld[12 + k] = -kGuardAt[k];
    r.sphere[k] = kGuardAt[k];
  }
  r.sphere[1] += DemoMovers::kBodyHeight;
  r.sphere[3] = radius;
  r.object = Id(DemoCreatures::kCreatureObject);
  // The upper bounds are one past the last cell touched, because the sphere may straddle a border.
  const int c0 = CellOf(kGuardAt[0] - radius), c1 = CellOf(kGuardAt[0] + radius) + 1;
  const int r0 = CellOf(kGuardAt[2] - radius), r1 = CellOf(kGuardAt[2] + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(kGuard), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
  w.AddRecord("Node_K", kGuard, {}, NodeRecordWriter::Write(r));
  groupRecord.headSon = Id(kWander1);
}

}  // namespace DemoGuard
