// The program of AI commands of 60 computer characters on the demo level: 40
// friends following a spline (the windowed nearest-point search, the point
// ahead, the wander glide and the steering) and 20 enemies on the three
// patterns round their home nodes, one GetMachineCommand each a frame. The
// reference does the same spline searches and steering arithmetic from a
// plain loop over plain records; both sides' sticks are summed and compared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Spline_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Enemies_G.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {

// Builds one spline and 60 characters in the running demo world, then has the engine's command
// programs and a plain loop each work out a stick per character and frame. Crowd::Make must
// succeed first: it fills movers and plain under one index, followers before patterns, while homes
// holds the patterns alone, so character i has its home at i - kFollowers. Prepare restarts
// programs, records and random sequence for a round. Engine and Reference walk the characters in
// the same order and return sums that the benchmark compares.
constexpr int kFollowers = 40;
constexpr int kPatterns = 20;
constexpr int kFrames = 200;
constexpr float kDt = 1.0f / 60;

Node_K* NewNode(Node_K* root, const Vec3f& at) {
  Node_KHdl h(gData.ClassMgr->NewObject("Node_K"));
  Node_K* n = h.GetPtr();
  if (!n) return nullptr;
  root->AddSon(h, false, true);
  n->SetFromWorldTrans(at);
  n->Changed();
  n->Update();
  return n;
}

// One follower of the reference: its own copy of the tracking state.
struct PlainFollower {
  Vec3f own;
  float trackRatio = 0.0f, commandTimer = 0.0f;
  Vec3f wanderOffset{0, 0, 0}, wanderOffsetPrev{0, 0, 0};
};

// Works on the ground plane: y is dropped before the distance is measured. Within the radius the
// stick is zero, and a negative radius switches that stop off, as for a follower not yet at the
// spline's end. A near-zero offset is left unnormalized to avoid dividing by almost nothing.
Vec3f Steer(const Vec3f& own, const Vec3f& target, float speed, float radius) {
  Vec3f d = target - own;
  d.y = 0.0f;
  if (radius >= 0.0f && d.GetNorm2() <= radius * radius) return VEC3F_NULL;
  if (d.GetNorm2() > 1e-6f) d.Normalize();
  return d * (speed < 0.1f ? 0.1f : speed);
}

struct Crowd {
  Node_K* splineNode = nullptr;
  Spline_K* spline = nullptr;
  std::vector<CreaturesMove_G*> movers;
  std::vector<PlainFollower> plain;
  std::vector<Vec3f> homes;

  bool Make() {
    Game_K* game = gData.GameMgr->GetGame(0);
    World_K* world = game ? game->GetWorldPtr() : nullptr;
    Node_K* root = world ? world->GetRoot().GetPtr() : nullptr;
    if (!root) return false;
    spline = dynamic_cast<Spline_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("Spline_K")));
    splineNode = NewNode(root, Vec3f(0, 0, -60));
    if (!spline || !splineNode) return false;
    SplinePointArray_K points;
    for (int i = 0; i <= 12; ++i) points.Add(Vec3f(-60.0f + 10.0f * static_cast<float>(i), 0, (i % 2) ? 4.0f : -4.0f));
    spline->BuildSpline(points);
    splineNode->SetObject(spline);
    for (int i = 0; i < kFollowers + kPatterns; ++i) {
      const bool follower = i < kFollowers;
      const Vec3f at = follower ? Vec3f(-60.0f + 3.0f * static_cast<float>(i), 0, -58) : Vec3f(-40.0f + 4.0f * static_cast<float>(i - kFollowers), 0, -40);
      Node_K* n = NewNode(root, at);
      // Both class names must yield an object that casts to Friends_G; otherwise the cast gives
      // null and Make fails.
      auto* agent = dynamic_cast<Friends_G*>(
          Agent_KHdl(gData.ScriptMgr->NewAgent(follower ? "Friends_G" : "Enemies_G")).GetPtr());
      if (!n || !agent || !agent->MoveCache) return false;
      Node_KHdl h = n->GetNodeHdl();
      agent->UseNode(h);
      CreaturesMove_G* m = agent->MoveCache;
      m->UpdateFastPtrs();
      if (!follower) {
        // The home lies 3 units along z from the character, so the pattern's centre is not its own
        // place. Its world position is kept for the reference to circle the same point.
        m->homeNode = NewNode(root, at + Vec3f(0, 0, 3))->GetNodeHdl();
        homes.push_back(m->homeNode.GetPtr()->GetWorldTranslation());
      }
      movers.push_back(m);
      plain.push_back({at});
    }
    return true;
  }
  // Every program from its start, its records afresh.
  void Prepare() {
    // The same seed for either side makes the random start angles of the round patterns equal,
    // which the comparison of the sums depends on.
    InitRandom(7);
    for (int i = 0; i < static_cast<int>(movers.size()); ++i) {
      CreaturesMove_G* m = movers[i];
      PCom_K com;
      if (i < kFollowers) {
        com.type = PCOM_FOLLOWSPLINE;
        com.speed = 0.8f;
        com.node = splineNode->GetNodeHdl();
      } else {
        // The three patterns must be consecutive values from PCOM_GOROUND on. Index 40 gives 1, 41
        // gives 2 and 42 gives 0; Reference derives its kind from the same i % 3.
        com.type = PCOM_GOROUND + (i % 3);
        com.speed = 1.0f;
        com.radius = 0.2f;
        com.size = 2.0f;
      }
      m->PCom_AddCommand(true, com);
    }
    for (PlainFollower& p : plain) p = {p.own};
  }
  double Engine() {
    double sum = 0;
    for (int f = 0; f < kFrames; ++f)
      for (CreaturesMove_G* m : movers) {
        PCommand_K cmd;
        m->GetMachineCommand(kDt, cmd);
        sum += cmd.stick.x + cmd.stick.z;
      }
    return sum;
  }
  double Reference() {
    double sum = 0;
    const float length = spline->GetTotalLength();
    const float l = 5.0f / length;
    const Mat4x4& inv = splineNode->GetInverseWorldMatrix();
    const Mat4x4& world = *splineNode->GetWorldMatrixPtr();
    std::vector<float> timers(kPatterns, 0.0f), rates(kPatterns, 0.0f), sides(kPatterns, 0.0f);
    std::vector<Vec3f> points(kPatterns);
    const float run = movers[0]->GetRunSpeed();
    for (int f = 0; f < kFrames; ++f) {
      for (int i = 0; i < kFollowers; ++i) {
        PlainFollower& p = plain[i];
        const Vec3f local = inv.TransformPoint(p.own);
        float best = 0.0f;
        unsigned long segment = 0;
        Vec3f nearest;
        // Two passes over the window from trackRatio to trackRatio + l: the first supplies the
        // segment, the second searches only s to s + 1, with 20 in place of 5. The ratio is then
        // raised but never lowered, so a follower cannot slip back.
        spline->GetTrackRatioFromNearestPoint(local, best, segment, nearest, 0, -1, 5, p.trackRatio, p.trackRatio + l);
        const long s = static_cast<long>(segment);
        const float found =
            spline->GetTrackRatioFromNearestPoint(local, best, segment, nearest, s, s + 1, 20, p.trackRatio, p.trackRatio + l);
        if (found > p.trackRatio) p.trackRatio = found;
        float t = p.trackRatio + l;
        // The target snaps to the end once less than one further step remains. With l = 0.04 and a
        // ratio of 0.93, t is 0.97 and t + l is 1.01, so t becomes 1 and the stop radius of 0.2
        // applies.
        if (t > 1.0f || t + l > 1.0f) t = 1.0f;
        Vec3f target;
        spline->GetValueOnTrack(t, target);
        p.commandTimer -= kDt;
        // The timer starts at zero, so the first frame already draws an offset. After a draw k is
        // 1 and the old offset counts in full; over 3 seconds the weight passes to the new one,
        // without a jump.
        if (p.commandTimer <= 0.0f) {
          p.commandTimer = 3.0f;
          p.wanderOffsetPrev = p.wanderOffset;
          // The factor 0 leaves no wander, yet the three draws still advance the generator.
          // Dropping them would shift the start angles that the round patterns draw later in frame
          // 0.
          p.wanderOffset = Vec3f((2.0f * Random() - 1.0f) * 0.0f, (2.0f * Random() - 1.0f) * 0.0f,
                                 (2.0f * Random() - 1.0f) * 0.0f);
        }
        const float k = p.commandTimer / 3.0f;
        target += p.wanderOffset * (1.0f - k) + p.wanderOffsetPrev * k;
        const Vec3f stick = Steer(p.own, world.TransformPoint(target), 0.8f, t < 1.0f ? -10.0f : 0.2f);
        sum += stick.x + stick.z;
      }
      for (int j = 0; j < kPatterns; ++j) {
        const int i = kFollowers + j;
        const Vec3f& centre = homes[j];
        const int kind = i % 3;
        if (f == 0) {
          points[j] = centre;
          timers[j] = kind == 0 ? Random() * 6.2831853f : 0.0f;
          // On a circle of radius 2, an angular rate of run / 2 moves the point at run units a
          // second. For the other kinds the rate is a direction sign along the front axis.
          rates[j] = kind == 0 ? run / 2.0f : 1.0f;
          sides[j] = 0.0f;
        }
        if (kind == 0) {
          timers[j] += kDt;
          const float a = timers[j] * rates[j];
          points[j] = centre + Vec3f(2.0f * O_Cos(a), 0, 2.0f * O_Sin(a));
        } else {
          const Vec3f step = (VEC3F_FRONT * rates[j] + VEC3F_RIGHT * sides[j]) * (kDt * run);
          points[j] += step;
          const Vec3f off = points[j] - centre;
          if (kind == 1) {
            // Beyond 2 units from the centre (squared, 4) the step is undone before the direction
            // flips, so the point stays inside the limit and does not flip again at once.
            if (off.GetNorm2() > 4.0f) {
              points[j] -= step;
              rates[j] = -rates[j];
            }
          } else if ((rates[j] != 0.0f && std::fabs(off.z) > 2.0f) || (sides[j] != 0.0f && std::fabs(off.x) > 2.0f)) {
            points[j] -= step;
            const float r = rates[j], s = sides[j];
            // Walks a square, one axis at a time: the pair (rate, side) goes (1, 0), (0, 1), (-1,
            // 0), (0, -1) and back to (1, 0). The old values are copied first because both lines
            // need them.
            rates[j] = r > 0 ? 0.0f : (r < 0 ? 0.0f : (s > 0 ? -1.0f : 1.0f));
            sides[j] = r > 0 ? 1.0f : (r < 0 ? -1.0f : 0.0f);
          }
        }
        const Vec3f stick = Steer(plain[i].own, points[j], 1.0f, 0.2f);
        sum += stick.x + stick.z;
      }
    }
    return sum;
  }
};

}  // namespace

static void BM_CreatureProgramsVsPlainLoop(benchmark::State& state) {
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
      state.SkipWithError("the characters could not be made");
    } else {
      double engine = 0, reference = 0;
      Compare(state, {.run = [&] { reference = crowd.Reference(); }, .prepare = [&] { crowd.Prepare(); }},
              {.run = [&] { engine = crowd.Engine(); }, .prepare = [&] { crowd.Prepare(); }});
      // The tolerance grows with the sum: a reference of 999 allows a difference of 1.
      if (std::fabs(engine - reference) > 1e-3 * (1.0 + std::fabs(reference)))
        state.SkipWithError("the two sides steered differently");
      state.counters["stick_sum"] = engine;
    }
  }
  demo_program::Stop();
}
BENCHMARK(BM_CreatureProgramsVsPlainLoop)->Iterations(9)->Unit(benchmark::kMillisecond);
