#include "tools/demodisc/DemoFragments.h"

#include <cmath>
#include <string>

#include "tools/bigfile/AnimFrameRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoLights.h"
#include "tools/demodisc/DemoMeshes.h"
#include "tools/demodisc/DemoPaths.h"

namespace DemoFragments {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// The level's grids are 8 x 8 cells of 25 units from -100.
int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
  return c < 0 ? 0 : (c > 7 ? 7 : c);
}

// A node at a world place under a parent at parentAt.
NodeRecord Under(const char* parent, const float parentAt[3], const float at[3]) {
  NodeRecord r;
  r.parent = Id(parent);
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = at[k] - parentAt[k];
    r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -at[k];
  }
  return r;
}

}  // namespace

void AddNodes(BigFileWriter& w, WorldRecord& world, const char* parent, const float parentAt[3],
              NodeRecord& parentRecord) {
  parentRecord.headSon = Id(kDoorNode);

  // The door: the wall slab, in both grids around the reach of its swing.
  NodeRecord door = Under(parent, parentAt, kDoorAt);
  door.object = Id(DemoMeshes::kWall);
  door.nextBrother = Id(kCartNode);
  const float radius = std::sqrt(DemoMeshes::kWallHalf[0] * DemoMeshes::kWallHalf[0] +
                                 DemoMeshes::kWallHalf[1] * DemoMeshes::kWallHalf[1] +
                                 DemoMeshes::kWallHalf[2] * DemoMeshes::kWallHalf[2]);
  const int c0 = CellOf(kDoorAt[0] - radius), c1 = CellOf(kDoorAt[0] + radius) + 1;
  const int r0 = CellOf(kDoorAt[2] - radius), r1 = CellOf(kDoorAt[2] + radius) + 1;
  for (int k = 0; k < 3; ++k) door.sphere[k] = kDoorAt[k];
  door.sphere[3] = radius;
  door.collisionRef = AddGridNode(world.collision, Id(kDoorNode), c0, r0, c1, r1);
  door.displayRef = AddGridNode(world.display, Id(kDoorNode), c0, r0, c1, r1);
  const int16_t rect[4] = {static_cast<int16_t>(c0), static_cast<int16_t>(r0), static_cast<int16_t>(c1),
                           static_cast<int16_t>(r1)};
  for (int i = 0; i < 4; ++i) door.collisionRect[i] = door.displayRect[i] = rect[i];
  w.AddRecord("Node_K", kDoorNode, {}, NodeRecordWriter::Write(door));

  // The cart: a bare marker the path carries along; it takes part in no
  // collision.
  const float start[3] = {-40.0f, 0.0f, -40.0f};
  NodeRecord cart = Under(parent, parentAt, start);
  cart.flags = 0;
  cart.prevBrother = Id(kDoorNode);
  w.AddRecord("Node_K", kCartNode, {}, NodeRecordWriter::Write(cart));
}

void AddFragments(BigFileWriter& w, WorldRecord& world) {
  // The door: play once, no restart, a quarter turn about y.
  AnimFrameRecord door;
  door.node = Id(kDoorNode);
  door.length = kDoorTime;
  door.flags = AnimFrameRecord::PLAY_ONCE | AnimFrameRecord::NO_RESTART;
  KeyRotRecord shut, open;
  shut.time = 0;
  open.time = kDoorTime;
  const float half = kDoorTurn * 3.14159265f / 360.0f;
  open.q[1] = static_cast<int16_t>(std::sin(half) * 2000.0f + 0.5f);
  open.q[3] = static_cast<int16_t>(std::cos(half) * 2000.0f + 0.5f);
  door.rotation = {shut, open};
  w.AddRecord("AnimFrame_K", kDoor, {}, WriteAnimFrameRecord(door));

  // The lamp: a looping colour cycle from the start of the level.
  AnimFrameRecord lamp;
  lamp.node = Id(DemoLights::kLamp);
  lamp.length = kLampPeriod;
  // Stored playing, so that it runs from the level's load, and again from 0
  // after every reset of the game.
  const uint16_t running = AnimFrameRecord::PLAYING | AnimFrameRecord::ENABLED | AnimFrameRecord::START_STOP;
  lamp.flags = AnimFrameRecord::START_AT_RESET | running;
  lamp.color = {{0.0f, {1, 1, 1}}, {kLampPeriod / 2, {kLampLow[0], kLampLow[1], kLampLow[2]}}, {kLampPeriod, {1, 1, 1}}};
  w.AddRecord("AnimFrame_K", kLampPulse, {}, WriteAnimFrameRecord(lamp));

  // The cart: one lap of the path per period, looking ahead along it and
  // kept level.
  AnimFrameRecord cart;
  cart.node = Id(kCartNode);
  cart.length = kCartLap;
  cart.flags = AnimFrameRecord::START_AT_RESET | running;
  KeyFloatCompRecord from, to;
  from.time = 0;
  to.time = kCartLap;
  to.value = 4096;
  from.in = from.out = to.in = to.out = 4096;
  cart.progress = {from, to};
  FollowKeyRecord follow;
  follow.spline = Id(DemoPaths::kPath);
  follow.lock[1] = 1.0f;
  follow.lookAhead = kCartLookAhead;
  follow.orient = 1;
  cart.follow = {follow};
  w.AddRecord("AnimFrame_K", kCart, {}, WriteAnimFrameRecord(cart));

  world.anims.insert(world.anims.end(), {Id(kDoor), Id(kLampPulse), Id(kCart)});
}

}  // namespace DemoFragments
