/*
 * Sets up a guard and a hero in one world and lets a test drive either by hand. SetUp loads both
 * bodies, makes the hero the player and names the guard as the enemy; m is the guard, with its own
 * helpers beside the hero's. Command runs one command function on the guard, while RunHero and
 * LeaveHero call state functions on the hero with a separate command record.
 */
#include "tests/support/GuardKit.h"

#include <gtest/gtest.h>

#include "engine/scene/Spline_K.h"

std::string RecordingCamera_G::Take() const {
  std::string s;
  for (long id : ids) {
    if (!s.empty()) s += ' ';
    s += std::to_string(id);
  }
  // Taking empties the log, so the next call reports only what was recorded since.
  ids.clear();
  records.clear();
  return s;
}

void GuardFixture::SetUp() {
  GroundStateFixture::SetUp();
  std::vector<MoverLodSpec> lods = {MoverBody("H", 0, 0, 40),
                                    GroundBox("S1", 0, -50, 0, GroundFlags(0), 0, 0.1f, 0.1f, 0.1f),
                                    GroundBox("S2", 3, -50, 0, GroundFlags(0), 0, 0.1f, 0.1f, 0.1f),
                                    GroundBox("WALL", 20, 1, 2.5f, GroundFlags(0), 0, 3, 1, 0.1f)};
  std::vector<PlacedVolume> volumes;
  MoreWorld(lods, volumes);
  LoadWith(lods, 0.5f, volumes);
  guardAgent = agent;
  hero = Creature<CreaturesMove_G>("H", "CreaturesMove_G");
  ASSERT_NE(hero, nullptr);
  heroAgent = agent;
  // Creating the hero left agent pointing at the hero's, so the guard's is put back for the
  // inherited helpers.
  agent = guardAgent;
  hero->UpdateFastPtrs();
  hero->isSkelKnown = 1;
  hero->isSkel = 1;
  guards.players.insert(hero->agentPtr);
  guards.playerAgent = hero->agentPtr;
  guards.enemy = m->agentPtr;
  m->framePos = VEC3F_NULL;
  hero->framePos = Vec3f(0, 0, 40);
}

void GuardFixture::SplineOn(const char* node, std::vector<Vec3f> points) {
  auto* spline = Make<Spline_K>("Spline_K");
  ASSERT_NE(spline, nullptr);
  Node_K* n = NodeOf(node);
  ASSERT_NE(n, nullptr);
  SplinePointArray_K local;
  const Vec3f at = n->GetWorldTranslation();
  // Points are given in world space and stored relative to the node: with the node at x = 3, a
  // point at x = 5 is stored as 2. Only translation is removed, so the node should be unrotated.
  for (const Vec3f& p : points) local.Add(p - at);
  spline->BuildSpline(local);
  n->SetObject(spline);
}

int GuardFixture::Command(PComFunc_K f, bool first, float dt) {
  m->commandFirstFrame = first ? 1 : 0;
  command = PCommand_K();
  return f(m, dt, command, com);
}

MOVE_STATES GuardFixture::RunHero(MOVE_STATES s, bool first, float dt) {
  hero->currentState = hero->lastRunState = s;
  hero->isFirstFrame = first ? 1 : 0;
  hero->isLeaving = 0;
  CreaturesMove_G::GetStateFuncTab().funcs[s](hero, dt, heroCommand);
  return hero->currentState;
}

void GuardFixture::LeaveHero(MOVE_STATES s, MOVE_STATES next) {
  // The next state is set before the leaving call, so the function being left can see where the
  // hero is going.
  hero->currentState = next;
  hero->isFirstFrame = 0;
  hero->isLeaving = 1;
  CreaturesMove_G::GetStateFuncTab().funcs[s](hero, kDt, heroCommand);
  hero->isLeaving = 0;
}

void GuardFixture::PlaceHero(const Vec3f& at) {
  hero->SetMyPosAndRot(at, QUAT_NULL, false, false, true);
  hero->framePos = at;
}

Vec3f GuardFixture::GuardFacing() const { return m->NodePtr()->GetRotInWorld() * VEC3F_FRONT; }
