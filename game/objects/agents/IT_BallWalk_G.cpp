/*
 * Ties a ball's node to the mover that rolls it and answers whether a creature may land on it.
 * Init asks for the mover and UseNode passes it the radius read from the node's keyword lines, so
 * the mover has to exist by then to receive it. The landing and suspending decisions both read the
 * mover's rider, and the shared list is filled in UseNode and left in the destructor.
 */
#include "game/objects/agents/IT_BallWalk_G.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "game/core/ExtScript_G.h"
#include "game/objects/agents/IT_BallWalkMove_G.h"

ObjectList_G<IT_BallWalk_G> IT_BallWalk_G::instances_;

namespace {

constexpr float kLandHeight = 0.25f, kLandAcross = 0.2f;

// The radius of the node's "RADIUS" line, in hundredths; 0.5 without one or
// for a value that is no positive number (reported).
float RadiusOf(Node_K& n) {
  UserDefine_K* text = n.GetUserDefine();
  float radius = 0.5f;
  if (!text) return radius;
  char line[1024];
  char w[5][kExtWordSize];
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    // The line is copied so that it can be ended with a zero; whatever lies past 1023 characters
    // is cut off.
    const unsigned long size = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, l, size);
    line[size] = 0;
    EXT_InterpLine(line, w[0], w[1], w[2], w[3], w[4]);
    if (strcasecmp(w[0], "RADIUS") != 0) continue;
    // "RADIUS 75" gives 0.75. Reading goes on after a match, so the last valid line wins and a bad
    // one leaves the earlier value in place.
    const float r = std::strtof(w[1], nullptr) / 100.0f;
    if (std::isfinite(r) && r > 0.0f)
      radius = r;
    else
      ConsoleSink_K::PrintErrorString(0, "Ball %s: RADIUS %s is no positive number", n.GetDebugName(), w[1]);
  }
  return radius;
}

}  // namespace

IT_BallWalk_G::~IT_BallWalk_G() { instances_.Remove(this); }

void IT_BallWalk_G::Init() {
  AnimatedAgent_K::Init();
  MakeMover("IT_BallWalkMove_G");
}

void IT_BallWalk_G::Suspend() {
  auto* m = dynamic_cast<IT_BallWalkMove_G*>(mover_.GetPtr());
  if (m && m->HasRider()) return;
  MovingAgent_K::Suspend();
}

void IT_BallWalk_G::UseNode(Node_KHdl& node) {
  MovingAgent_K::UseNode(node);
  Node_K* n = node.GetPtr();
  if (auto* m = dynamic_cast<IT_BallWalkMove_G*>(mover_.GetPtr()); m && n) m->radius = RadiusOf(*n);
  instances_.Add(this);
}

long IT_BallWalk_G::GetAgentCount() { return static_cast<long>(instances_.GetSize()); }

IT_BallWalk_G* IT_BallWalk_G::GetIndAgent(unsigned long index) { return instances_.Get(index); }

bool IT_BallWalk_G::CanLand(const Vec3f& pos, const Node_KHdl&) {
  auto* m = dynamic_cast<IT_BallWalkMove_G*>(mover_.GetPtr());
  const Node_K* n = node_.GetPtr();
  // The landing timer is set when a rider is released and runs down only in the mover's Roll, so a
  // ball that is not being updated keeps refusing.
  if (!m || !n || (n->GetFlag() & Node_K::NF_HIDDEN) || m->HasRider() || m->landTimer > 0.0f) return false;
  // With the centre at height 1 and a radius of 0.5 the top is at 1.5, so heights from 1.25 to
  // 1.75 are accepted.
  const Vec3f top = m->GetBallCentre() + VEC3F_UP * m->radius;
  Vec3f across = pos - top;
  const float height = across.y;
  across.y = 0.0f;
  return std::fabs(height) <= kLandHeight && across.GetNorm() <= kLandAcross;
}

ABC_CategoryList IT_BallWalk_G::categories;
BaseObject_K* IT_BallWalk_G::NewObject() { return NewObjectOf<IT_BallWalk_G>(); }
void IT_BallWalk_G::InitClass() { MovingAgent_K::InitClass(); }

void IT_BallWalk_G::FlushInstances() { instances_.Flush(); }
