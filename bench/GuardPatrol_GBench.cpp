// Twenty guards on the demo level's first wandering walkway, facing along
// it, each running its WanderingSpline command with the guards' sight once
// a frame against the demo's player standing ahead of them: those within
// their sight distance see it (the cone, then a ray through the world each
// frame), the others steer along the walkway (the nearest point sampled 8
// times a segment, the point ahead, the steering). The reference makes the
// same spline samples, cone tests and rays in a plain loop over plain
// records; both sides' sticks and sightings are summed and compared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/ObjectMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Spline_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Enemies_G.h"
#include "game/characters/Player_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/EnemyCommands.h"
#include "game/creatures/WanderingSpline_G.h"

namespace {

constexpr int kGuards = 20;
constexpr int kFrames = 200;
constexpr float kDt = 1.0f / 60;
constexpr float kSight = 5.0f;
constexpr uint64_t kRayMask = MoverHigh(0x87E3) | MoverLow(2);

struct Patrol {
  World_K* world = nullptr;
  CreaturesMove_G* hero = nullptr;
  Node_K* walkway = nullptr;
  const Spline_K* spline = nullptr;
  std::vector<CreaturesMove_G*> guards;
  std::vector<PCom_K> coms;
  std::vector<Vec3f> at;
  Vec3f heroAt;

  const char* why = "";
  bool Make() {
    Game_K* game = gData.GameMgr->GetGame(0);
    world = game ? game->GetWorldPtr() : nullptr;
    Node_K* root = world ? world->GetRoot().GetPtr() : nullptr;
    auto* player = game ? dynamic_cast<Player_G*>(game->GetPlayer(0).GetPtr()) : nullptr;
    const WanderingSplines_G* list = CreatureObjectServices_G::Get().GetWanderingSplines();
    why = !root ? "no world" : (!player || !player->MoveCache ? "no player" : "no wandering walkway");
    if (!root || !player || !player->MoveCache || !list || list->GetSize() == 0) return false;
    why = "the guards could not be made";
    hero = player->MoveCache;
    walkway = (*list)[0].spline.GetPtr();
    spline = walkway ? dynamic_cast<const Spline_K*>(walkway->GetObject()) : nullptr;
    if (!spline) return false;
    Vec3f from, to;
    spline->GetValueOnTrack((*list)[0].spline, 0.0f, from);
    spline->GetValueOnTrack((*list)[0].spline, 1.0f, to);
    Vec3f along = to - from;
    along.Normalize();
    // The player 1.8 beyond the walkway's end, on its line: about half the
    // guards stand within their sight distance of it.
    heroAt = to + along * 1.8f;
    const float yaw = std::atan2(along.x, along.z);
    for (int i = 0; i < kGuards; ++i) {
      // In the walkway's first half, so that each walks it forward.
      const float share = 0.05f + 0.4f * static_cast<float>(i) / (kGuards - 1);
      const Vec3f p = from + (to - from) * share;
      Node_KHdl h(gData.ClassMgr->NewObject("Node_K"));
      Node_K* n = h.GetPtr();
      auto* guard = dynamic_cast<Enemies_G*>(Agent_KHdl(gData.ScriptMgr->NewAgent("Enemies_G")).GetPtr());
      if (!n || !guard || !guard->MoveCache) return false;
      root->AddSon(h, false, true);
      n->SetRotation(Quat(0, std::sin(yaw / 2), 0, std::cos(yaw / 2)));
      n->SetFromWorldTrans(p);
      n->Changed();
      n->Update();
      guard->UseNode(h);
      guard->seeGuard = true;
      guard->seeDist = kSight;
      CreaturesMove_G* m = guard->MoveCache;
      m->UpdateFastPtrs();
      m->framePos = p;
      guards.push_back(m);
      at.push_back(p);
    }
    coms.resize(kGuards);
    return true;
  }
  // Every guard's command from its first frame, nothing seen yet.
  void Prepare() {
    hero->SetMyPos(heroAt, false, false, true);
    hero->onSight.Flush();
    hero->onDanger.Flush();
    for (int i = 0; i < kGuards; ++i) {
      CreaturesMove_G* m = guards[i];
      m->eventFlags = 0;
      m->currentState = m->lastRunState = WALK;
      m->commandTimer = 0.0f;
      m->commandNode = Node_KHdl();
      m->surprisedTime = 0.0f;
      coms[i] = PCom_K();
      coms[i].type = PCOM_WANDERINGSPLINE;
    }
  }
  double Engine() {
    double sum = 0;
    for (int f = 0; f < kFrames; ++f)
      for (int i = 0; i < kGuards; ++i) {
        CreaturesMove_G* m = guards[i];
        m->commandFirstFrame = f == 0 ? 1 : 0;
        PCommand_K cmd;
        WanderingSpline(m, kDt, cmd, coms[i]);
        sum += cmd.moveDir.x + cmd.moveDir.z + ((m->eventFlags & kSeesHeroEvent) ? 1.0 : 0.0);
      }
    return sum;
  }
  double Reference() {
    double sum = 0;
    const float length = spline->GetTotalLength();
    const Mat4x4& inv = walkway->GetInverseWorldMatrix();
    const Mat4x4& toWorld = *walkway->GetWorldMatrixPtr();
    const Vec3f target = hero->NodePtr()->GetWorldTranslation();
    const float heroHeight = hero->agentPtr ? dynamic_cast<Creatures_G*>(hero->agentPtr)->GetPersoHeight() : 1.0f;
    std::vector<uint8_t> seeing(kGuards, 0);
    std::vector<float> seenEye(kGuards, 0.0f);
    for (int f = 0; f < kFrames; ++f)
      for (int i = 0; i < kGuards; ++i) {
        CreaturesMove_G* m = guards[i];
        const float h = dynamic_cast<Creatures_G*>(m->agentPtr)->GetPersoHeight();
        const Vec3f facing = m->NodePtr()->GetRotInWorld() * VEC3F_FRONT;
        Vec3f eye = at[i] + VEC3F_UP * h;
        // The cone, wider and longer once seeing.
        const float reach = seeing[i] ? kSight + 0.3f : kSight;
        const float threshold = seeing[i] ? 0.75f : 0.8f;
        Vec3f d = target - at[i];
        d.y = 0.0f;
        const float d2 = d.GetNorm2();
        float cosine = 0.0f;
        if (d2 > 1e-6f && d2 < reach * reach && facing * d > 0.0f) cosine = facing * d / std::sqrt(d2);
        if (cosine > threshold) {
          if (seeing[i]) eye.y = seenEye[i];
          // To the player's centre, stopping at its body.
          const Vec3f aim = target + VEC3F_UP * (0.5f * heroHeight);
          const float length = (aim - eye).GetNorm();
          ColLineResult_K hit;
          const bool blocked =
              world->GetCollisionLines(Segment_K(eye, (aim - eye) * (1.0f / length), length - 0.5f), hit, kRayMask, 0);
          if (!blocked) {
            if (!seeing[i]) seenEye[i] = eye.y;
            seeing[i] = 1;
            sum += 1.0;
            continue;
          }
        }
        seeing[i] = 0;
        // Along the walkway: the nearest point, the point ahead, the steer.
        float l = 0.25f * h;
        if (l > 0.1f * length) l = 0.1f * length;
        const Vec3f local = inv.TransformPoint(at[i]);
        float best = 0.0f;
        unsigned long segment = 0;
        Vec3f nearest;
        const float r = spline->GetTrackRatioFromNearestPoint(local, best, segment, nearest, 0, -1, 8, 0.0f, 1.0f);
        float t = r + l / length;
        if (t > 1.0f) t = 1.0f;
        Vec3f p;
        spline->GetValueOnTrack(t, p);
        p = toWorld.TransformPoint(p);
        Vec3f s = p - at[i];
        s.y = 0.0f;
        if (s.GetNorm2() > 1e-6f) s.Normalize();
        sum += s.x + s.z;
      }
    return sum;
  }
};

}  // namespace

static void BM_GuardPatrolVsPlainLoop(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  // On until the demo level's player stands in its game.
  for (int f = 0; f < 1200; ++f) {
    Game_K* g = gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr;
    auto* p = g ? dynamic_cast<Player_G*>(g->GetPlayer(0).GetPtr()) : nullptr;
    if ((p && p->MoveCache && CreatureObjectServices_G::Get().GetWanderingSplines() &&
         CreatureObjectServices_G::Get().GetWanderingSplines()->GetSize() > 0) ||
        !demo_program::Frame())
      break;
  }
  {
    Patrol patrol;
    if (!patrol.Make()) {
      state.SkipWithError(patrol.why);
    } else {
      double engine = 0, reference = 0;
      Compare(state, {.run = [&] { reference = patrol.Reference(); }, .prepare = [&] { patrol.Prepare(); }},
              {.run = [&] { engine = patrol.Engine(); }, .prepare = [&] { patrol.Prepare(); }});
      if (std::fabs(engine - reference) > 1e-3 * (1.0 + std::fabs(reference)))
        state.SkipWithError("the two sides differ");
      state.counters["sum"] = engine;
    }
  }
  demo_program::Stop();
}
BENCHMARK(BM_GuardPatrolVsPlainLoop)->Iterations(9)->Unit(benchmark::kMillisecond);
