/*
 * Walks the world's node tree for nodes with a POINTJUMP keyword line, owns one ObjPointJump_G for
 * each, and searches them one by one for the nearest to a set of points. SharedDataInit stores the
 * game and fills the list, and the queries only read it. Minimize, which the destructor also runs,
 * deletes the entries, so pointers handed out earlier end there. The static query finds the
 * service through the script manager.
 */
#include "game/objects/services/PointJump_G.h"

#include <strings.h>

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "game/core/ExtScript_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/objects/services/ObjPointJump_G.h"

namespace {

bool SaysPointJump(Node_K& node) {
  UserDefine_K* text = node.GetUserDefine();
  if (!text) return false;
  char line[1024];
  char w[5][kExtWordSize];
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    // Only the copy is cut, to 1023 characters so the closing zero fits; `length` stays as the
    // command reader left it for GetNextCommand.
    const unsigned long size = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, l, size);
    line[size] = 0;
    EXT_InterpLine(line, w[0], w[1], w[2], w[3], w[4]);
    if (!strcasecmp(w[0], "POINTJUMP")) return true;
  }
  return false;
}

}  // namespace

BaseObject_K* PointJump_G::NewObject() { return NewObjectOf<PointJump_G>(); }

PointJump_G::~PointJump_G() { Minimize(); }

void PointJump_G::SharedDataInit(const Game_KHdl& game) {
  game_ = game;
  const Game_K* g = game.GetPtr();
  const World_K* world = g ? g->GetWorldPtr() : nullptr;
  if (world) ParseHierarchy(world->GetRoot());
}

void PointJump_G::Minimize() {
  for (long i = 0; i < points_.GetSize(); ++i) delete points_[i];
  points_.Flush();
}

void PointJump_G::ParseHierarchy(const Node_KHdl& root) {
  const Node_K* top = root.GetPtr();
  if (!top) return;
  DynPtrArray_K<Node_K*, 32> waiting;
  if (Node_K* son = top->GetHeadSon()) waiting.Add(son);
  // Each waiting entry is the head of an unread row of brothers, so the depth of the tree costs no
  // recursion.
  while (waiting.GetSize() > 0) {
    Node_K* first = waiting[waiting.GetSize() - 1];
    waiting.SetSize(waiting.GetSize() - 1);
    for (Node_K* n = first; n; n = n->GetNext()) {
      if (SaysPointJump(*n)) {
        bool known = false;
        // Reading the same hierarchy twice adds no second jump point for a node, and the existing
        // objects keep their addresses.
        for (long i = 0; i < points_.GetSize() && !known; ++i) known = points_[i]->node.GetPtr() == n;
        if (!known) {
          if (ObjPointJump_G* p = K_NEW("PointJump") ObjPointJump_G) {
            p->node = n->GetNodeHdl();
            points_.Add(p);
          }
        }
      }
      if (Node_K* son = n->GetHeadSon()) waiting.Add(son);
    }
  }
}

ObjPointJump_G* PointJump_G::GetNearestFromArrayPos(long count, Vec3f* points, float distance, Vec3f* nodePos) {
  if (count < 1 || !points) return nullptr;
  ObjPointJump_G* best = nullptr;
  // Squared lengths are compared, so no root is needed: with a distance of 3 the limit starts at
  // 9, and a point 2 away lowers it to 4.
  float bestSq = distance * distance;
  Vec3f bestPos;
  for (long i = 0; i < points_.GetSize(); ++i) {
    Vec3f at;
    if (!points_[i]->GetPos(&at)) continue;
    for (long k = 0; k < count; ++k) {
      const float d2 = (points[k] - at).GetNorm2();
      // Equality passes, so a jump point exactly at the distance counts and a tie goes to the
      // later one; the negated form also skips a NaN.
      if (!(d2 <= bestSq)) continue;
      best = points_[i];
      bestSq = d2;
      bestPos = at;
    }
  }
  if (best && nodePos) *nodePos = bestPos;
  return best;
}

ObjPointJump_G* PointJump_G::GetNearestPointJumpFromArrayPos(long count, const Vec3f&, Vec3f* points, float distance,
                                                             Vec3f* nodePos) {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  auto* service =
      sm ? dynamic_cast<PointJump_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kPointJumps))) : nullptr;
  return service ? service->GetNearestFromArrayPos(count, points, distance, nodePos) : nullptr;
}
