#include "tools/demodisc/DemoCreatures.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMovers.h"

namespace DemoCreatures {
namespace {

// The demo level's grids: 8 x 8 cells of 25 units from -100.
constexpr float kHalf = 100.0f;
constexpr int kCells = 8;

int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + kHalf) / (2 * kHalf / kCells)));
  return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
}

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

}  // namespace

void AddCreatures(BigFileWriter& w, WorldRecord& world, const char* box, NodeRecord& boxRecord) {
  const float radius = DemoMovers::kBodyHeight + DemoMovers::kBodyRadius;
  ObjectHeaderRecord header;
  header.name = Id(kCreatureObject);
  header.type = 5;
  // The game makes the node's agent of the class named after the object.
  header.flags |= kAgentOfObjectClass;
  header.sphere[1] = DemoMovers::kBodyHeight;
  header.sphere[3] = radius;
  LodRecord lod;
  DemoMovers::AddPlayerBody(lod);
  w.AddRawRecord(Id("Lod_K"), Id(kCreatureObject), WriteObjectHeader(header), WriteLodRecord(lod));

  const float* at = kCreatureAt;
  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = at[k] - kBoxAt[k];
    r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -at[k];
    r.sphere[k] = at[k];
  }
  r.sphere[1] += DemoMovers::kBodyHeight;
  r.sphere[3] = radius;
  r.object = Id(kCreatureObject);
  r.parent = Id(box);
  const int c0 = CellOf(at[0] - radius), c1 = CellOf(at[0] + radius) + 1;
  const int r0 = CellOf(at[2] - radius), r1 = CellOf(at[2] + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(kCreature), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
  w.AddRecord("Node_K", kCreature, {}, NodeRecordWriter::Write(r));
  boxRecord.headSon = Id(kCreature);
}

}  // namespace DemoCreatures
