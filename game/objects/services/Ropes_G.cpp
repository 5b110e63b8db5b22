/*
 * Collects the ropes of a world's node tree and answers which one of a given type lies near a
 * point or a set of points. ParseHierarchy walks the tree and ReadNode turns fitting spline nodes
 * into ObjRopes_G objects that the list owns until Minimize deletes them. The search over several
 * points first picks one rope through the single-point search, then measures that rope against
 * each point.
 */
#include "game/objects/services/Ropes_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Spline_K.h"
#include "engine/scene/World_K.h"

BaseObject_K* Ropes_G::NewObject() { return NewObjectOf<Ropes_G>(); }

Ropes_G::~Ropes_G() { Minimize(); }

void Ropes_G::SharedDataInit(const Game_KHdl& game) {
  game_ = game;
  const Game_K* g = game.GetPtr();
  const World_K* world = g ? g->GetWorldPtr() : nullptr;
  if (world) ParseHierarchy(world->GetRoot());
}

void Ropes_G::Minimize() {
  for (long i = 0; i < ropes_.GetSize(); ++i) delete ropes_[i];
  ropes_.Flush();
}

void Ropes_G::ParseHierarchy(const Node_KHdl& root) {
  const Node_K* top = root.GetPtr();
  if (!top) return;
  // Brothers in a row; the sons met wait on the stack.
  DynPtrArray_K<Node_K*, 32> waiting;
  if (Node_K* son = top->GetHeadSon()) waiting.Add(son);
  while (waiting.GetSize() > 0) {
    Node_K* first = waiting[waiting.GetSize() - 1];
    waiting.SetSize(waiting.GetSize() - 1);
    for (Node_K* n = first; n; n = n->GetNext()) {
      // A false leaves the whole walk, not just this row of brothers, and the rows still waiting
      // are dropped.
      if (!ReadNode(*n)) return;
      if (Node_K* son = n->GetHeadSon()) waiting.Add(son);
    }
  }
}

bool Ropes_G::ReadNode(Node_K& node) {
  Object_K* object = node.GetObject();
  auto* spline = object && object->GetType() == OBJ_TYPE_SPLINE ? dynamic_cast<Spline_K*>(object) : nullptr;
  // True means "carry on", so nodes that are no ropes do not stop the walk.
  if (!spline || !node.GetUserDefine()) return true;
  ObjRopes_G* rope = K_NEW("Rope") ObjRopes_G;
  if (!rope) return true;
  if (!rope->ReadSettings(node)) {
    delete rope;
    return true;
  }
  // The check comes after ReadSettings, so only a node that names a kind of rope can end the
  // reading.
  for (long i = 0; i < ropes_.GetSize(); ++i)
    if (ropes_[i]->node.GetPtr() == &node) {
      delete rope;
      return false;
    }
  if (!rope->InitRope(node, *spline)) {
    delete rope;
    return true;
  }
  ropes_.Add(rope);
  return true;
}

ObjRopes_G* Ropes_G::GetNearestRopeFromPos(const Vec3f& pos, Vec3f* dir, float distance, ROPE_TYPE type,
                                           Vec3f* found, bool nearest) {
  ObjRopes_G* ahead = nullptr;
  ObjRopes_G* behind = nullptr;
  float aheadDist = 0.0f, behindDist = 0.0f;
  Vec3f aheadPoint, behindPoint;
  for (long i = 0; i < ropes_.GetSize(); ++i) {
    ObjRopes_G* rope = ropes_[i];
    if (rope->IsDisabled() || rope->type != type) continue;
    const Sphere_K s = rope->GetWorldSphere();
    // Cheap rejection before the chain is searched: with a distance of 2 and a sphere radius of 5,
    // a centre more than 7 away cannot have a point in reach.
    if ((pos - s.center).GetNorm() > distance + s.radius) continue;
    ColRopeInfo_G info;
    if (!rope->GetNearestRopeInfos(pos, info, false, nullptr, 0.0f)) continue;
    const float d = (info.point - pos).GetNorm();
    if (d > distance) continue;
    // Without `nearest` the first rope in list order that fits is taken, and `dir` plays no part.
    if (!nearest) {
      if (found) *found = info.point;
      return rope;
    }
    // Height is dropped so that only the horizontal direction decides: with `dir` (0,0,1), a point
    // at z -2 from `pos` gives -2 and counts as behind. A product of zero, or no `dir`, counts as
    // ahead.
    Vec3f across = info.point - pos;
    across.y = 0.0f;
    const bool isBehind = dir && across * *dir < 0.0f;
    if (isBehind) {
      if (!behind || d < behindDist) {
        behind = rope;
        behindDist = d;
        behindPoint = info.point;
      }
    } else if (!ahead || d < aheadDist) {
      ahead = rope;
      aheadDist = d;
      aheadPoint = info.point;
    }
  }
  // A rope ahead wins even over a closer one behind, for example 5 away ahead against 1 away
  // behind.
  ObjRopes_G* rope = ahead ? ahead : behind;
  if (rope && found) *found = ahead ? aheadPoint : behindPoint;
  return rope;
}

ObjRopes_G* Ropes_G::GetNearestRopeFromArrayPos(long count, Vec3f* points, Vec3f* dir, float distance,
                                                ROPE_TYPE type, Vec3f* found, bool nearest) {
  if (count < 1 || !points) return nullptr;
  Sphere_K around(points[0], distance);
  for (long i = 1; i < count; ++i) around.Add(points[i]);
  Vec3f scratch;
  // The point found for the sphere's centre goes to a scratch variable, so the caller's `found` is
  // written only once the rope has passed the test per point.
  ObjRopes_G* rope = GetNearestRopeFromPos(around.center, dir, around.radius, type, &scratch, nearest);
  if (!rope) return nullptr;
  float best = 0.0f;
  bool any = false;
  Vec3f bestPoint;
  for (long i = 0; i < count; ++i) {
    ColRopeInfo_G info;
    if (!rope->GetNearestRopeInfos(points[i], info, true, &points[0], 0.0f)) continue;
    const float d2 = (info.point - points[i]).GetNorm2();
    if (!any || d2 < best) {
      best = d2;
      bestPoint = info.point;
      any = true;
    }
  }
  // `best` is a squared length, hence the squared limit: with a distance of 2, a best of 5 is
  // refused because it exceeds 4.
  if (!any || best > distance * distance) return nullptr;
  if (found) *found = bestPoint;
  return rope;
}
