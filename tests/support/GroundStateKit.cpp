/*
 * Loads a small world around the creature "C" and drives single state functions by hand, without
 * the state machine. LoadWith must come first, since the other helpers that act on the creature go
 * through m. Run and Leave set the flags a state function reads and call it from the function
 * table, while Landings and Said look at what it left behind.
 */
#include "tests/support/GroundStateKit.h"

#include <gtest/gtest.h>

#include <cmath>

void GroundStateFixture::LoadWith(std::vector<MoverLodSpec> lods, float groundRadius,
                                  const std::vector<PlacedVolume>& volumes) {
  MoverLodSpec body = MoverBody("C", 0, 0, 0);
  for (MoverSphereSpec& s : body.spheres)
    if (s.name == "DURL") {
      // Puts the sphere's lowest point 0.1 above the feet: radius 0.5 gives a centre at 0.6.
      s.y = groundRadius + 0.1f;
      s.r = groundRadius;
    }
  lods.insert(lods.begin(), body);
  ASSERT_NE(Load(lods, volumes), nullptr);
  m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
  ASSERT_NE(m, nullptr);
  m->UpdateFastPtrs();
  // Animations are recorded as if the creature had a skeleton.
  m->isSkelKnown = 1;
  m->isSkel = 1;
}

MOVE_STATES GroundStateFixture::Run(MOVE_STATES s, bool first, float dt) {
  // Both states are set to s beforehand, so a result other than s means the function asked for a
  // change.
  m->currentState = m->lastRunState = s;
  m->isFirstFrame = first ? 1 : 0;
  m->isLeaving = 0;
  CreaturesMove_G::GetStateFuncTab().funcs[s](m, dt, command);
  return m->currentState;
}

void GroundStateFixture::Leave(MOVE_STATES s) {
  m->isFirstFrame = 0;
  m->isLeaving = 1;
  CreaturesMove_G::GetStateFuncTab().funcs[s](m, kDt, command);
  m->isLeaving = 0;
}

void GroundStateFixture::Place(const Vec3f& at, const Quat& rot) { m->SetMyPosAndRot(at, rot, false, false, true); }

void GroundStateFixture::Player(bool on) {
  m->UpdateFastPtrs();
  if (on)
    services.players.insert(m->agentPtr);
  else
    services.players.erase(m->agentPtr);
  // Clears the remembered answer, so that the change to the players' set is noticed.
  m->isPlayerKnown = 0;
}

int GroundStateFixture::Landings() const {
  int n = 0;
  // Walks the queue without removing anything, so repeated calls count the same messages again.
  for (const ABC_Message* msg = agent->GetIncomingMessages(); msg; msg = msg->next)
    if (msg->id == 235 && msg->param == -1612.0f) ++n;
  return n;
}

bool GroundStateFixture::Said(const std::string& effect) const {
  for (const std::string& e : services.effects)
    if (e == effect) return true;
  return false;
}

MoverLodSpec GroundBox(const std::string& name, float x, float y, float z, uint32_t flags, float tiltDegrees,
                       float hx, float hy, float hz) {
  MoverLodSpec s;
  s.name = name;
  s.x = x;
  s.y = y;
  s.z = z;
  MoverBoxSpec b;
  b.hx = hx;
  b.hy = hy;
  b.hz = hz;
  b.flags = flags;
  b.tiltZ = tiltDegrees * 3.14159265f / 180.0f;
  s.boxes = {b};
  return s;
}
