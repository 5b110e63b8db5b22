#include "tools/demodisc/DemoCreatures.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoEnemyAttack.h"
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

// A node at the world point, placed under a parent standing at `parentAt`.
NodeRecord Placed(const float* at, const float* parentAt, const char* parent) {
  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = at[k] - parentAt[k];
    r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -at[k];
  }
  r.parent = Id(parent);
  return r;
}

// A character's body: its level of detail (when `object` is given), and its
// node (in the collision grid under its body sphere) as the only son of its
// spawn point. A skinned body wears the player's skin and plays its clips.
void AddCharacter(BigFileWriter& w, WorldRecord& world, const char* name, const char* object, const float* at,
                  const char* spawn, bool skinned = false, bool writeLod = true) {
  const float radius = DemoMovers::kBodyHeight + DemoMovers::kBodyRadius;
  ObjectHeaderRecord header;
  header.name = Id(object);
  header.type = 5;
  // The game makes the node's agent of the class named after the object.
  header.flags |= kAgentOfObjectClass;
  header.sphere[1] = DemoMovers::kBodyHeight;
  header.sphere[3] = radius;
  LodRecord lod;
  if (skinned) DemoEnemyAttack::MakeSkinned(header, lod, object);
  DemoMovers::AddPlayerBody(lod);
  if (writeLod) w.AddRawRecord(Id("Lod_K"), Id(object), WriteObjectHeader(header), WriteLodRecord(lod));

  NodeRecord r = Placed(at, at, spawn);
  // Animated: its agent plays the animations of its class.
  if (skinned) r.flags |= 0x4000;
  for (int k = 0; k < 3; ++k) r.sphere[k] = at[k];
  r.sphere[1] += DemoMovers::kBodyHeight;
  r.sphere[3] = radius;
  r.object = Id(object);
  const int c0 = CellOf(at[0] - radius), c1 = CellOf(at[0] + radius) + 1;
  const int r0 = CellOf(at[2] - radius), r1 = CellOf(at[2] + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(name), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
  w.AddRecord("Node_K", name, {}, NodeRecordWriter::Write(r));
}

// A spawn point of Box1 carrying its lines, with its character as its son.
void AddSpawn(BigFileWriter& w, const char* box, const char* spawn, const char* lines, const char* character,
              const float* at, const char* prev, const char* next) {
  const std::string text = std::string(spawn) + "_LINES";
  w.AddRecord("UserDefine_K", text, {}, WriteUserDefine(lines));
  NodeRecord r = Placed(at, kBoxAt, box);
  r.userDefine = Id(text);
  r.headSon = Id(character);
  if (prev) r.prevBrother = Id(prev);
  if (next) r.nextBrother = Id(next);
  w.AddRecord("Node_K", spawn, {}, NodeRecordWriter::Write(r));
}

}  // namespace

void AddCreatures(BigFileWriter& w, WorldRecord& world, const char* box, NodeRecord& boxRecord) {
  AddSpawn(w, box, kCreatureSpawn, kCreatureLines, kCreature, kCreatureAt, nullptr, kFriendSpawn);
  AddCharacter(w, world, kCreature, kCreatureObject, kCreatureAt, kCreatureSpawn, true);
  AddSpawn(w, box, kFriendSpawn, kFriendLines, kFriend, kFriendAt, kCreatureSpawn, kFriendGoal);
  AddCharacter(w, world, kFriend, kFriendObject, kFriendAt, kFriendSpawn);
  NodeRecord goal = Placed(kFriendGoalAt, kBoxAt, box);
  goal.prevBrother = Id(kFriendSpawn);
  goal.nextBrother = Id(DemoEnemyAttack::kTrapSpawn);
  w.AddRecord("Node_K", kFriendGoal, {}, NodeRecordWriter::Write(goal));
  // The trap's body is the enemy's.
  namespace A = DemoEnemyAttack;
  AddSpawn(w, box, A::kTrapSpawn, A::kTrapLines, A::kTrap, A::kTrapAt, kFriendGoal, A::kStart);
  AddCharacter(w, world, A::kTrap, kCreatureObject, A::kTrapAt, A::kTrapSpawn, false, false);
  NodeRecord start = Placed(A::kStartAt, kBoxAt, box);
  start.prevBrother = Id(A::kTrapSpawn);
  w.AddRecord("Node_K", A::kStart, {}, NodeRecordWriter::Write(start));
  boxRecord.headSon = Id(kCreatureSpawn);
}

}  // namespace DemoCreatures
