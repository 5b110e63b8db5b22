// The creature mover's frame: 200 copies of the demo's creature, each with
// an engine agent and the game's creature mover, updated once a frame as
// the manipulator manager updates them (no collision pass follows, so they
// stay where they stand, falling). The reference does the same frame by
// hand from a plain loop over the same movers: the pointer refresh, state
// and timer upkeep, the animation interval, the collision set-up with its
// rest thinning and, on the frames that test, the ground probe through the
// world's segment query, the speed measure, the run force and the speed
// limit, with the two calls each mover makes to the code of other subjects:
// the program of commands and the current state's function. Both sides'
// movers are compared after the same frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/Agent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/World_K.h"
#include "game/core/FastSmooth_G.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/PCommand_K.h"
#include "tools/demodisc/DemoCreatures.h"

namespace {

constexpr int kMovers = 200;
constexpr int kFrames = 200;
constexpr float kDt = 1.0f / 60;
// The mover's flags and constants the frame uses, as the creature has them.
constexpr uint64_t kAlwaysOptions = MoverLow(0xA000);
// Covers the always, wall and near options together: 0xA000 | 0x1C00 | 0x54000 = 0x5FC00. The
// ground option 0x800 is part of the wall options, so clearing this mask also turns the ground
// probe off.
constexpr uint64_t kSkippedOptions = MoverLow(0x5FC00);
constexpr uint64_t kWallOptions = MoverLow(0x1C00);
constexpr uint64_t kGroundOption = MoverLow(0x800);
// The option masks nest: 0x54000 is the slow option 0x40000 plus the view options 0x14000, which
// in turn contain the fast option 0x10000. Clearing an outer mask therefore clears the inner ones,
// and the order of the enable and disable calls below matters.
constexpr uint64_t kNearOptions = MoverLow(0x54000);
constexpr uint64_t kViewOptions = MoverLow(0x14000);
constexpr uint64_t kFastOption = MoverLow(0x10000);
constexpr uint64_t kSlowOption = MoverLow(0x40000);
constexpr uint64_t kNoGroundCleared = MoverLow(0x55C00);
constexpr uint64_t kOnGround = MoverHigh(0x800);
constexpr uint64_t kOneFrameTest = MoverHigh(0x200);
constexpr uint64_t kSlowTestNow = MoverHigh(0x00400000);
constexpr uint64_t kSplineEvent = MoverHigh(0x2);
constexpr uint64_t kPushed = MoverHigh(0x2000000);
constexpr uint64_t kGroundRayMask = MoverHigh(0x87E3) | MoverLow(2);
// Applied with AND at the end of the frame: an event bit that is not in this mask lasts for one
// frame only.
constexpr uint64_t kKeptEventFlags = 0x59E21ull | MoverHigh(~(0x20u | 0x80u));
constexpr uint32_t kNodeInView = 0x02000000;
constexpr uint32_t kNodeCollides = 0x04000000;
constexpr uint32_t kNodeCreature = 0x08000000;
constexpr long kCommandDontMove = 12, kCommandStayAttack = 14, kCommandChaseOnSpline = 16;
constexpr float kProbeLength = 50.0f;
constexpr float kPeriod = 0.5f;
constexpr float kMaxVerticalSpeed = 15.0f, kMaxSpeed = 30.0f;

struct Crowd {
  std::vector<CreaturesMove_G*> movers;

  // Fills the crowd with clones of one demo creature, each with its own agent and mover. It gives
  // up with false at the first object it cannot get, and the movers made so far then stay in the
  // list.
  bool Make() {
    Game_K* game = gData.GameMgr->GetGame(0);
    World_K* world = game ? game->GetWorldPtr() : nullptr;
    Node_K* source = world ? world->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr() : nullptr;
    Node_K* root = world ? world->GetRoot().GetPtr() : nullptr;
    if (!source || !root) return false;
    // Registered only when the class is still unknown, so a program that already has it keeps its
    // own registration.
    if (gData.ClassMgr->GetClassIndex(Name_K("CreaturesMove_G")) < 0)
      gData.ClassMgr->RegisterClass("CreaturesMove_G", "LodMove_K", CreaturesMove_G::NewObject);
    for (int i = 0; i < kMovers; ++i) {
      Node_KHdl h;
      source->Clone(h, true);
      Node_K* n = h.GetPtr();
      if (!n) return false;
      root->AddSon(h, false, true);
      // Clones stand in a row along x, 0.9 apart, from -90 to 89.1 for the last of the 200.
      n->SetFromWorldTrans(Vec3f(-90.0f + 0.9f * static_cast<float>(i), 0, -60));
      n->Changed();
      n->Update();
      Agent_K* agent = Agent_KHdl(gData.ScriptMgr->NewAgent("Agent_K")).GetPtr();
      auto* m =
          dynamic_cast<CreaturesMove_G*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("CreaturesMove_G")));
      if (!agent || !m) return false;
      // Agent and mover share the same clone. A mover left without an agent or node pointer would
      // be skipped by PlainFrame.
      agent->UseNode(h);
      m->SetNodeObject(h, 0);
      movers.push_back(m);
    }
    return true;
  }
  void Reset() {
    for (CreaturesMove_G* m : movers) m->Reset();
  }
};

// The parts of the frame that the engine reaches through the game's
// services and the renderer, looked up once a frame by the plain loop.
struct FrameScene {
  const Node_K* camera = nullptr;
};

// A missing renderer gives a null camera; PlainFrame then leaves the animation interval at its
// fixed 0.03.
FrameScene SceneNow() {
  Renderer_K* renderer = gCore->MainRdr;
  return {renderer ? renderer->GetCurrentCameraNode() : nullptr};
}

// Turns NaN and infinity into 0, so a bad tunable cannot spread into the run force and stay there
// from frame to frame.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The collision set-up and ground probe of a computer creature in an
// ordinary state: 0 when the probe found no ground (the state then does not
// run).
int PlainParams(CreaturesMove_G* m, World_K* world, const CreatureGameServices_G& game, float dt) {
  Agent_K& agent = *m->agentPtr;
  Node_K& node = *m->nodePtr;
  const long kind = m->CurrentCommandKind();
  game.SetLinkedObjectScale(agent, 1.0f);
  // Set again every frame, because the resting path below clears these options along with the
  // others.
  m->EnableFlag(kAlwaysOptions);
  node.EnableFlag(kNodeCreature);
  node.EnableFlag(kNodeCollides);
  // The first two cases leave the ground option 0x800 off: the spline case clears it within
  // 0x1800, the three commands within the wall options. Such a creature casts no ground rays
  // further down and counts as having ground at height 0.
  if (m->eventFlags & kSplineEvent) {
    m->DisableFlag(MoverLow(0x1800));
    m->EnableFlag(MoverLow(0x400));
  } else if (kind == kCommandDontMove || kind == kCommandStayAttack || kind == kCommandChaseOnSpline) {
    m->DisableFlag(kWallOptions);
  } else {
    m->EnableFlag(kWallOptions);
  }
  m->DisableFlag(kOneFrameTest);

  // Speed is the distance covered since the last sample over the time stored with that sample, not
  // over the present dt: 0.1 units in 1/60 s gives 6 units per second. A sample time of zero gives
  // zero speed instead of a division by zero. The lambda moves the sample forward, so it must run
  // at most once per frame.
  auto effectiveSpeed = [&] {
    const Vec3f p = node.GetWorldTranslation();
    m->effectiveSpeed2 = m->effectiveSpeed;
    m->effectiveSpeed = m->speedSampleTime > 0.0f ? (p - m->speedSamplePos) * (1.0f / m->speedSampleTime) : VEC3F_NULL;
    m->verySmoothEffectiveSpeed = FastSmooth(m->verySmoothEffectiveSpeed, m->effectiveSpeed, 1.2f, dt);
    m->horizSpeed = FastSmooth(m->horizSpeed, m->effectiveSpeed.GetNorm(), 1.2f, dt);
    m->speedSamplePos = p;
    m->speedSampleTime = dt;
  };
  // A creature at rest for a second has its collision options cleared and returns early, keeping
  // its last ground result. Once restTime passes 1.5 it drops back to 1.0 and that frame runs the
  // full set-up, so at 60 frames a second about one frame in thirty is tested. Moving or losing
  // the ground resets the timer.
  if (m->groundProbeHit && m->horizSpeed < 0.1f && m->GetSpeed().GetNorm() < 0.1f) {
    m->restTime += dt;
    if (m->restTime >= 1.0f) {
      if (m->restTime > 1.5f) {
        m->restTime = 1.0f;
      } else {
        m->DisableFlag(kSkippedOptions);
        effectiveSpeed();
        return 1;
      }
    }
  } else {
    m->restTime = 0.0f;
  }

  m->farFromCamera = 1;
  m->cameraBand = 0;
  // The limits are squared distances, 10 and 15 units. At 12 units (144) a creature in view is not
  // far, yet stays in band 0; out of view it is far whatever its distance.
  const bool inView = (node.GetFlag() & kNodeInView) != 0;
  if (inView) {
    const float d2 = (m->GetCameraPosition() - m->framePos).GetNorm2();
    if (d2 < 100.0f) m->cameraBand = 2;
    if (d2 < 225.0f) m->farFromCamera = 0;
  }
  const uint64_t flags = m->GetFlag(0);
  if (flags & kOnGround) {
    m->groundProbeHit = 1;
    m->heightAboveGround = 0.0f;
  } else if (flags & kGroundOption) {
    const float height = game.GetPersoHeight(agent);
    const Vec3f top = m->framePos + Vec3f(0.0f, height, 0.0f);
    // The second and third rays start 0.05 aside and are cast only while the earlier ones missed,
    // so a narrow gap under the centre does not count as missing ground.
    const Vec3f starts[3] = {top, top + Vec3f(0.05f, 0.0f, 0.0f), top + Vec3f(0.0f, 0.0f, 0.05f)};
    m->groundProbeHit = 0;
    for (int i = 0; i < 3 && !m->groundProbeHit; ++i) {
      ColLineResult_K hit;
      // The mover's own collision is off during the query, as the ray starts at the creature
      // itself. It is switched on again before the result is looked at, so that a miss restores it
      // too.
      m->CollisionOff();
      const bool got = world->GetCollisionLines(Segment_K(starts[i], VEC3F_DOWN, kProbeLength), hit, kGroundRayMask, 0);
      m->CollisionOn();
      if (!got) continue;
      m->groundProbeHit = 1;
      // Only the centre ray sets the height and normal; a hit by a side ray just confirms that
      // there is ground. The ray starts one creature height up, so a hit at 2.5 for a creature 2
      // high means 0.5 above the ground.
      if (i == 0) {
        m->heightAboveGround = hit.distance - height;
        if (!m->keepGroundNormal) m->SetGroundNormals(Vec3f(hit.normal.x, hit.normal.y, hit.normal.z));
      }
    }
  } else {
    m->groundProbeHit = 1;
    m->heightAboveGround = 0.0f;
  }
  // Without ground the creature is frozen: its total speed, ground flags and collision options are
  // cleared, and the 0 makes PlainFrame skip the command and the state function.
  if (!m->groundProbeHit) {
    m->SetTotalSpeed(VEC3F_NULL);
    m->groundFlags = 0;
    m->storedGroundFlags = 0;
    m->groundedRecently = 0;
    m->DisableFlag(kNoGroundCleared);
    return 0;
  }
  effectiveSpeed();
  m->SetGroundNormals(m->GetGroundNormal());
  // Close to the camera all near options run every frame and their results are stored. Farther
  // away the stored results stand in while the ground option is off, and the costlier options are
  // thinned by timers.
  if (m->cameraBand == 2) {
    m->EnableFlag(kNearOptions);
    m->storedGroundFlags = m->groundFlags;
    m->storedMoveFlags = m->GetFlag(0);
    m->storedGroundNormal = m->GetGroundNormal();
  } else {
    if (!m->HasFlag(kGroundOption)) {
      m->groundFlags = m->storedGroundFlags;
      m->EnableFlag(m->storedMoveFlags);
      m->keptGroundNormal = m->storedGroundNormal;
    } else {
      m->storedGroundFlags = m->groundFlags;
      m->storedMoveFlags = m->GetFlag(0);
      m->storedGroundNormal = m->keptGroundNormal;
    }
    m->slowTestTimer -= dt;
    if (m->slowTestTimer <= 0.0f) {
      m->EnableFlag(kSlowOption);
      m->slowTestTimer = kPeriod;
    } else {
      m->DisableFlag(kSlowOption);
    }
    // A requested test runs at once and leaves the timer at zero, so the next frame that counts it
    // down tests again before the half-second period restarts.
    if (m->HasFlag(kSlowTestNow)) {
      m->EnableFlag(kSlowOption);
      m->slowTestTimer = 0.0f;
    }
    if (!m->farFromCamera) {
      m->EnableFlag(kViewOptions);
    } else {
      // The view options include the fast option, so they must be cleared before the timer may set
      // that one again, once every half second.
      m->DisableFlag(kViewOptions);
      m->fastTestTimer -= dt;
      if (m->fastTestTimer <= 0.0f) {
        m->EnableFlag(kFastOption);
        m->fastTestTimer = kPeriod;
      }
    }
  }
  // Air time restarts only when the creature is both flagged on the ground and under 0.25 above
  // it, or during a spline event.
  if ((m->heightAboveGround < 0.25f && m->HasFlag(kOnGround)) || (m->eventFlags & kSplineEvent))
    m->airTime = 0.0f;
  else
    m->airTime += dt;
  m->groundedRecently = m->airTime <= 0.5f;
  // A creature off the ground for over half a second but hardly moving up or down is probably
  // caught on something. After a further second of this it counts as grounded. The flag is worked
  // out afresh each frame before this test, so setting it below does not stop the hover timer.
  if (!m->groundedRecently && std::fabs(m->verySmoothEffectiveSpeed.y) < 0.5f)
    m->hoverTime += dt;
  else
    m->hoverTime = 0.0f;
  if (m->hoverTime > 1.0f) m->groundedRecently = 1;
  m->heightAboveGroundDry = m->heightAboveGround;
  // This has to come last: it also removes the fast option that the timer may just have set, so a
  // creature out of view ends the frame without it.
  if (!inView) m->DisableFlag(kViewOptions);
  return 1;
}

// One frame of one computer creature in an ordinary state, by hand.
void PlainFrame(CreaturesMove_G* m, World_K* world, const FrameScene& scene, float dt) {
  // Refreshes the agent and node pointers that the rest of the frame, PlainParams included, uses
  // directly.
  m->UpdateFastPtrs();
  if (!m->agentPtr || !m->nodePtr) return;
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  m->framePos = m->nodePtr->GetWorldTranslation();
  // A negative entry does not count up, so it stays negative until its state runs. The running
  // state's entry is then set to zero, after the loop, so that it does not show this frame's dt.
  for (float& t : m->timeSinceState)
    if (t >= 0.0f) t += dt;
  m->timeSinceState[m->currentState] = 0.0f;
  if (!m->collisionOn) m->CollisionOn();
  m->commandMoveDir = VEC3F_NULL;
  if (GetStateFlags(m->currentState) & STATEFLAG_SURPRISED)
    m->surprisedTime += dt;
  else
    m->surprisedTime = 0.0f;
  m->watchTimer += dt;
  m->perceptionTimer -= dt;
  m->noticeCooldown -= dt;
  m->actionTimer -= dt;
  // The interval grows with the square root of the camera distance: 0.03 s at 4 units, 0.06 s at
  // 16, and the cap of 0.1 s from about 44 units.
  if (PlayAnim_K* anim = m->agentPtr->GetPlayAnim().GetPtr()) {
    anim->SetMinUpdateInterval(0.03f);
    if (scene.camera)
      anim->SetMinUpdateInterval(
          std::min(0.015f * std::sqrt((scene.camera->GetWorldTranslation() - m->GetPos(0)).GetNorm()), 0.1f));
  }
  game.UpdateAgentSounds(*m->agentPtr);

  PCommand_K command;
  // When this gives 0, only the command, run force and state are skipped; the speed limit and the
  // clean-up at the end still run.
  if (PlainParams(m, world, game, dt)) {
    m->GetMachineCommand(dt, command);
    // Derive needs the previous frame's command, so it must come before lastCommand is
    // overwritten.
    command.Derive(m->lastCommand, dt);
    m->lastCommand = command;
    // The run force: smoothed in under the cruise length, then brought to
    // the stick's length and turned toward it at a bounded rate.
    const Vec3f stick = command.moveDir;
    m->commandMoveDir = stick;
    // A stick shorter than 0.1 counts as released for the run force, while commandMoveDir keeps
    // the raw value.
    const Vec3f s = stick.GetNorm2() < 0.01f ? VEC3F_NULL : stick;
    const float sLen = s.GetNorm();
    float f = m->runForce.GetNorm();
    if (f < 0.33f) {
      m->runForce = FastSmooth(m->runForce, s, (Finite(m->Tunable(100)) - 1.0f) * 1.0f + 1.0f, dt);
    } else {
      Vec3f u = m->runForce * (1.0f / f);
      // The length changes by at most dt a frame, one unit per second: from 1.0 with the stick
      // released it drops to about 0.983 after one frame. Dividing by f above is sound because
      // this branch starts at 0.33.
      f += std::clamp(sLen - f, -dt, dt);
      if (sLen > 0.1f) {
        Quat q(u, s * (1.0f / sLen));
        // A negative or non-finite tunable gives a limit of 0, never a negative one.
        q.Maximize(std::max(Finite(m->Tunable(102) * dt), 0.0f));
        u = q * u;
        // Brought back to unit length so that rounding in the rotation does not leak into the
        // length f.
        if (const float n2 = u.GetNorm2(); n2 > 0.000001f) u = u * (1.0f / std::sqrt(n2));
      }
      m->runForce = u * f;
    }
    m->smoothRunForce = m->runForce;
    // Called straight from the table with no handling of a state change, which holds only while
    // the state stays the same; the benchmark checks this at the end.
    m->stateFuncs[m->currentState](m, dt, command);
    m->timeInState += dt;
    if (m->HasFlag(kPushed)) {
      const Vec3f v = m->totalSpeed, push = m->pushVector;
      m->SetTotalSpeed(Vec3f(v.x + push.x, v.y, v.z + push.z));
    }
  }
  // The vertical part is limited first, then the whole vector is scaled down with its direction
  // kept: a length of 40 is multiplied by 0.75.
  Vec3f v = m->GetSpeed();
  v.y = std::clamp(v.y, -kMaxVerticalSpeed, kMaxVerticalSpeed);
  const float len = v.GetNorm();
  if (len > kMaxSpeed) v = v * (kMaxSpeed / len);
  const long kind = m->CurrentCommandKind();
  // PlainParams switched the wall options off for these two commands; a creature that still has
  // speed gets them back.
  if (len > 0.000001f && (kind == kCommandDontMove || kind == kCommandStayAttack)) m->EnableFlag(kWallOptions);
  // Off the ground a creature keeps only its vertical speed, unless a spline is carrying it.
  if (!m->HasFlag(kOnGround) && kind != kCommandChaseOnSpline && !(m->eventFlags & kSplineEvent)) {
    v.x = 0.0f;
    v.z = 0.0f;
  }
  m->SetSpeed(v);
  m->eventFlags &= kKeptEventFlags;
  long bone = -1;
  PST_TOOLS_GetAnimLockNode(m, bone);
  if (bone < 0) m->animLockBone = -1;
  m->groundHitNode = Node_KHdl();
  m->groundHitNormal = VEC3F_NULL;
  m->sphereContact = 0;
}

// What a frame leaves of a mover, for comparing the two sides.
struct MoverOutput {
  Vec3f pos, speed, totalSpeed, runForce, effectiveSpeed;
  float horizSpeed, heightAboveGround, restTime, airTime, timeInState, fallTopHeight;
  uint64_t flags, eventFlags;
  int state, probeHit;

  static MoverOutput Of(CreaturesMove_G* m) {
    return {m->nodePtr->GetWorldTranslation(),
            m->GetSpeed(),
            m->totalSpeed,
            m->runForce,
            m->effectiveSpeed,
            m->horizSpeed,
            m->heightAboveGround,
            m->restTime,
            m->airTime,
            m->timeInState,
            m->fallTopHeight,
            m->GetFlag(0),
            m->eventFlags,
            static_cast<int>(m->currentState),
            static_cast<int>(m->groundProbeHit)};
  }
  // Floats may differ by 1e-5, while flags and states must be equal. A NaN on either side fails
  // the comparison, so it counts as a difference.
  bool Matches(const MoverOutput& o) const {
    auto near = [](const Vec3f& a, const Vec3f& b) { return (a - b).GetNorm() <= 1e-5f; };
    auto nearF = [](float a, float b) { return std::fabs(a - b) <= 1e-5f; };
    return near(pos, o.pos) && near(speed, o.speed) && near(totalSpeed, o.totalSpeed) && near(runForce, o.runForce) &&
           near(effectiveSpeed, o.effectiveSpeed) && nearF(horizSpeed, o.horizSpeed) &&
           nearF(heightAboveGround, o.heightAboveGround) && nearF(restTime, o.restTime) &&
           nearF(airTime, o.airTime) && nearF(timeInState, o.timeInState) &&
           nearF(fallTopHeight, o.fallTopHeight) && flags == o.flags && eventFlags == o.eventFlags &&
           state == o.state && probeHit == o.probeHit;
  }
};

}  // namespace

static void BM_CreatureMoversVsPlainLoop(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  {
    Crowd crowd;
    if (!crowd.Make()) {
      state.SkipWithError("the creatures could not be made");
    } else {
      // Settled by a first frame (INIT hands over to the starting state in
      // it); both sides then run the same state every frame.
      std::vector<MOVE_STATES> settled;
      // Both sides start from this same reset and first engine frame, so they begin in equal
      // states. The recorded states are the ones the movers must still have after the run.
      auto settle = [&] {
        crowd.Reset();
        settled.clear();
        for (CreaturesMove_G* m : crowd.movers) {
          m->Update(kDt);
          settled.push_back(m->currentState);
        }
      };
      Game_K* game = gData.GameMgr->GetGame(0);
      World_K* world = game->GetWorldPtr();
      auto plainRun = [&] {
        for (int f = 0; f < kFrames; ++f) {
          const FrameScene scene = SceneNow();
          for (CreaturesMove_G* m : crowd.movers) PlainFrame(m, world, scene, kDt);
        }
      };
      auto engineRun = [&] {
        for (int f = 0; f < kFrames; ++f)
          for (CreaturesMove_G* m : crowd.movers) m->Update(kDt);
      };
      Compare(state, {.run = plainRun, .prepare = settle}, {.run = engineRun, .prepare = settle});
      // Both sides leave the same movers.
      auto outputs = [&] {
        std::vector<MoverOutput> out;
        for (CreaturesMove_G* m : crowd.movers) out.push_back(MoverOutput::Of(m));
        return out;
      };
      // The two runs are repeated here from the same start, so that each side's movers can be
      // copied out before the next settle resets them.
      settle();
      plainRun();
      const std::vector<MoverOutput> plain = outputs();
      settle();
      engineRun();
      const std::vector<MoverOutput> engine = outputs();
      for (size_t i = 0; i < plain.size(); ++i) {
        if (!plain[i].Matches(engine[i])) {
          state.SkipWithError("the two sides left different movers");
          break;
        }
        // PlainFrame has no code for a state change, so a creature that left its settled state
        // would make the two sides do different work.
        if (engine[i].state != settled[i]) {
          state.SkipWithError("a creature changed state");
          break;
        }
      }
    }
  }
  demo_program::Stop();
}
BENCHMARK(BM_CreatureMoversVsPlainLoop)->Iterations(15)->Unit(benchmark::kMillisecond);
